// "Press Any Key to Exit" on the message line, until a key is pressed or a mouse button
// let go (movement does not count), with the pumps running; Ctrl-K or Alt-K kill the
// transmitter on the way out. Used where the log file cannot be opened.
#pragma once

namespace dorv {

void PressAnyKeyToExit();

}  // namespace dorv
