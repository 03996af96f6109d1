// How every layer waits for the user. Waiting means keeping the background pumps going
// (received text, the clock, the transmitter, the printer), and the pumps are the
// program's top: it installs them here once at start-up, so that a message, a warning,
// an I/O error or the re-power prompt waits exactly as the main loop does.
//
// PumpUntilInput: pumps until a key or a mouse event is waiting (never reads it).
// TimedWait: waits whole seconds while pumping; Ctrl-K or Alt-K in a transmit mode kill
//   the transmitter and end the wait, any other key beeps and is dropped.
// SoundAlarm: the two-tone alarm of about 4 s (20 times 900 Hz then 750 Hz), pumping
//   all the while.
//
// Until the pumps are installed, waiting pumps nothing: PumpUntilInput returns when a key
// or a mouse event is waiting, TimedWait lets the seconds pass, SoundAlarm is silent.
#pragma once

#include <cstdint>

namespace dorv {

struct WaitingHook {
  void (*PumpUntilInput)() = nullptr;
  void (*TimedWait)(uint8_t seconds) = nullptr;
  void (*SoundAlarm)() = nullptr;
};
void InstallWaitingHook(const WaitingHook& hook);
void ResetWaiting();

void PumpUntilInput();
void TimedWait(uint8_t seconds);
void SoundAlarm();

}  // namespace dorv
