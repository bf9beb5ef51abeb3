// The little that freestanding C++ needs and DOS does not give: each piece is
// here because the compiler or the headers ask for it.
#include <cstddef>
#include <cstdint>

extern "C" {

// Block copies and fills: the compiler emits calls to these for aggregate
// copies and std::array::fill, and the string_view and array headers use them.
void* memcpy(void* to, const void* from, std::size_t count) {
  auto* t = static_cast<unsigned char*>(to);
  const auto* f = static_cast<const unsigned char*>(from);
  while (count-- > 0) *t++ = *f++;
  return to;
}

void* memmove(void* to, const void* from, std::size_t count) {
  auto* t = static_cast<unsigned char*>(to);
  const auto* f = static_cast<const unsigned char*>(from);
  if (t < f) return memcpy(to, from, count);
  while (count-- > 0) t[count] = f[count];
  return to;
}

void* memset(void* to, int value, std::size_t count) {
  auto* t = static_cast<unsigned char*>(to);
  while (count-- > 0) *t++ = static_cast<unsigned char>(value);
  return to;
}

// Comparisons of texts (string_view's ==, ends_with and find).
int memcmp(const void* a, const void* b, std::size_t count) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  for (; count > 0; --count, ++x, ++y) {
    if (*x != *y) return *x < *y ? -1 : 1;
  }
  return 0;
}

void* memchr(const void* where, int value, std::size_t count) {
  const auto* p = static_cast<const unsigned char*>(where);
  for (; count > 0; --count, ++p) {
    if (*p == static_cast<unsigned char>(value)) return const_cast<unsigned char*>(p);
  }
  return nullptr;
}

// The length of a string literal turned into a string_view.
std::size_t strlen(const char* text) {
  std::size_t length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

// std::abort, which the frame calls only when it is misused: a host that
// returns from terminate, or no host named at all.
[[noreturn]] void abort() {
  asm volatile("int $0x21" : : "a"(0x4CFFu));
  __builtin_unreachable();
}

// A pure virtual function called through a half-built object: never, but the
// vtables of the host interface name it.
[[noreturn]] void __cxa_pure_virtual() { abort(); }

// Destructors of static objects would run at exit, but a run ends with
// function 4Ch and never returns from main.
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }
void* __dso_handle = nullptr;
}

// The host's virtual destructor names a deleting destructor; nothing is ever
// deleted.
void operator delete(void*) noexcept {}
void operator delete(void*, std::size_t) noexcept {}
