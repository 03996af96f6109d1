// The background pumps that every waiting loop runs: printing, showing received text,
// the clock and sending type-ahead text never stop while the program waits for the user.
//
// InstallBackgroundPumps makes them the way every layer waits (PumpUntilInput,
// TimedWait and SoundAlarm, dorv777/station/waiting.h).
// PumpMainLoop: PumpUntilInput for the main loop, which also shows the host's notices
//   (a serial device that went away, came back or is not taken back) on the message line
//   as they come, each with the error beep for 3 seconds while the keys go on as ever; a
//   newer notice about the same port takes the place of the one shown.
// PumpBriefly: four rounds of the pumps with a 25 ms pause each (about 100 ms).
#pragma once

namespace dorv {

void InstallBackgroundPumps();
void PumpMainLoop();
void PumpBriefly();
void ResetPumps();

}  // namespace dorv
