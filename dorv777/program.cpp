#include "dorv777/program.h"

#include "dorv777/canned/buffer_file.h"
#include "dorv777/control/tono_init.h"
#include "dorv777/exit_handler.h"
#include "dorv777/link/serial_port.h"
#include "dorv777/main_loop.h"
#include "dorv777/main_screen.h"
#include "dorv777/reset_modules.h"
#include "dorv777/setup_warning.h"
#include "dorv777/sign_on.h"
#include "dorv777/station/colour_override.h"
#include "dorv777/station/config_block_data.h"
#include "dorv777/station/directories.h"
#include "dorv777/station/mouse.h"
#include "dorv777/station/settings.h"
#include "dorv777/traffic/receive_window.h"
#include "dorv777/ui/child_program.h"
#include "pc/rt/console.h"
#include "pc/rt/dosunit.h"
#include "pc/rt/exit.h"
#include "screen/screen.h"

namespace dorv {
namespace {

constexpr uint16_t kTonoSpeed_bps = 1200;
constexpr uint8_t kParityNone = 2;
constexpr uint8_t kDataBits = 8;
constexpr uint8_t kStopBits = 1;

}  // namespace

int DorvMain() {
  ResetAllModules();

  // The screen, the exit handler, Ctrl-Break made harmless, exit code 0.
  screen::InitScreen();
  InstallExitHandler();
  pc::rt::console().check_break = false;
  pc::rt::SetCBreak(false);
  pc::rt::ExitCode() = 0;
  // On a monochrome display the black-and-white colours, before anything is drawn.
  ApplyMonochromeColours(screen::screen_state().IsColour);
  // Received text enters at the receive window's last line.
  receive_window().RxCursorX = 1;
  receive_window().RxCursorY = kRxWindowLines;
  // The start and data directories and the default file names.
  FindStartAndDataDirs();
  ResetDirectories();
  FindEditor();
  // The mouse, then the station settings from the set-up file.
  InitMouse();
  LoadSetup();
  // The sign-on, and the warning when no set-up file was read.
  ShowSignOn();
  if (!SetupFound()) ShowSetupWarning();
  // The message buffers F4-F8.
  LoadMessageBuffers();
  // The TONO port; a port that is not there ends the program with exit code 255.
  OpenTonoPort(ConfigBlock.Settings.TonoPort, kTonoSpeed_bps, kParityNone, kDataBits, kStopBits);
  // The main screen, with no key left over from the sign-on.
  screen::FlushKeyboard();
  DrawMainScreen();
  // A clean start on the line, then DTR, the receive interrupt and RTS.
  DiscardRxChars();
  SetDtr(true);
  SetRxInterrupt(true);
  SetRts(true);
  // The unit set up from the station settings, then the main loop.
  InitialiseTono();
  screen::FlushKeyboard();
  RunMainLoop();
  return 0;
}

}  // namespace dorv
