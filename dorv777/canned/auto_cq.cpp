/*
 * Repeats a CQ and a timed wait until the wait ends early. The two functions work together through
 * ReplyState: WaitForReply sets it to listening and watches for heard, and AutoCq reads it
 * afterwards and sets it back to idle before the next CQ. WaitForReply's result says only that the
 * wait was cut short, not why.
 */
#include "dorv777/canned/auto_cq.h"

#include <cstdint>

#include "dorv777/canned/canned_texts.h"
#include "dorv777/canned/pump_pass.h"
#include "dorv777/control/mode_control.h"
#include "dorv777/link/serial_port.h"
#include "dorv777/link/tono_commands.h"
#include "dorv777/log/station_log.h"
#include "dorv777/station/config_block_data.h"
#include "dorv777/station/mouse.h"
#include "dorv777/station/settings.h"
#include "dorv777/station/text.h"
#include "dorv777/station/waiting.h"
#include "dorv777/traffic/receive_window.h"
#include "dorv777/traffic/type_ahead.h"
#include "pc/rt/console.h"
#include "pc/rt/dosunit.h"
#include "screen/key_codes.h"
#include "screen/screen.h"

namespace dorv {
namespace {

constexpr uint8_t kCqFinish_s = 5;
// The counter starts one above the box's 30: the first change of the second may come
// at once, and replies count only from the second change on.
constexpr uint8_t kReplyCounterStart = 31;
constexpr uint8_t kListenFrom = 29;
// The box is drawn with 30 in it, so only lower values are written. The first change takes 31 to
// 30 and writes nothing; the second gives 29, which is shown and also starts the listening.
constexpr uint8_t kBoxShows = 30;
// The box, in the type-ahead window's coordinates.
constexpr uint8_t kBoxLeft = 27, kBoxTop = 2, kBoxRight = 51, kBoxBottom = 5;
// The row of dashes starts at column 29, and eight dashes and a space put the number at 29 + 9 =
// 38.
constexpr uint8_t kCounterColumn = 38, kCounterRow = 3;

uint16_t CurrentSecond() {
  uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
  pc::rt::GetTime(hour, minute, second, hundredths);
  return second;
}

void DrawReplyBox() {
  screen::SaveRegion(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom);
  screen::DrawFrame(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom);
  pc::rt::GotoXY(30, 2);
  pc::rt::Write(" WAITING FOR REPLY ");
  pc::rt::GotoXY(29, 3);
  pc::rt::Write("-------- 30 ---------");
  pc::rt::GotoXY(29, 4);
  pc::rt::Write("Press Any Key to Exit");
}

void ShowCounter(uint8_t counter) {
  pc::rt::GotoXY(kCounterColumn, kCounterRow);
  // Keeps the number two columns wide, so that 9 fully overwrites 10.
  if (counter < 10) pc::rt::Write(' ');
  pc::rt::Write(DecimalText(counter).view());
}

}  // namespace

bool WaitForReply() {
  screen::PushWindow(kTaWindowLeft, kTaWindowTop, kTaWindowRight, kTaWindowBottom);
  screen::PushColour(Cfg().MenuForeground, Cfg().SubMenuBackground);
  screen::PushCursor(screen::CursorCode::kHidden);
  DrawReplyBox();

  ReceiveWindowState& rx = receive_window();
  uint8_t counter = kReplyCounterStart;
  uint16_t noted_second = CurrentSecond();
  bool early = false;
  do {
    PumpOnePass();
    const uint16_t second = CurrentSecond();
    // Tests for a change, not an increase, so 59 to 0 counts as well. A pass longer than a second
    // normally still takes off just one, so the wait can outlast 30 s.
    if (second != noted_second) {
      --counter;
      noted_second = second;
      if (counter == kListenFrom) rx.ReplyState = kReplyListening;
      if (counter < kBoxShows) ShowCounter(counter);
    }
    const bool key = pc::rt::KeyPressed();
    early =
        key || (MouseActivity() && mouse_state().ButtonEvent != 0) || rx.ReplyState == kReplyHeard;
    if (key) {
      const uint8_t code = screen::ReadKeyCode();
      if (code == screen::kKeyCtrlK || code == screen::kKeyAltK) KillTransmitter();
    }
  } while (!early && counter > 0);

  // Keys still waiting are dropped here. The region is restored before the window is popped
  // because the box was saved in that window's coordinates.
  screen::FlushKeyboard();
  screen::PopCursor();
  screen::PopColour();
  screen::RestoreRegion();
  screen::PopWindow();
  return early;
}

void AutoCq(bool dx) {
  // The sEnd menu offers it only in AMTOR.
  if (Settings().TonoMode != kAmtor) return;
  if (WarnIfStationCallNotSet() || WarnIfArqCodeNotSet()) return;
  serial_port().OwnTextMark = 0;
  CloseContact();
  bool early = false;
  do {
    SendCq(dx);
    // SendCq returns nothing; a kill during it shows only in this flag, which ClearTxBuffer sets.
    // Without the test a killed CQ would go on to the reply wait.
    if (link().ClearTxWindowPending) return;
    TimedWait(kCqFinish_s);
    if (link().ClearTxWindowPending) return;
    early = WaitForReply();
    // A key press also ends the wait early, so the alarm depends on ReplyState and not on early.
    if (receive_window().ReplyState == kReplyHeard) SoundAlarm();
    receive_window().ReplyState = kReplyIdle;
  } while (!early);
}

}  // namespace dorv
