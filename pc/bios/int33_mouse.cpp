#include "pc/bios/bios.h"
#include "pc/board/devices.h"

namespace pc::bios {
namespace {

constexpr uint16_t kReset = 0x0000, kButtonStatus = 0x0003, kMotionCounters = 0x000B;
constexpr uint16_t kDriverInstalled = 0xFFFF, kTwoButtons = 2;

// The buttons as last reported: a change, like any motion, is something happening, so
// the key test that follows a mouse poll does not take the machine for idle.
uint16_t last_buttons = 0;

}  // namespace

void Int33(Regs& r) {
  machine().Service();
  Mouse& mouse = devices().mouse;
  if (!mouse.present()) {
    // No driver: the reset call comes back with AX 0, the others do nothing.
    if (r.ax == kReset) r.ax = 0;
    return;
  }
  switch (r.ax) {
    case kReset: {
      last_buttons = 0;
      int16_t dx = 0, dy = 0;
      mouse.ReadMotion(dx, dy);
      mouse.CentrePointer();
      r.ax = kDriverInstalled;
      r.bx = kTwoButtons;
      return;
    }
    case kButtonStatus:
      r.bx = mouse.buttons();
      if (r.bx != last_buttons) machine().NoteActivity();
      last_buttons = r.bx;
      r.cx = mouse.x();
      r.dx = mouse.y();
      return;
    case kMotionCounters: {
      int16_t dx = 0, dy = 0;
      mouse.ReadMotion(dx, dy);
      if (dx != 0 || dy != 0) machine().NoteActivity();
      r.cx = static_cast<uint16_t>(dx);
      r.dx = static_cast<uint16_t>(dy);
      return;
    }
    default:
      return;
  }
}

}  // namespace pc::bios
