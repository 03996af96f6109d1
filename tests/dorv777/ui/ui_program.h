// Runs a piece of DORV777's user interface as the program on the scripted PC: the screen
// is initialised, the modules the piece reads start from fresh state, then the body runs
// on the program's thread while the test presses keys.
#pragma once

#include <functional>

#include "dorv777/link/tono_commands.h"
#include "dorv777/program.h"
#include "dorv777/station/config_block_data.h"
#include "dorv777/station/menu_state.h"
#include "dorv777/station/mouse.h"
#include "dorv777/station/program_flags.h"
#include "dorv777/station/settings.h"
#include "dorv777/status/status_line.h"
#include "dorv777/traffic/receive_window.h"
#include "screen/screen.h"
#include "tests/harness/harness.h"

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
