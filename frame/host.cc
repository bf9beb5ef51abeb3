#include "frame/host.h"

#include <cstdlib>

namespace frame {
namespace {

Host* current = nullptr;

}  // namespace

Host& host() {
  // A program that forgot use_host would otherwise fail somewhere far away.
  if (current == nullptr) std::abort();
  return *current;
}

void use_host(Host& replacement) { current = &replacement; }

}  // namespace frame
