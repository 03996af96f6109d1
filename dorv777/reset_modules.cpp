#include "dorv777/reset_modules.h"

#include "dorv777/canned/amtor_calls.h"
#include "dorv777/canned/buffer_file.h"
#include "dorv777/control/tono_init.h"
#include "dorv777/exit_handler.h"
#include "dorv777/link/serial_port.h"
#include "dorv777/link/tono_commands.h"
#include "dorv777/log/printer.h"
#include "dorv777/program.h"
#include "dorv777/pumps.h"
#include "dorv777/station/colour_override.h"
#include "dorv777/station/contact.h"
#include "dorv777/station/directories.h"
#include "dorv777/station/log_entry.h"
#include "dorv777/station/menu_state.h"
#include "dorv777/station/mouse.h"
#include "dorv777/station/printer_switch.h"
#include "dorv777/station/program_flags.h"
#include "dorv777/station/settings.h"
#include "dorv777/station/utc_clock.h"
#include "dorv777/station/waiting.h"
#include "dorv777/status/status_line.h"
#include "dorv777/traffic/browse.h"
#include "dorv777/traffic/receive_window.h"
#include "dorv777/traffic/type_ahead.h"
#include "dorv777/ui/child_program.h"
#include "dorv777/ui/entry_fields.h"
#include "screen/screen.h"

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
  ResetBrowse();
  ResetEditor();
  ResetTypeAhead();
  ResetContact();
  ResetLogEntry();
  ResetPrinterSwitch();
  ResetPrinterOutput();
  ResetEntryFields();
  ResetMessageBuffers();
  ResetAmtorCalls();
  ResetWaiting();
  ResetPumps();
  InstallBackgroundPumps();
}

}  // namespace dorv
