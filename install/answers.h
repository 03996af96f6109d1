// INSTALL's typed answers: one line read with echo and backspace editing, the one-letter
// questions (AskLetter), the directory name, and the user's abort.
//
// A line is at most 255 characters. Enter ends it; Backspace takes back the last
// character; Ctrl-C is the user halting the installation, like an empty answer. Other
// control keys and extended keys are not part of an answer: a control key beeps, an
// extended key is ignored. The echo stops at the right edge of the screen, so an
// over-long answer never wraps or scrolls the prompt away; what is typed past it still
// counts.
#pragma once

#include <string>
#include <string_view>

namespace install {

// Writes two empty lines, the abort line and an empty line, and ends the program with
// exit code 0.
[[noreturn]] void AbortByUser();

// One typed line, without its line end; the cursor stays behind the echo.
std::string ReadTypedLine();

// Asks at the cursor (just behind the prompt) until the answer is exactly one character
// whose upper case is in allowed; an empty answer aborts. Returns it in upper case and
// ends the line.
char AskLetter(std::string_view allowed);

// The directory name: at most 12 characters as typed, one trailing backslash removed,
// letters in upper case; an empty answer aborts. Ends the line.
std::string AskDirectoryName();

}  // namespace install
