/*
 * Runs one reset function per listed module, one after another, and returns nothing. A module
 * takes part only through its own call in this list, so one that gains state to be cleared here
 * needs a call added.
 */
#include "core/reset_modules.h"

#include "core/colour_override.h"
#include "core/directories.h"
#include "core/exit_handler.h"
#include "core/program.h"
#include "core/settings.h"
#include "core/utc_clock.h"
#include "link/serial_port.h"
#include "link/tono_commands.h"
#include "link/tono_init.h"
#include "traffic/receive_window.h"
#include "traffic/type_ahead.h"
#include "ui/mouse.h"
#include "ui/screen/screen.h"
#include "ui/status_line.h"

namespace dorv {

void ResetAllModules() {
  ResetColourOverride();
  ResetProgram();
  ResetExitHandler();
  ResetDirectoryState();
  ResetSettings();
  ResetUtcClock();
  screen::ResetScreen();
  ResetMouse();
  ResetMenuState();
  ResetSerialPort();
  ResetTonoCommands();
  ResetTonoInit();
  ResetReceiveWindow();
  ResetTypeAhead();
}

}  // namespace dorv
