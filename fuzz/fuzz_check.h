// The invariants the fuzz entries check. A broken one is a fault: under libFuzzer it
// traps, so the fuzzer keeps the input as a crash; the corpus test of the normal build
// sets a handler that turns it into a test failure naming the input.
#pragma once

namespace fuzz {

using FailureHandler = void (*)(const char* what);

// The handler in force: prints what broke and traps, unless set otherwise.
FailureHandler& OnFailure();

inline void Check(bool ok, const char* what) {
  if (!ok) OnFailure()(what);
}

}  // namespace fuzz
