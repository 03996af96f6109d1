#include "dorv777/main_loop.h"

#include "dorv777/dispatch.h"
#include "dorv777/link/tono_commands.h"
#include "dorv777/program.h"
#include "dorv777/pumps.h"
#include "dorv777/station/mouse.h"
#include "dorv777/station/program_flags.h"
#include "dorv777/station/waiting.h"
#include "dorv777/status/status_line.h"
#include "dorv777/traffic/type_ahead.h"
#include "dorv777/ui/help.h"
#include "dorv777/ui/menus.h"
#include "pc/rt/console.h"
#include "screen/key_codes.h"
#include "screen/screen.h"

namespace dorv {
namespace {

// The next code: a waiting key, else the mouse's; the mouse's at once when the pumps
// stopped for it (see ReadInputCode), so that a click is not lost behind a key that
// came in the same moment. A left click becomes Insert (a block mark in browse mode),
// so that a click never reaches the type-ahead buffer.
uint8_t ReadMainLoopCode() {
  if (!mouse_state().ReportReady && pc::rt::KeyPressed()) return screen::ReadKeyCode();
  const uint8_t code = MouseKey();
  return code == screen::kMouseLeft ? screen::kKeyIns : code;
}

// A typed key goes to the type-ahead buffer, beeping each time it is refused. Pasted
// text goes in as typed while there is room; the first pasted key that the buffer
// refuses (or warns about) gets its one beep and the warning, and the rest of the paste
// is dropped at once, so the keys typed after it act at once.
void PutTypeAheadKey(uint8_t code) {
  const bool cut_paste = pc::rt::KeyPasted() && TypeAheadRefusing();
  PutTypeAhead(static_cast<char>(code));
  if (cut_paste) pc::rt::DropPaste();
}

}  // namespace

void RunMainLoop() {
  while (!QuitRequested()) {
    LinkState& ls = link();
    if (ls.ClearTxWindowPending) {
      pc::rt::ClrScr();
      ls.ClearTxWindowPending = false;
    }
    if (ls.StatusDirty) ShowTypeAheadField();
    PumpMainLoop();
    uint8_t code = ReadMainLoopCode();
    if (code == screen::kKeyF10) {
      if (RunMenuBar()) DispatchMenuChoice(code);
    } else if (code == screen::kKeyAltH) {
      ShowHelp(code);
    } else if (screen::IsTypeAheadKey(code)) {
      PutTypeAheadKey(code);
    }
    DispatchCommand(code);
  }
}

}  // namespace dorv
