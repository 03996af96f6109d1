// The text console of the run-time, with the PC text-mode behaviour the programs expect:
//
// - Window(X1, Y1, X2, Y2), absolute 1-based; positions are relative to it. WindMin and
//   WindMax hold the top-left and bottom-right corners as 0-based column (low byte) and
//   row (high byte). A window that does not fit the screen is ignored.
// - GotoXY / WhereX / WhereY: window-relative, 1-based; GotoXY outside the window is
//   ignored. The cursor is the hardware cursor (int 10h).
// - TextAttr; TextColor(c) sets the foreground (a value of 16 or more gives c mod 16
//   plus the blink bit), TextBackground(c) the background (c mod 8).
// - Write: characters at the cursor in TextAttr, straight into video memory (waiting
//   for the retrace when CheckSnow is set on a colour adapter); the cursor advances,
//   wraps at the window's right edge, and the window scrolls up one line when output
//   passes its bottom line. CR goes to column 1, LF to the next line (scrolling at the
//   bottom), BS one column left (not past column 1), BEL sounds the bell.
// - ClrScr clears the window with TextAttr and homes the cursor; ClrEol clears from the
//   cursor to the window's right edge; InsLine inserts a blank line at the cursor row
//   (the rows below move down, the last is lost); DelLine deletes it (the rows below
//   move up, a blank line enters at the bottom).
// - KeyPressed tests the keyboard (int 16h 01h); ReadKey reads one (int 16h 00h): an
//   extended key gives 0 and then its extended code on the next call. KeyPasted tells
//   whether the key ReadKey read last came from pasted text; DropPaste drops the rest
//   of that paste, typed keys kept.
// - Sound(hz), NoSound, Delay(ms) on the machine's clock.
// - CheckBreak: the console's own Ctrl-Break check (on by default; Ctrl-Break then ends
//   the program as a run-time error would).
#pragma once

#include <cstdint>
#include <string_view>

namespace pc::rt {

struct ConsoleState {
  uint8_t text_attr = 0x07;
  uint16_t wind_min = 0x0000;
  uint16_t wind_max = 0x184F;
  bool check_break = true;
  bool check_snow = false;
  bool direct_video = true;
  uint8_t pending_scan = 0;  // second half of an extended key
};
ConsoleState& console();

// Brings the console to its start state for the current video mode (whole-screen
// window, light grey on black); called at boot and after a video mode change.
void InitConsole();

void Window(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
inline uint16_t WindMin() {
  return console().wind_min;
}
inline uint16_t WindMax() {
  return console().wind_max;
}
void GotoXY(uint8_t x, uint8_t y);
uint8_t WhereX();
uint8_t WhereY();
inline uint8_t& TextAttr() {
  return console().text_attr;
}
void TextColor(uint8_t color);
void TextBackground(uint8_t color);

void Write(char c);
void Write(std::string_view s);
void WriteLn(std::string_view s = {});
void ClrScr();
void ClrEol();
void InsLine();
void DelLine();

bool KeyPressed();
char ReadKey();
bool KeyPasted();
void DropPaste();

void Sound(uint16_t hz);
void NoSound();
void Delay(uint16_t ms);

}  // namespace pc::rt
