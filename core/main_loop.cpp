#include "core/main_loop.h"

#include "core/dispatch.h"
#include "core/key_codes.h"
#include "core/program.h"
#include "core/pumps.h"
#include "link/tono_commands.h"
#include "pc/rt/console.h"
#include "traffic/type_ahead.h"
#include "ui/mouse.h"
#include "ui/screen/screen.h"
#include "ui/status_line.h"

namespace dorv {
namespace {

// The next code: a waiting key, else the mouse's. A left click becomes Insert (a block
// mark in browse mode), so that a click never reaches the type-ahead buffer.
uint8_t ReadMainLoopCode() {
  if (pc::rt::KeyPressed()) return screen::ReadKeyCode();
  const uint8_t code = MouseKey();
  return code == kMouseLeft ? kKeyIns : code;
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
    PumpUntilInput();
    uint8_t code = ReadMainLoopCode();
    if (code == kKeyF10) {
      // The menu bar comes here; it may replace the code.
    } else if (code == kKeyAltH) {
      // The help pages come here; they may replace the code.
    } else if (IsTypeAheadKey(code)) {
      PutTypeAhead(static_cast<char>(code));
    }
    DispatchCommand(code);
  }
}

}  // namespace dorv
