// The background pumps that every waiting loop runs: printing, showing received text,
// the clock and sending type-ahead text never stop while the program waits for the user.
//
// PumpUntilInput: pumps until a key or a mouse event is waiting (never reads it).
// TimedWait: waits whole seconds while pumping; Ctrl-K or Alt-K in a transmit mode kill
//   the transmitter and end the wait, any other key beeps and is dropped.
// PumpBriefly: four rounds of the pumps with a 25 ms pause each (about 100 ms).
// SoundAlarm: the two-tone alarm of about 4 s, pumping all the while.
#pragma once

#include <cstdint>

namespace dorv {

void PumpUntilInput();
void TimedWait(uint8_t seconds);
void PumpBriefly();
void SoundAlarm();

}  // namespace dorv
