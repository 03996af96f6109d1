#include "fuzz/fuzz_check.h"

#include <cstdio>

namespace fuzz {
namespace {

void TrapOnFailure(const char* what) {
  std::fprintf(stderr, "broken invariant: %s\n", what);
  __builtin_trap();
}

}  // namespace

FailureHandler& OnFailure() {
  static FailureHandler handler = TrapOnFailure;
  return handler;
}

}  // namespace fuzz
