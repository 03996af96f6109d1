// Notices from the host for the program's user, such as a serial device that went away
// or came back. The host posts them as they happen; a program that has a message line
// takes them when it is ready to show one. A notice about a topic (a COM port: its
// number) replaces the one about the same topic not yet taken, as only a port's latest
// state is worth telling; a few are held, oldest first, and beyond that the oldest is
// dropped, as a newer notice says more about the present.
#pragma once

#include <string>
#include <string_view>

namespace pc::rt {

inline constexpr std::size_t kHostNoticesHeld = 4;
inline constexpr int kNoTopic = 0;

void PostHostNotice(std::string_view text, int topic = kNoTopic);
// The notice of a COM port (1-4) whose device went away or came back, naming it by the
// path the user gave: "COM1 device went away: /dev/ttyUSB0".
void PostPortNotice(int com, std::string_view path, bool back);
// The notice of a COM port whose device is not opened again, with why: "COM1 not
// reopened, a closed pty is gone: /dev/pts/6".
void PostPortRefusal(int com, std::string_view path, std::string_view why);
// The oldest notice not yet taken and its topic; false when there is none.
bool TakeHostNotice(std::string& text, int& topic);
// The notice about topic not yet taken (a newer state of what is shown); false when there
// is none, and always for kNoTopic.
bool TakeHostNoticeAbout(int topic, std::string& text);
void ResetHostNotices();

}  // namespace pc::rt
