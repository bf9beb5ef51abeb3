// How a program reads the bytes of a block from allocate. Where the block
// lies in the program's own memory it is a plain pointer. In the DOS build
// the block cannot share the program's one 64 KB segment with code, data and
// stack, so the DOS host gives it a segment of its own and names it by that
// segment in the high half of its address: a near pointer to it reaches
// wrong bytes, never the block, and its bytes are read through FS.
#pragma once

#include <cstddef>
#include <cstdint>

namespace frame {

#ifdef FRAME_HOST_DOS
class BlockBytes {
 public:
  explicit BlockBytes(const void* block) : offset_(reinterpret_cast<std::uintptr_t>(block) & 0xFFFFu) {
    const auto segment = static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(block) >> 16);
    asm volatile("movw %0, %%fs" : : "rm"(segment) : "memory");
  }
  std::uint8_t operator[](std::size_t index) const {
    using FsByte = const __attribute__((address_space(257))) std::uint8_t;
    return *reinterpret_cast<FsByte*>(offset_ + index);
  }

 private:
  std::uintptr_t offset_;
};
#else
class BlockBytes {
 public:
  explicit BlockBytes(const void* block) : bytes_(static_cast<const std::uint8_t*>(block)) {}
  std::uint8_t operator[](std::size_t index) const { return bytes_[index]; }

 private:
  const std::uint8_t* bytes_;
};
#endif

}  // namespace frame
