// The mouse driver polled as a second keyboard.
#include "dorv777/station/mouse.h"

#include <algorithm>
#include <cstdlib>

#include "dorv777/station/menu_state.h"
#include "pc/bios/bios.h"
#include "pc/rt/console.h"
#include "screen/key_codes.h"
#include "screen/screen.h"

namespace dorv {
namespace {

MouseState state;

// int 33h functions.
constexpr uint16_t kMouseReset = 0x0000;
constexpr uint16_t kMouseStatus = 0x0003;
constexpr uint16_t kMouseMotion = 0x000B;

constexpr uint16_t kButtonLeft = 1, kButtonRight = 2, kButtonsBoth = 3;

int16_t ThresholdX() {
  return menu_state().MenuBarDone ? kMouseThresholdX : kMenuMouseThresholdX;
}
int16_t ThresholdY() {
  return menu_state().MenuBarDone ? kMouseThresholdY : kMenuMouseThresholdY;
}

// A long sweep must not wrap the 16-bit counter over to the other direction.
int16_t AddMickeys(int16_t collected, int16_t moved) {
  const int sum = std::clamp(collected + moved, -INT16_MAX, static_cast<int>(INT16_MAX));
  return static_cast<int16_t>(sum);
}

void CollectMotion() {
  pc::Regs r;
  r.ax = kMouseMotion;
  pc::bios::Int33(r);
  state.MotionX = AddMickeys(state.MotionX, static_cast<int16_t>(r.cx));
  state.MotionY = AddMickeys(state.MotionY, static_cast<int16_t>(r.dx));
}

// Nothing is reported while buttons are down; the buttons seen during the hold are
// reported when the last one is let go, both buttons winning once seen.
uint16_t ReadButtons() {
  pc::Regs r;
  r.ax = kMouseStatus;
  pc::bios::Int33(r);
  const uint16_t held = r.bx;
  if (held != 0) {
    if (state.ButtonLatch != kButtonsBoth) state.ButtonLatch = held;
    return 0;
  }
  const uint16_t released = state.ButtonLatch;
  state.ButtonLatch = 0;
  return released;
}

}  // namespace

MouseState& mouse_state() {
  return state;
}
void ResetMouse() {
  state = {};
}

void InitMouse() {
  pc::Regs r;
  r.ax = kMouseReset;
  pc::bios::Int33(r);
  state.MousePresent = r.ax != 0;
  state.MotionX = 0;
  state.MotionY = 0;
  state.ButtonEvent = 0;
}

bool MouseActivity() {
  if (!state.MousePresent) return false;
  CollectMotion();
  state.ButtonEvent = ReadButtons();
  const bool activity = std::abs(state.MotionX) > ThresholdX() ||
                        std::abs(state.MotionY) > ThresholdY() ||
                        (state.ButtonEvent >= kButtonLeft && state.ButtonEvent <= kButtonsBoth);
  state.ReportReady = activity;
  return activity;
}

uint8_t MouseKey() {
  state.ReportReady = false;
  if (!state.MousePresent) return screen::kKeyNone;
  switch (state.ButtonEvent) {
    case kButtonLeft:
      return screen::kMouseLeft;
    case kButtonRight:
      return screen::kMouseRight;
    case kButtonsBoth:
      return screen::kMouseBoth;
    default:
      break;
  }
  const int16_t tx = ThresholdX(), ty = ThresholdY();
  // Vertical movement gives one code however far it went; horizontal movement is paid
  // out one threshold at a time.
  if (state.MotionY > ty) {
    state.MotionY = 0;
    return screen::kKeyDown;
  }
  if (state.MotionY < -ty) {
    state.MotionY = 0;
    return screen::kKeyUp;
  }
  if (state.MotionX > tx) {
    state.MotionX = static_cast<int16_t>(state.MotionX - tx);
    return screen::kKeyRight;
  }
  if (state.MotionX < -tx) {
    state.MotionX = static_cast<int16_t>(state.MotionX + tx);
    return screen::kKeyLeft;
  }
  return screen::kKeyNone;
}

uint8_t ReadInputCode(bool upper_case) {
  if (state.ReportReady || !pc::rt::KeyPressed()) return MouseKey();
  const uint8_t code = screen::ReadKeyCode();
  return upper_case ? static_cast<uint8_t>(screen::UpCase(static_cast<char>(code))) : code;
}

}  // namespace dorv
