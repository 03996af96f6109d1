#include "dorv777/pumps.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "dorv777/control/mode_control.h"
#include "dorv777/link/tono_commands.h"
#include "dorv777/log/printer.h"
#include "dorv777/program.h"
#include "dorv777/station/message_line.h"
#include "dorv777/station/mouse.h"
#include "dorv777/station/program_flags.h"
#include "dorv777/station/utc_clock.h"
#include "dorv777/station/waiting.h"
#include "dorv777/traffic/receive_window.h"
#include "dorv777/traffic/type_ahead.h"
#include "pc/rt/console.h"
#include "pc/rt/dosunit.h"
#include "pc/rt/host_notice.h"
#include "screen/key_codes.h"
#include "screen/screen.h"

namespace dorv {
namespace {

constexpr int kBriefRounds = 4;
constexpr uint16_t kBriefPause_ms = 25;
constexpr int kAlarmRounds = 20;
constexpr uint16_t kAlarmHighTone_hz = 900;
constexpr uint16_t kAlarmLowTone_hz = 750;
// The phase at which TimedWait counts its seconds is capped here: the time of day moves
// in BIOS ticks of about 5.5 hundredths, so a later phase could be missed in a second.
constexpr uint16_t kMaxWaitPhase_hundredths = 90;
constexpr uint8_t kHostNoticeShow_s = 3;
constexpr std::size_t kHostNoticeMaxChars = 76;  // within the frame's bottom edge

uint16_t CappedPhase(uint16_t hundredths) {
  return hundredths >= kMaxWaitPhase_hundredths ? kMaxWaitPhase_hundredths : hundredths;
}

// One round of the pumps that run while the program waits for a key.
void PumpRound() {
  if (!LogPrinting()) PrintPump();
  if (!LogViewerActive()) {
    ShowReceivedChar();
    ShowClock(false);
  }
  PumpTransmit();
}

// The mouse first (see ReadInputCode): a step of collected motion that is already due
// must not wait behind a key test that finds the machine idle.
bool InputWaiting() {
  return MouseActivity() || pc::rt::KeyPressed();
}

void PumpUntilKeyOrMouse() {
  for (;;) {
    PumpRound();
    if (InputWaiting()) return;
  }
}

// The host's notice on the message line, and when it came there.
struct HostNoticeState {
  bool Showing = false;
  int Topic = pc::rt::kNoTopic;
  uint32_t ShownAt_hundredths = 0;  // time of day
};
HostNoticeState g_host_notice;

constexpr uint32_t kHundredthsPerDay = 24u * 60 * 60 * 100;

uint32_t TimeOfDayHundredths() {
  uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
  pc::rt::GetTime(hour, minute, second, hundredths);
  return ((uint32_t{hour} * 60 + minute) * 60 + second) * 100 + hundredths;
}

// A notice too long for the line loses the start of the path at its end, which says
// the least of it ("COM1 device went away: .../usb-FTDI_FT232R_A50285BI-if00-port0").
std::string FitNotice(const std::string& text) {
  static constexpr std::string_view kCut = "...";
  if (text.size() <= kHostNoticeMaxChars) return text;
  const std::size_t path = text.rfind(": ");
  if (path == std::string::npos || path + 2 + kCut.size() >= kHostNoticeMaxChars) {
    return text.substr(0, kHostNoticeMaxChars);
  }
  const std::size_t tail = kHostNoticeMaxChars - (path + 2) - kCut.size();
  return text.substr(0, path + 2) + std::string(kCut) + text.substr(text.size() - tail);
}

void ShowHostNotice(const std::string& text, int topic) {
  HostNoticeState& n = g_host_notice;
  if (n.Showing) RedrawBottomEdge();  // a shorter text must not leave the longer one's ends
  DrawMessage(FitNotice(text));
  n = {true, topic, TimeOfDayHundredths()};
  screen::ErrorBeep();
}

// The host's notices (a serial device gone, back, or not taken back) on the message
// line, each for as long as a warning shows, without waiting: the keys go on meanwhile.
// A newer notice about the port shown replaces it at once, with its own 3 s.
void ServeHostNotices() {
  HostNoticeState& n = g_host_notice;
  std::string text;
  int topic = pc::rt::kNoTopic;
  if (n.Showing && pc::rt::TakeHostNoticeAbout(n.Topic, text)) return ShowHostNotice(text, n.Topic);
  if (!n.Showing) {
    if (pc::rt::TakeHostNotice(text, topic)) ShowHostNotice(text, topic);
    return;
  }
  const uint32_t shown_for =
      (TimeOfDayHundredths() + kHundredthsPerDay - n.ShownAt_hundredths) % kHundredthsPerDay;
  if (shown_for < uint32_t{kHostNoticeShow_s} * 100) return;
  RedrawBottomEdge();
  n = {};
}

void PumpWhileSecondsPass(uint8_t seconds) {
  uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
  pc::rt::GetTime(hour, minute, second, hundredths);
  uint16_t s0 = second;
  uint16_t h0 = CappedPhase(hundredths);
  while (seconds > 0) {
    if (!BrowseActive() && !LogViewerActive()) {
      ShowClock(false);
      ShowReceivedChar();
    }
    PumpTransmit();
    if (!LogPrinting()) PrintPump();
    pc::rt::GetTime(hour, minute, second, hundredths);
    if (second != s0 && hundredths >= h0) {
      --seconds;
      s0 = second;
      h0 = CappedPhase(hundredths);
    }
    if (pc::rt::KeyPressed()) {
      const uint8_t code = screen::ReadKeyCode();
      if ((code == screen::kKeyCtrlK || code == screen::kKeyAltK) && IsTransmitMode()) {
        KillTransmitter();
        seconds = 0;
      } else {
        screen::ErrorBeep();
      }
    }
  }
}

void SoundAlarmWhilePumping() {
  for (int round = 0; round < kAlarmRounds; ++round) {
    pc::rt::Sound(kAlarmHighTone_hz);
    PumpBriefly();
    pc::rt::Sound(kAlarmLowTone_hz);
    PumpBriefly();
    pc::rt::NoSound();
  }
}

}  // namespace

void InstallBackgroundPumps() {
  InstallWaitingHook({.PumpUntilInput = PumpUntilKeyOrMouse,
                      .TimedWait = PumpWhileSecondsPass,
                      .SoundAlarm = SoundAlarmWhilePumping});
}

void PumpMainLoop() {
  for (;;) {
    ServeHostNotices();
    PumpRound();
    if (InputWaiting()) return;
  }
}

void ResetPumps() {
  g_host_notice = {};
}

void PumpBriefly() {
  for (int round = 0; round < kBriefRounds; ++round) {
    ShowReceivedChar();
    PumpTransmit();
    if (!LogPrinting()) PrintPump();
    ShowClock(false);
    pc::rt::Delay(kBriefPause_ms);
  }
}

}  // namespace dorv
