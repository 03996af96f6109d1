// Notices from the host for the program's user, such as a serial device that went away
// or came back. The host posts them as they happen; a program that has a message line
// takes them when it is ready to show one. A few are held, oldest first; beyond that
// the oldest is dropped, as a newer notice says more about the present.
#pragma once

#include <string>
#include <string_view>

namespace pc::rt {

inline constexpr std::size_t kHostNoticesHeld = 4;

void PostHostNotice(std::string_view text);
// The notice of a COM port (1-4) whose device went away or came back, naming it by the
// path the user gave: "COM1 device went away: /dev/ttyUSB0".
void PostPortNotice(int com, std::string_view path, bool back);
// The oldest notice not yet taken; false when there is none.
bool TakeHostNotice(std::string& text);
void ResetHostNotices();

}  // namespace pc::rt
