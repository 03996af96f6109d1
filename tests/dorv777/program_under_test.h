// DORV777 on the scripted PC, as the program tests start it: the whole program taken
// into its main loop, or one piece of it run as the program.
//
// StartToMainLoop starts DorvMain and takes it through the sign-on (and, without a
// set-up file, past the warning) and the unit's initialisation into the main loop.
// StartBody runs a piece of the program instead: every module from fresh state
// (ResetEveryModule, also for tests that call a module on their own thread), the screen
// and the mouse initialised, then the body on the program's thread while the
// test presses keys; it runs up to its first wait.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "dorv777/program.h"
#include "dorv777/reset_modules.h"
#include "dorv777/station/mouse.h"
#include "screen/screen.h"
#include "tests/harness/harness.h"

namespace dorv777_test {

inline constexpr uint64_t kSignOnDrawn_ms = 4000;  // the title is drawn after about 3.1 s
inline constexpr uint64_t kWarningBeep_ms = 300;   // the warning's error beep takes 150 ms
inline constexpr uint64_t kInitialisationMax_us = 15'000'000;

inline constexpr const char* kInitialisationMessage = "WAIT FOR INITIALIZATION";

inline void StartToMainLoop(harness::Pc& pc) {
  pc.Start(&dorv::DorvMain);
  pc.RunMs(kSignOnDrawn_ms);
  pc.Enter();
  pc.RunMs(kWarningBeep_ms);
  if (!pc.FileExists("DORV777.CFG")) {
    pc.Key(harness::key::Char('c'));
    pc.RunMs(kWarningBeep_ms);
  }
  ASSERT_TRUE(
      pc.RunUntil([&] { return pc.ScreenContains(kInitialisationMessage); }, kInitialisationMax_us))
      << "the unit's initialisation never began";
  ASSERT_TRUE(pc.RunUntil([&] { return !pc.ScreenContains(kInitialisationMessage); },
                          kInitialisationMax_us))
      << "the unit's initialisation never ended";
  pc.RunMs(100);
  ASSERT_FALSE(pc.finished());
}

inline std::function<void()>& Body() {
  static std::function<void()> body;
  return body;
}

// Every module from fresh state. The configuration block stays as the test set it (it
// stands for the program file; ConfigBlockGuard puts back what a test changed).
inline void ResetEveryModule() {
  dorv::ResetAllModules();
}

inline int RunBody() {
  ResetEveryModule();
  screen::InitScreen();
  dorv::InitMouse();
  Body()();
  return 0;
}

inline void StartBody(harness::Pc& pc, std::function<void()> body) {
  Body() = std::move(body);
  pc.Start(&RunBody);
}

}  // namespace dorv777_test
