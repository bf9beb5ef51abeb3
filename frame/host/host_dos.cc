// The real host on DOS itself, through its own services (interrupt 21h): the
// system the tools were written for. Its error numbers are the codes as they
// stand; only a device failure, which DOS reports through the critical-error
// handler, becomes 150 + the device error number.
#include <array>
#include <cstdint>
#include <string_view>

#include "frame/codes.h"
#include "frame/host/command_tail.h"
#include "frame/host.h"
#include "frame/host/host_dos.h"
#include "frame/text.h"

volatile std::uint16_t dos_device_error = 0;

extern "C" void dos_break_entry();
extern "C" void dos_critical_entry();

namespace frame {
namespace {

// Registers in and out of one call of interrupt 21h. A transfer's buffer may
// lie in another segment: ds names it, 0 for the program's own.
struct Dos {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  std::uint16_t ds = 0;
  std::uint16_t es = 0;  // out: what the service left in ES (function 35h)
  bool failed = false;   // carry set: ax is DOS's error number
};

void call_dos(Dos& r) {
  std::uint16_t carry = 0;  // all ones when the service set the carry flag
  // ES is put back at once: the compiled code takes it to name the program's
  // segment, as DS does. Every operand is a register, since the pushes move
  // the stack that a memory operand would be addressed by.
  if (r.ds == 0) {
    asm volatile(
        "pushw %%es\n\t"
        "int $0x21\n\t"
        "sbbw %%di, %%di\n\t"
        "movw %%es, %%si\n\t"
        "popw %%es"
        : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "=D"(carry), "=S"(r.es)
        :
        : "memory", "cc");
  } else {
    asm volatile(
        "pushw %%es\n\t"
        "pushw %%ds\n\t"
        "movw %%si, %%ds\n\t"
        "int $0x21\n\t"
        "popw %%ds\n\t"
        "sbbw %%di, %%di\n\t"
        "popw %%es"
        : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "=D"(carry)
        : "S"(r.ds)
        : "memory", "cc");
  }
  r.failed = carry != 0;
}

// A service that may reach a device.
std::uint16_t device_call(Dos& r) {
  dos_device_error = 0;
  call_dos(r);
  return r.failed ? dos_error_code(r.ax) : NO_FAILURE;
}

std::uint16_t offset_of(const void* near) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(near) & 0xFFFFu);
}

// A block from allocate is named by its segment in the high half of its
// address (see block_bytes.h); every other buffer lies in the program's own.
void point_at(Dos& r, const void* buffer) {
  const auto address = reinterpret_cast<std::uintptr_t>(buffer);
  r.ds = static_cast<std::uint16_t>(address >> 16);
  r.dx = static_cast<std::uint16_t>(address & 0xFFFFu);
}

void (*on_break)() = nullptr;

}  // namespace
}  // namespace frame

extern "C" void dos_break() {
  if (frame::on_break != nullptr) frame::on_break();
}

namespace frame {
namespace {

class DosHost final : public Host {
 public:
  DosHost() : count_(split_command_tail(command_tail(), arguments_)) {}

  std::size_t argument_count() override { return count_; }
  std::string_view argument(std::size_t index) override { return arguments_[index]; }

  // DOS cannot tell which file a handle is open on.
  HandleKind look_at(Handle handle) override {
    Dos r{.ax = 0x4400, .bx = static_cast<std::uint16_t>(handle)};
    call_dos(r);
    return {r.failed || (r.dx & 0x80u) != 0, {}};
  }

  Transfer read_console(Handle handle, void* buffer, std::size_t size) override {
    return transfer(0x3F, handle, buffer, size);
  }

  Transfer read(Handle handle, void* buffer, std::size_t size) override { return transfer(0x3F, handle, buffer, size); }

  Transfer write(Handle handle, const void* buffer, std::size_t size) override {
    return transfer(0x40, handle, const_cast<void*>(buffer), size);
  }

  // Function 06h, direct console output, a character at a time.
  void write_direct(std::string_view text) override {
    for (const char c : text) {
      Dos r{.ax = 0x0600, .dx = static_cast<unsigned char>(c)};
      call_dos(r);
    }
  }

  Opened open(std::string_view name, std::uint8_t access) override {
    as_asciiz(name);
    Dos r{.ax = static_cast<std::uint16_t>(0x3D00 | access), .dx = offset_of(path_.data())};
    const std::uint16_t code = device_call(r);
    if (code != NO_FAILURE) return {code, -1};
    return {NO_FAILURE, r.ax, canonical_identity(opened_)};
  }

  Opened create(std::string_view name, std::span<const FileIdentity> keep_apart) override {
    as_asciiz(name);
    // DOS has no links, but it forms 8.3 names by cutting, and versions
    // differ in what a second dot becomes: two names that DOS resolves to one
    // file are one file, and it must keep every byte.
    std::array<char, CANONICAL_SIZE> created{};
    const FileIdentity identity = canonical_identity(created);
    for (const FileIdentity& other : keep_apart) {
      if (identity.known() && identity == other && std::string_view(created.data()) == std::string_view(opened_.data())) {
        return {SAME_INPUT_AND_OUTPUT, -1};
      }
    }
    Dos r{.ax = 0x3C00, .cx = 0, .dx = offset_of(path_.data())};
    const std::uint16_t code = device_call(r);
    if (code != NO_FAILURE) return {code, -1};
    return {NO_FAILURE, r.ax};
  }

  std::uint16_t seek(Handle handle, std::uint32_t offset) override {
    Dos r{.ax = 0x4200,
          .bx = static_cast<std::uint16_t>(handle),
          .cx = static_cast<std::uint16_t>(offset >> 16),
          .dx = static_cast<std::uint16_t>(offset & 0xFFFFu)};
    return device_call(r);
  }

  std::uint16_t close(Handle handle) override {
    Dos r{.ax = 0x3E00, .bx = static_cast<std::uint16_t>(handle)};
    return device_call(r);
  }

  // Function 48h, in paragraphs of 16 bytes; the block is named by its
  // segment (block_bytes.h).
  void* allocate(std::size_t size) override {
    if (size > 0xFFFF0u) return nullptr;
    Dos r{.ax = 0x4800, .bx = static_cast<std::uint16_t>((size + 15) / 16)};
    call_dos(r);
    if (r.failed) return nullptr;
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(r.ax) << 16);
  }

  void install_handlers(void (*break_handler)()) override {
    on_break = break_handler;
    saved_break_ = vector(0x23);
    saved_critical_ = vector(0x24);
    set_vector(0x23, {0, offset_of(reinterpret_cast<const void*>(&dos_break_entry))});
    set_vector(0x24, {0, offset_of(reinterpret_cast<const void*>(&dos_critical_entry))});
  }

  void restore_handlers() override {
    on_break = nullptr;
    set_vector(0x23, saved_break_);
    set_vector(0x24, saved_critical_);
  }

  [[noreturn]] void terminate(std::uint8_t status) override {
    Dos r{.ax = static_cast<std::uint16_t>(0x4C00 | status)};
    call_dos(r);
    __builtin_unreachable();
  }

 private:
  // The command tail that DOS put into the program segment prefix: a length
  // byte at 80h and at most 127 characters after it.
  static std::string_view command_tail() {
    const std::size_t length = *reinterpret_cast<const unsigned char*>(0x80);
    return {reinterpret_cast<const char*>(0x81), length <= 127 ? length : 0};
  }

  // Function 60h's answer: a full name of at most 128 characters.
  static constexpr std::size_t CANONICAL_SIZE = 128;

  // The name in path_ as DOS resolves it (function 60h: drive, folders, the
  // 8.3 name as DOS forms it), into out; its identity is a hash of it, and
  // unknown when DOS cannot resolve the name.
  FileIdentity canonical_identity(std::array<char, CANONICAL_SIZE>& out) {
    std::uint16_t ax = 0x6000;
    std::uint16_t carry = 0;
    asm volatile(
        "int $0x21\n\t"
        "sbbw %%bx, %%bx"
        : "+a"(ax), "=b"(carry)
        : "S"(offset_of(path_.data())), "D"(offset_of(out.data()))
        : "memory", "cc");
    if (carry != 0) {
      out[0] = '\0';
      return {};
    }
    // FNV-1a: the full names decide in the end, the hash only spares a
    // comparison where the identities already differ.
    std::uint64_t hash = 14695981039346656037ull;
    for (std::size_t i = 0; i < out.size() && out[i] != '\0'; ++i) {
      hash = (hash ^ static_cast<unsigned char>(out[i])) * 1099511628211ull;
    }
    return {1, hash | 1};
  }

  struct Vector {
    std::uint16_t segment;  // 0: the program's own
    std::uint16_t offset;
  };

  static Vector vector(std::uint8_t number) {
    Dos r{.ax = static_cast<std::uint16_t>(0x3500 | number)};
    call_dos(r);
    return {r.es, r.bx};
  }

  static void set_vector(std::uint8_t number, Vector to) {
    Dos r{.ax = static_cast<std::uint16_t>(0x2500 | number), .dx = to.offset, .ds = to.segment};
    call_dos(r);
  }

  Transfer transfer(std::uint8_t function, Handle handle, void* buffer, std::size_t size) {
    Dos r{.ax = static_cast<std::uint16_t>(function << 8),
          .bx = static_cast<std::uint16_t>(handle),
          .cx = static_cast<std::uint16_t>(size)};
    point_at(r, buffer);
    const std::uint16_t code = device_call(r);
    if (code != NO_FAILURE) return {code, 0};
    return {NO_FAILURE, r.ax};
  }

  // The name with its NUL, for DOS.
  void as_asciiz(std::string_view name) {
    name.copy(path_.data(), name.size());
    path_[name.size()] = '\0';
  }

  std::array<std::string_view, 64> arguments_{};
  std::size_t count_ = 0;
  std::array<char, TEXT_MAX + 1> path_{};
  // The resolved name of the last file opened, the input.
  std::array<char, CANONICAL_SIZE> opened_{};
  Vector saved_break_{};
  Vector saved_critical_{};
};

}  // namespace

std::uint16_t dos_error_code(std::uint16_t error) {
  if (error == FAIL_ON_CRITICAL_ERROR && (dos_device_error & 0x8000u) != 0) {
    return device_failure(static_cast<std::uint8_t>(dos_device_error & 0xFFu));
  }
  return error;
}

Host& dos_host() {
  static DosHost instance;
  return instance;
}

}  // namespace frame
