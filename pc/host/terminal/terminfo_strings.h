// What the terminal description (terminfo) says about the user's terminal, read once
// when the full screen comes up: the capability strings the screen is drawn with, as
// plain strings, and the expansion of a parametrised one. The only file that includes
// the terminfo headers, whose macros (lines, columns, buttons ...) clash with ordinary
// names elsewhere.
#pragma once

#include <string>

namespace pc::host {

// Whether standard output's terminal has a description, its number of colours, and
// whether it can put the cursor anywhere (cup), without which no screen can be drawn.
// Its bell too: bel (audible), and flash (visible) cut where the description pauses,
// flash_end being what follows the pause of flash_pause_ms (the screen turned back), or
// empty.
struct TerminalFacts {
  bool described = false;
  bool addresses_cursor = false;
  int colours = 0;
  std::string bel, flash, flash_end;
  int flash_pause_ms = 0;
};
TerminalFacts QueryTerminal(int fd);

// Capabilities by their terminfo names; an empty string is one the terminal lacks.
// Parametrised ones (cup, csr, setaf ...) are kept as the description has them, for
// ExpandCap. Padding ($<5>) is taken out: no terminal of today needs the delays.
struct TermCaps {
  bool am = false;    // writing the last column wraps
  bool xenl = false;  // ... only with the next character
  bool bce = false;   // erasing and scrolling fill in the rendition's background
  int colours = 0;
  // The terminal takes 24-bit colours: the description says so (RGB or tmux's Tc, or
  // a direct-colour setaf), or the environment does (COLORTERM, see user_terminal).
  bool direct_colour = false;
  int rows = 0;  // lines and cols: the size the description gives
  int cols = 0;

  std::string clear, sgr0, bold, blink, smul, rev;
  std::string smacs, rmacs, acsc, enacs;
  std::string civis, cnorm, cvvis;
  std::string smcup, rmcup, smam, rmam, smm, rmm;
  std::string cr, cuf1, cub1, cud1, ind, ri, sc, rc;
  std::string cup, csr, hpa, vpa, cuf, cub, cuu, cud, setaf, setab, op, sgr;
  std::string kf1;     // what F1 sends; empty on a terminal without function keys
  std::string be, bd;  // bracketed paste on and off (extended names BE, BD)
};

// Reads the description of `term` (nullptr: $TERM) for the terminal on fd; false when
// there is none. tmux's own descriptions lack bce, but tmux fills in the background.
bool LoadTermCaps(const char* term, int fd, TermCaps& caps);

// A parametrised capability with its parameters filled in (at most nine).
std::string ExpandCap(const std::string& cap, int p1 = 0, int p2 = 0, int p3 = 0, int p4 = 0,
                      int p5 = 0, int p6 = 0, int p7 = 0, int p8 = 0, int p9 = 0);

}  // namespace pc::host
