/*
 * Drives the terminal through terminfo and ncurses: the probe loads and frees a description of its
 * own, while leaving, resizing and the hand-written exit bytes rely on the screen that OpenScreen
 * made current and CloseScreen frees.
 */
#include "pc/host/curses_screen.h"

#include <ncurses.h>
#include <term.h>

#include <cstdio>
#include <cstring>

namespace pc::host::curses {

TerminalFacts QueryTerminal(int fd) {
  TerminalFacts facts;
  int err = 0;
  if (setupterm(nullptr, fd, &err) != OK) return facts;
  facts.described = true;
  // tigetnum gives -1 where the description lists no colour count, so colours can be negative.
  facts.colours = tigetnum("colors");
  del_curterm(cur_term);
  return facts;
}

struct screen* OpenScreen() {
  SCREEN* s = newterm(nullptr, stdout, stdin);
  if (s == nullptr) return nullptr;
  set_term(s);
  raw();
  noecho();
  nonl();
  return s;
}

void LeaveScreen() { endwin(); }

void CloseScreen(struct screen* s) {
  if (s == nullptr) return;
  if (!isendwin()) endwin();
  delscreen(s);
}

void ResizeScreen(int row_count, int column_count) { resizeterm(row_count, column_count); }

size_t LeaveScreenBytes(char* out, size_t size) {
  size_t length = 0;
  const auto append = [&](const char* name, const char* fallback) {
    const char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) s = fallback;
    const size_t n = std::strlen(s);
    // A capability that does not fit is left out whole, not cut; no terminating zero is written.
    if (length + n >= size) return;
    std::memcpy(out + length, s, n);
    length += n;
  };
  append("rmcup", "\033[?1049l");
  append("cnorm", "\033[?25h");
  append("sgr0", "\033[m");
  return length;
}

}  // namespace pc::host::curses
