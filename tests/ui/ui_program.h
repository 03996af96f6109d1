// Runs a piece of DORV777's user interface as the program on the scripted PC: the screen
// is initialised, the modules the piece reads start from fresh state, then the body runs
// on the program's thread while the test presses keys.
#pragma once

#include <functional>

#include "config/config_block.h"
#include "core/program.h"
#include "core/settings.h"
#include "link/tono_commands.h"
#include "tests/harness/harness.h"
#include "traffic/receive_window.h"
#include "ui/mouse.h"
#include "ui/screen/screen.h"
#include "ui/status_line.h"

namespace ui_test {

inline std::function<void()>& Body() {
  static std::function<void()> body;
  return body;
}

inline void ResetUiState() {
  dorv::ConfigBlock.Settings = config::ConfigSettings{};
  dorv::ResetSettings();
  dorv::ResetTonoCommands();
  dorv::ResetReceiveWindow();
  dorv::ResetProgram();
  dorv::ResetMenuState();
  dorv::ResetMouse();
  screen::ResetScreen();
}

inline int RunBody() {
  screen::InitScreen();
  dorv::InitMouse();
  Body()();
  return 0;
}

// Starts body as the program; it runs up to its first wait for input.
inline void StartBody(harness::Pc& pc, std::function<void()> body) {
  ResetUiState();
  Body() = std::move(body);
  pc.Start(&RunBody);
}

}  // namespace ui_test
