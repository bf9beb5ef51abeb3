// PALDUMP.COM: the 256 colours that the VGA's BIOS loads with the 320 x 200
// mode, read back from the DAC into PALETTE.BIN (768 bytes: red, green and
// blue of each colour, 6 bits each), so that a test can hold the palette
// that screentoppm builds to a real BIOS's.
#include <cstdint>

namespace {

std::uint8_t dac[768];
const char NAME[] = "PALETTE.BIN";

}  // namespace

int main(int, char**) {
  std::uint16_t ax = 0x0013;  // the 320 x 200 mode of 256 colours
  asm volatile("int $0x10" : "+a"(ax) : : "memory", "cc");
  ax = 0x1017;  // read DAC registers BX to BX + CX - 1 into ES:DX
  asm volatile("int $0x10" : "+a"(ax) : "b"(std::uint16_t{0}), "c"(std::uint16_t{256}), "d"(dac) : "memory", "cc");
  ax = 0x0003;  // back to the text mode
  asm volatile("int $0x10" : "+a"(ax) : : "memory", "cc");
  std::uint16_t handle = 0x3C00;  // create, no attributes
  asm volatile("int $0x21" : "+a"(handle) : "c"(std::uint16_t{0}), "d"(NAME) : "memory", "cc");
  ax = 0x4000;
  asm volatile("int $0x21" : "+a"(ax) : "b"(handle), "c"(std::uint16_t{sizeof dac}), "d"(dac) : "memory", "cc");
  ax = 0x3E00;
  asm volatile("int $0x21" : "+a"(ax) : "b"(handle) : "memory", "cc");
  ax = 0x4C00;
  asm volatile("int $0x21" : : "a"(ax));
  for (;;) {
  }
}
