// The DOS build's view of a block from allocate. The image cannot share the
// program's one 64 KB segment with code, data and stack, so the DOS host
// gives it a segment of its own and names the block by that segment in the
// high half of its address: a near pointer to it reaches wrong bytes, never
// the block. Its bytes are read through FS.
#pragma once

#include <cstddef>
#include <cstdint>

namespace frame {

class FarBytes {
 public:
  explicit FarBytes(const void* block) : offset_(reinterpret_cast<std::uintptr_t>(block) & 0xFFFFu) {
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

}  // namespace frame
