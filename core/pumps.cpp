#include "core/pumps.h"

#include "core/key_codes.h"
#include "core/program.h"
#include "core/utc_clock.h"
#include "link/tono_commands.h"
#include "pc/rt/console.h"
#include "pc/rt/dosunit.h"
#include "traffic/receive_window.h"
#include "traffic/type_ahead.h"
#include "ui/mouse.h"
#include "ui/screen/screen.h"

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

uint16_t CappedPhase(uint16_t hundredths) {
  return hundredths >= kMaxWaitPhase_hundredths ? kMaxWaitPhase_hundredths : hundredths;
}

}  // namespace

void PumpUntilInput() {
  for (;;) {
    // The print pump comes here, unless LogPrinting holds it.
    if (!LogViewerActive()) {
      ShowReceivedChar();
      ShowClock(false);
    }
    PumpTransmit();
    if (pc::rt::KeyPressed()) return;
    if (MouseActivity()) return;
  }
}

void TimedWait(uint8_t seconds) {
  uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
  pc::rt::GetTime(hour, minute, second, hundredths);
  uint16_t s0 = second;
  uint16_t h0 = CappedPhase(hundredths);
  while (seconds > 0) {
    // Browse mode, when it comes, also holds the clock and the receive pump here.
    if (!LogViewerActive()) {
      ShowClock(false);
      ShowReceivedChar();
    }
    PumpTransmit();
    // The print pump comes here.
    pc::rt::GetTime(hour, minute, second, hundredths);
    if (second != s0 && hundredths >= h0) {
      --seconds;
      s0 = second;
      h0 = CappedPhase(hundredths);
    }
    if (pc::rt::KeyPressed()) {
      const uint8_t code = screen::ReadKeyCode();
      if ((code == kKeyCtrlK || code == kKeyAltK) && IsTransmitMode()) {
        KillTransmitter();
        seconds = 0;
      } else {
        screen::ErrorBeep();
      }
    }
  }
}

void PumpBriefly() {
  for (int round = 0; round < kBriefRounds; ++round) {
    ShowReceivedChar();
    PumpTransmit();
    // The print pump comes here.
    ShowClock(false);
    pc::rt::Delay(kBriefPause_ms);
  }
}

void SoundAlarm() {
  for (int round = 0; round < kAlarmRounds; ++round) {
    pc::rt::Sound(kAlarmHighTone_hz);
    PumpBriefly();
    pc::rt::Sound(kAlarmLowTone_hz);
    PumpBriefly();
    pc::rt::NoSound();
  }
}

}  // namespace dorv
