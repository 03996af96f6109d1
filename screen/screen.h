// The screen and window services shared by DORV777 and CONFIGDO.
//
// Owns the video state (adapter kind, text page address, the mode and cursor shape found
// at start) and five bounded stacks: cursor shapes, colours and text windows (10 entries
// each, the base entry pushed by InitScreen is never popped), saved screen rows and saved
// screen rectangles (3 slots each, a fourth save overwrites the third). Every drawing
// routine pushes cursor, window and colour, draws and pops them; every pop-up saves what
// it covers and puts it back.
//
// Also here: double-line framed boxes, direct cell access to video memory (snow-free on
// a CGA), the three beeps, keyboard flushing, key-to-KeyCode translation and two small
// string functions. Positions are 1-based (columns 1..80, rows 1..25) unless a function
// says 0-based.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "pc/rt/pstring.h"

namespace screen {

// Cursor shape codes for PushCursor. The rest of the programs use kNormal and kHidden.
enum class CursorCode : uint8_t { kBlock = 0, kNormal = 1, kHidden = 2, kHalfBlock = 3 };

inline constexpr uint16_t kMonoSegment = 0xB000;
inline constexpr uint16_t kColourSegment = 0xB800;
inline constexpr uint8_t kMonoMode = 7;
inline constexpr uint8_t kColourMode = 3;

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCells = kScreenColumns * kScreenRows;
inline constexpr int kStackDepth = 10;  // cursor, colour and window stacks
inline constexpr int kSaveSlots = 3;    // row and region save stacks

struct ColourEntry {
  uint8_t Background = 0;
  uint8_t Foreground = 0;
};

struct WindowEntry {
  uint8_t X1 = 1, Y1 = 1, X2 = kScreenColumns, Y2 = kScreenRows;  // absolute, 1-based
  uint8_t CursorX = 1, CursorY = 1;  // saved when another window is pushed on top
};

struct RowSlot {
  std::array<uint16_t, kScreenColumns> Cells{};
  uint8_t Row = 0;  // absolute, 1-based; 0 while the slot holds nothing restorable
};

struct RegionSlot {
  std::array<uint16_t, kScreenCells> Cells{};
  uint8_t X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;  // absolute, 1-based; X1 0 while empty
};

struct ScreenState {
  bool IsColour = true;
  uint16_t VideoSegment = kColourSegment;
  uint16_t VideoOffset = 0;
  uint16_t SavedVideoMode = kColourMode;
  uint16_t SavedCursorShape = 0x0607;
  bool RetraceWait = false;

  // Stacks are 1-based: index 0 of each array is unused, the index names the next free
  // slot, so index 1 means empty and kStackDepth + 1 means full.
  std::array<uint16_t, kStackDepth + 1> CursorStack{};
  uint8_t CursorIndex = 1;
  std::array<ColourEntry, kStackDepth + 1> ColourStack{};
  uint8_t ColourIndex = 1;
  std::array<WindowEntry, kStackDepth + 1> WindowStack{};
  uint8_t WindowIndex = 1;
  std::array<RowSlot, kSaveSlots + 1> RowSaveStack{};
  uint8_t RowSaveIndex = 1;
  std::array<RegionSlot, kSaveSlots + 1> RegionSaveStack{};
  uint8_t RegionSaveIndex = 1;
};
ScreenState& screen_state();
void ResetScreen();

// Start and end of the program.
void InitScreen();
void DetectVideo();
void RestoreScreen();

// The shape a code gives on this adapter (start line high, end line low), and setting a
// shape through the BIOS (int 10h, 01h) without touching the stack.
uint16_t CursorShapeFor(CursorCode code);
void SetCursorShape(uint16_t shape);

void PushCursor(uint8_t code);  // codes outside 0-3 change nothing
inline void PushCursor(CursorCode code) {
  PushCursor(static_cast<uint8_t>(code));
}
void PopCursor();
void PushColour(uint8_t foreground, uint8_t background);
void PopColour();
void PushWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
void PopWindow();

// Beeps: ShortBeep 750 Hz 75 ms; ErrorBeep 1000 Hz then 500 Hz, 75 ms each; Tick 100 Hz
// 10 ms.
void ShortBeep();
void ErrorBeep();
void Tick();

void FlushKeyboard();

// count copies of c (count 0: empty).
pc::rt::PString<255> RepeatChar(char c, uint8_t count);
// Letters a-z to A-Z; everything else as it is.
constexpr char UpCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
void UpperCaseString(std::string& s);
template <std::size_t N>
void UpperCaseString(pc::rt::PString<N>& s) {
  for (std::size_t i = 0; i < s.size(); ++i) s.chars[i] = UpCase(s.chars[i]);
}

// Direct video memory. A video address is a segment and a byte offset; the counts are
// the spans' sizes. Moves one block, or word by word inside the retrace on a CGA.
void CopyFromScreen(uint16_t segment, uint16_t offset, std::span<uint16_t> destination);
void CopyToScreen(std::span<const uint16_t> source, uint16_t segment, uint16_t offset);
// Byte offset of the 0-based cell (column, row) on the text page.
uint16_t CellOffset(uint8_t column0, uint8_t row0);
uint16_t ReadCell(uint8_t column0, uint8_t row0);
void WriteCell(uint8_t column0, uint8_t row0, uint16_t cell);

// CR and LF through the console; anything else straight into the cell under the cursor
// in the current attribute, moving right but never wrapping or scrolling.
void PutChar(char c);

// Row and rectangle save areas; positions are relative to the window in force.
void SaveRow(uint8_t row);
void RestoreRow();
void SaveRegion(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
void RestoreRegion();

// Clears the rectangle (window-relative) in the current colour and draws a double-line
// border without ever writing the bottom-right cell. Cursor, colour and window stay.
void DrawFrame(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);

// Waits for one key and gives its KeyCode: the character of an ordinary key; for an
// extended key its code + 113 (8 bits), except extended code 3 (Ctrl-2), which gives 127.
uint8_t ReadKeyCode();

}  // namespace screen
