#include "pc/rt/console.h"

#include <algorithm>
#include <cstdlib>

#include "pc/bios/bios.h"
#include "pc/board/devices.h"
#include "pc/machine/machine.h"
#include "pc/rt/exit.h"

namespace pc::rt {
namespace {

constexpr uint16_t kCgaStatusPort = 0x3DA;
constexpr uint8_t kStatusHorizontalRetrace = 0x01;  // or display disabled
constexpr uint8_t kStatusVerticalRetrace = 0x08;

constexpr uint16_t kTimerChannel2Port = 0x42;
constexpr uint16_t kTimerControlPort = 0x43;
constexpr uint16_t kSpeakerPort = 0x61;
constexpr uint8_t kTimerChannel2SquareWave = 0xB6;  // channel 2, lo/hi byte, mode 3
constexpr uint8_t kSpeakerGateAndData = 0x03;
constexpr uint32_t kTimerClockHz = 1'193'180;

constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kForegroundBits = 0x0F;
constexpr uint8_t kBackgroundBits = 0x70;

// The BIOS's own bell: the tone its teletype output sounds for BEL.
constexpr uint16_t kBellHz = 896;
constexpr uint16_t kBellMs = 125;

// The Ctrl-Break key word the BIOS puts in the keyboard buffer.
constexpr uint16_t kCtrlBreakKey = 0x0000;
constexpr int kCtrlBreakExitCode = 255;

struct Rect {
  uint8_t left, top, right, bottom;  // 0-based, absolute, inclusive
};

Rect WindowRect() {
  const ConsoleState& c = console();
  return {static_cast<uint8_t>(c.wind_min & 0xFF), static_cast<uint8_t>(c.wind_min >> 8),
          static_cast<uint8_t>(c.wind_max & 0xFF), static_cast<uint8_t>(c.wind_max >> 8)};
}

void ReadCursor(uint8_t& col, uint8_t& row) {
  Regs r;
  r.set_ah(0x03);
  r.set_bh(0);
  bios::Int10(r);
  col = r.dl();
  row = r.dh();
}

void SetCursor(uint8_t col, uint8_t row) {
  Regs r;
  r.set_ah(0x02);
  r.set_bh(0);
  r.set_dh(row);
  r.set_dl(col);
  bios::Int10(r);
}

uint16_t CellOffset(int col, int row) {
  return static_cast<uint16_t>((row * kScreenColumns + col) * 2);
}

uint16_t BlankCell() {
  return static_cast<uint16_t>(console().text_attr << 8 | ' ');
}

// Waits for a moment when the CGA does not read its memory, so the write does not snow:
// a vertical retrace, or the start of the next horizontal one (the current one may be
// nearly over).
void WaitForRetrace() {
  for (;;) {
    const uint8_t status = In(kCgaStatusPort);
    if ((status & kStatusVerticalRetrace) != 0) return;
    if ((status & kStatusHorizontalRetrace) == 0) break;
  }
  while ((In(kCgaStatusPort) & kStatusHorizontalRetrace) == 0) {
  }
}

// A character cell written by the console's own output.
void PutCell(int col, int row, uint16_t cell) {
  Video& video = devices().video;
  if (console().check_snow && !video.IsMonochrome()) {
    const uint16_t flags = SaveFlags();
    DisableInterrupts();
    WaitForRetrace();
    video.WriteWord(video.segment(), CellOffset(col, row), cell);
    RestoreFlags(flags);
  } else {
    video.WriteWord(video.segment(), CellOffset(col, row), cell);
  }
}

// Moves the rows first..last of the window up (lines > 0) or down (lines < 0) and blanks
// the rows that come free, as the BIOS scroll services do.
void ScrollRows(const Rect& w, int first, int last, int lines) {
  Video& video = devices().video;
  const uint16_t seg = video.segment();
  const uint16_t blank = BlankCell();
  const int height = last - first + 1;
  const int n = std::min(std::abs(lines), height);
  if (lines > 0) {
    for (int row = first; row <= last; ++row) {
      for (int col = w.left; col <= w.right; ++col) {
        const uint16_t cell =
            row + n <= last ? video.ReadWord(seg, CellOffset(col, row + n)) : blank;
        video.WriteWord(seg, CellOffset(col, row), cell);
      }
    }
  } else if (lines < 0) {
    for (int row = last; row >= first; --row) {
      for (int col = w.left; col <= w.right; ++col) {
        const uint16_t cell =
            row - n >= first ? video.ReadWord(seg, CellOffset(col, row - n)) : blank;
        video.WriteWord(seg, CellOffset(col, row), cell);
      }
    }
  }
  machine().NoteActivity();
}

void ClearRect(int left, int top, int right, int bottom) {
  Video& video = devices().video;
  const uint16_t blank = BlankCell();
  for (int row = top; row <= bottom; ++row) {
    for (int col = left; col <= right; ++col) {
      video.WriteWord(video.segment(), CellOffset(col, row), blank);
    }
  }
  machine().NoteActivity();
}

// One character of output at (col, row), which stays inside the window w.
void WriteOne(const Rect& w, char ch, int& col, int& row) {
  const auto c = static_cast<uint8_t>(ch);
  auto next_line = [&] {
    if (++row > w.bottom) {
      row = w.bottom;
      ScrollRows(w, w.top, w.bottom, 1);
    }
  };
  switch (c) {
    case '\r':
      col = w.left;
      return;
    case '\n':
      next_line();
      return;
    case '\b':
      if (col > w.left) --col;
      return;
    case '\a':
      Sound(kBellHz);
      Delay(kBellMs);
      NoSound();
      return;
    default:
      break;
  }
  PutCell(col, row, static_cast<uint16_t>(console().text_attr << 8 | c));
  if (++col > w.right) {
    col = w.left;
    next_line();
  }
}

}  // namespace

ConsoleState& console() {
  static ConsoleState state;
  return state;
}

void InitConsole() {
  console() = {};
  pc::bios::SetVideoModeHook([] {
    console().wind_min = 0x0000;
    console().wind_max = static_cast<uint16_t>((kScreenRows - 1) << 8 | (kScreenColumns - 1));
  });
}

void Window(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > kScreenColumns || y2 > kScreenRows) return;
  console().wind_min = static_cast<uint16_t>((y1 - 1) << 8 | (x1 - 1));
  console().wind_max = static_cast<uint16_t>((y2 - 1) << 8 | (x2 - 1));
  GotoXY(1, 1);
}

void GotoXY(uint8_t x, uint8_t y) {
  const Rect w = WindowRect();
  if (x < 1 || y < 1 || x > w.right - w.left + 1 || y > w.bottom - w.top + 1) return;
  SetCursor(static_cast<uint8_t>(w.left + x - 1), static_cast<uint8_t>(w.top + y - 1));
}

uint8_t WhereX() {
  uint8_t col = 0, row = 0;
  ReadCursor(col, row);
  return static_cast<uint8_t>(col - WindowRect().left + 1);
}

uint8_t WhereY() {
  uint8_t col = 0, row = 0;
  ReadCursor(col, row);
  return static_cast<uint8_t>(row - WindowRect().top + 1);
}

void TextColor(uint8_t color) {
  uint8_t fg = color & kForegroundBits;
  if (color >= 16) fg |= kBlinkBit;
  console().text_attr = static_cast<uint8_t>((console().text_attr & kBackgroundBits) | fg);
}

void TextBackground(uint8_t color) {
  console().text_attr =
      static_cast<uint8_t>((console().text_attr & ~kBackgroundBits & 0xFF) | ((color & 0x07) << 4));
}

void Write(std::string_view s) {
  const Rect w = WindowRect();
  uint8_t cursor_col = 0, cursor_row = 0;
  ReadCursor(cursor_col, cursor_row);
  // A cursor that something else moved out of the window writes at the nearest cell of
  // the window, never outside it.
  int col = std::clamp<int>(cursor_col, w.left, w.right);
  int row = std::clamp<int>(cursor_row, w.top, w.bottom);
  for (char c : s) WriteOne(w, c, col, row);
  SetCursor(static_cast<uint8_t>(col), static_cast<uint8_t>(row));
}

void Write(char c) {
  Write(std::string_view(&c, 1));
}

void WriteLn(std::string_view s) {
  Write(s);
  Write("\r\n");
}

void ClrScr() {
  const Rect w = WindowRect();
  ClearRect(w.left, w.top, w.right, w.bottom);
  SetCursor(w.left, w.top);
}

void ClrEol() {
  const Rect w = WindowRect();
  uint8_t col = 0, row = 0;
  ReadCursor(col, row);
  if (row < w.top || row > w.bottom) return;
  ClearRect(std::max(col, w.left), row, w.right, row);
}

void InsLine() {
  const Rect w = WindowRect();
  uint8_t col = 0, row = 0;
  ReadCursor(col, row);
  if (row < w.top || row > w.bottom) return;
  ScrollRows(w, row, w.bottom, -1);
}

void DelLine() {
  const Rect w = WindowRect();
  uint8_t col = 0, row = 0;
  ReadCursor(col, row);
  if (row < w.top || row > w.bottom) return;
  ScrollRows(w, row, w.bottom, 1);
}

// Not inlined: the idle rule tells the program's places that test for a key apart by
// the address each call returns to.
[[gnu::noinline]] bool KeyPressed() {
  if (console().pending_scan != 0) return true;
  machine().SetKeyTestSite(__builtin_return_address(0));
  Regs r;
  r.set_ah(0x01);
  bios::Int16(r);
  return !r.zero();
}

bool KeyPasted() {
  return bios::LastKeyPasted();
}

void DropPaste() {
  bios::DropPastedKeys();
}

char ReadKey() {
  ConsoleState& c = console();
  if (c.pending_scan != 0) {
    const char scan = static_cast<char>(c.pending_scan);
    c.pending_scan = 0;
    return scan;
  }
  Regs r;
  r.set_ah(0x00);
  bios::Int16(r);
  if (r.ax == kCtrlBreakKey && c.check_break) {
    WriteLn("^C");
    Halt(kCtrlBreakExitCode);
  }
  if (r.al() == 0) c.pending_scan = r.ah();
  return static_cast<char>(r.al());
}

void Sound(uint16_t hz) {
  if (hz == 0) {
    NoSound();  // no tone has a frequency of 0; the divisor would be undefined
    return;
  }
  const uint16_t divisor = static_cast<uint16_t>(std::min<uint32_t>(kTimerClockHz / hz, 0xFFFF));
  Out(kTimerControlPort, kTimerChannel2SquareWave);
  Out(kTimerChannel2Port, static_cast<uint8_t>(divisor & 0xFF));
  Out(kTimerChannel2Port, static_cast<uint8_t>(divisor >> 8));
  Out(kSpeakerPort, static_cast<uint8_t>(In(kSpeakerPort) | kSpeakerGateAndData));
}

void NoSound() {
  Out(kSpeakerPort, static_cast<uint8_t>(In(kSpeakerPort) & ~kSpeakerGateAndData & 0xFF));
}

void Delay(uint16_t ms) {
  machine().Delay(static_cast<uint64_t>(ms) * 1000);
}

}  // namespace pc::rt
