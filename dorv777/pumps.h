// The background pumps that every waiting loop runs: printing, showing received text,
// the clock and sending type-ahead text never stop while the program waits for the user.
//
// InstallBackgroundPumps makes them the way every layer waits (PumpUntilInput and
// TimedWait, dorv777/station/waiting.h).
// PumpBriefly: four rounds of the pumps with a 25 ms pause each (about 100 ms).
// SoundAlarm: the two-tone alarm of about 4 s, pumping all the while.
#pragma once

namespace dorv {

void InstallBackgroundPumps();
void PumpBriefly();
void SoundAlarm();

}  // namespace dorv
