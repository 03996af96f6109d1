/*
 * Holds a message on screen while the pumps run, until a key or a mouse button ends the wait.
 */
#include "dorv777/log/press_any_key.h"

#include "dorv777/control/mode_control.h"
#include "dorv777/station/message_line.h"
#include "dorv777/station/mouse.h"
#include "dorv777/station/waiting.h"
#include "pc/rt/console.h"
#include "screen/key_codes.h"
#include "screen/screen.h"

namespace dorv {

void PressAnyKeyToExit() {
  ShowMessage("Press Any Key to Exit");
  for (;;) {
    PumpUntilInput();
    if (pc::rt::KeyPressed()) {
      // Reading the key also removes it, so it does not act on whatever reads the keyboard next.
      const uint8_t code = screen::ReadKeyCode();
      if (code == screen::kKeyCtrlK || code == screen::kKeyAltK) KillTransmitter();
      break;
    }
    if (mouse_state().ButtonEvent != 0) break;
  }
  HideMessage();
}

}  // namespace dorv
