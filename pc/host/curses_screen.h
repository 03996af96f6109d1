// The few ncurses and terminfo calls the terminal makes to bring the full screen up and
// down, kept apart: the curses headers define macros (lines, columns, buttons, erase)
// that clash with ordinary names elsewhere.
#pragma once

#include <cstddef>

struct screen;

namespace pc::host::curses {

// Whether standard output's terminal has a description, and its number of colours.
struct TerminalFacts {
  bool described = false;
  int colours = 0;
};
TerminalFacts QueryTerminal(int fd);

// Brings the full screen up on standard output and input, in raw mode without echo or
// line-end translation. nullptr when the terminal cannot be set up.
struct screen* OpenScreen();
// Leaves the full screen for a while (the next refresh takes it back).
void LeaveScreen();
// Leaves it for good and frees it.
void CloseScreen(struct screen* s);
void ResizeScreen(int rows, int columns);
// The bytes that leave the full screen by hand (alternate screen off, cursor shown,
// attributes off), for a fatal signal's handler; returns their length.
size_t LeaveScreenBytes(char* out, size_t size);

}  // namespace pc::host::curses
