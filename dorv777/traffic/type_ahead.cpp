// The type-ahead buffer, its window echo and the transmit pump.
#include "dorv777/traffic/type_ahead.h"

#include "dorv777/link/serial_port.h"
#include "dorv777/link/tono_commands.h"
#include "dorv777/station/config_block_data.h"
#include "dorv777/station/settings.h"
#include "pc/rt/console.h"
#include "screen/screen.h"

namespace dorv {
namespace {

TypeAheadState g_type_ahead;

constexpr char kBs = 8;
constexpr char kLf = '\n';
constexpr char kCr = '\r';
constexpr char kTabChar = static_cast<char>(kTab);

// Refusing a backspace: shorter than ShortBeep.
constexpr uint16_t kRefuseTone_hz = 750;
constexpr uint16_t kRefuseTone_ms = 40;

// The warning on the top frame line.
constexpr uint8_t kFullWarningColumn = 28;
constexpr uint8_t kFullWordColumn = 47;
constexpr uint8_t kFrameTitleColumn = 36;
constexpr uint8_t kFullWarningWidth = 24;
constexpr uint8_t kBlink = 128;
constexpr char kDoubleBar = static_cast<char>(205);

uint16_t Next(uint16_t p) {
  return p >= kTypeAheadSize ? 1 : static_cast<uint16_t>(p + 1);
}
uint16_t Prev(uint16_t p) {
  return p <= 1 ? kTypeAheadSize : static_cast<uint16_t>(p - 1);
}
char& At(uint16_t p) {
  return g_type_ahead.TypeAheadBuffer[p - 1];
}

bool IsPrintable(char c) {
  return c >= 32 && c <= 126;
}
bool IsWordEnd(char c) {
  return c == ' ' || c == kLf;
}

// Positions from `from` (exclusive) forward to `to` (inclusive).
uint16_t Distance(uint16_t from, uint16_t to) {
  return static_cast<uint16_t>((to + kTypeAheadSize - from) % kTypeAheadSize);
}

void EraseLastEcho() {
  pc::rt::Write("\b \b");
}

// Text on the frame's top line, wherever the current window is.
void WriteTopLine(uint8_t column, std::string_view text, uint8_t foreground) {
  screen::PushWindow(1, 1, 80, 25);
  screen::PushColour(foreground, Cfg().OverallBackground);
  pc::rt::GotoXY(column, 1);
  pc::rt::Write(text);
  screen::PopColour();
  screen::PopWindow();
}

}  // namespace

TypeAheadState& type_ahead() {
  return g_type_ahead;
}
void ResetTypeAhead() {
  g_type_ahead = {};
}

bool TypeAheadRefusing() {
  return !IsTransmitMode() || TypeAheadFree() < kTypeAheadLowWater;
}

uint16_t TypeAheadFree() {
  const TypeAheadState& t = g_type_ahead;
  const uint16_t waiting = Distance(t.TaSendIndex, t.TaWriteIndex);
  // One position, the last sent one, never holds waiting text; the buffer is kept
  // from filling past that, so waiting never exceeds kTypeAheadSize - 2.
  return waiting >= kTypeAheadSize - 2 ? 0 : static_cast<uint16_t>(kTypeAheadSize - 2 - waiting);
}

void PutTypeAhead(char ch) {
  if (!IsTransmitMode()) {
    screen::ErrorBeep();
    return;
  }
  TypeAheadState& t = g_type_ahead;
  char c = Settings().TonoMode == kAscii ? ch : screen::UpCase(ch);
  if (c == 0) return;
  if (c == kBs) {
    TypeAheadBackspace();
    return;
  }
  const uint16_t free = TypeAheadFree();
  if (free < kTypeAheadLowWater) ShowTypeAheadFull();
  // The character may bring a CR LF (line end or wrap) with it; refuse it unless all
  // of that fits, so that waiting text is never overwritten. Room for one end-of-over
  // TAB is kept behind the text, so that a full buffer can still end the over.
  const uint16_t needed =
      c == kTabChar ? kTypeAheadMaxPerChar : kTypeAheadMaxPerChar + kTypeAheadTabRoom;
  if (free < needed) return;

  if (t.TaColumn == kTaLineLength) {
    if (c == ' ') {
      c = kCr;
    } else if (c != kCr) {
      WrapTypeAheadLine();
    }
  }
  t.TaWriteIndex = Next(t.TaWriteIndex);
  At(t.TaWriteIndex) = c;
  if (IsPrintable(c)) {
    pc::rt::Write(c);
    ++t.TaColumn;
  }
  if (c == kCr) {
    t.TaWriteIndex = Next(t.TaWriteIndex);
    At(t.TaWriteIndex) = kLf;
    pc::rt::Write("\r\n");
    t.TaColumn = 0;
    c = kLf;
  }
  if (!Settings().WordMode || IsWordEnd(c)) t.TaCommitIndex = t.TaWriteIndex;
}

void FeedTypeAhead(std::string_view text) {
  for (const char c : text) PutTypeAhead(c);
}

void CommitTypeAhead() {
  g_type_ahead.TaCommitIndex = g_type_ahead.TaWriteIndex;
}

void TypeAheadBackspace() {
  TypeAheadState& t = g_type_ahead;
  if (t.TaWriteIndex == t.TaCommitIndex || t.TaColumn == 0) {
    pc::rt::Sound(kRefuseTone_hz);
    pc::rt::Delay(kRefuseTone_ms);
    pc::rt::NoSound();
    return;
  }
  if (IsPrintable(At(t.TaWriteIndex))) {
    EraseLastEcho();
    --t.TaColumn;
  }
  t.TaWriteIndex = Prev(t.TaWriteIndex);
  if (TypeAheadFree() >= kTypeAheadLowWater) ClearTypeAheadFull();
}

void WrapTypeAheadLine() {
  TypeAheadState& t = g_type_ahead;
  uint16_t from = t.TaWriteIndex;
  uint16_t to = Next(Next(from));
  if (Settings().WordMode && Distance(t.TaCommitIndex, t.TaWriteIndex) < kTaLineLength) {
    // Move the partial word two positions on and erase it from the end of the line.
    while (!IsWordEnd(At(from)) && from != t.TaCommitIndex) {
      At(to) = At(from);
      from = Prev(from);
      to = Prev(to);
      EraseLastEcho();
    }
  } else {
    // One word fills the line: break it here and let it go.
    t.TaCommitIndex = t.TaWriteIndex;
  }
  At(to) = kLf;
  to = Prev(to);
  At(to) = kCr;
  to = Next(to);
  pc::rt::Write("\r\n");
  t.TaColumn = 0;
  t.TaWriteIndex = Next(Next(t.TaWriteIndex));
  while (to != t.TaWriteIndex) {
    to = Next(to);
    pc::rt::Write(At(to));
    ++t.TaColumn;
  }
}

void PumpTransmit() {
  TypeAheadState& t = g_type_ahead;
  LinkState& l = link();
  if (!l.TxEnabled || t.TaSendIndex == t.TaCommitIndex) return;
  if (!ClearToSend()) return;
  t.TaSendIndex = Next(t.TaSendIndex);
  char c = At(t.TaSendIndex);
  if (c == kTabChar) {
    if (l.Receiving) l.TxEnabled = false;  // the end of the over
    if (Settings().TonoMode == kCw) c = ' ';
  }
  SendTonoByte(static_cast<uint8_t>(c));
  if (TypeAheadFree() >= kTypeAheadLowWater) ClearTypeAheadFull();
}

void EmptyTypeAhead() {
  TypeAheadState& t = g_type_ahead;
  t.TaWriteIndex = 1;
  t.TaSendIndex = 1;
  t.TaCommitIndex = 1;
  t.TaColumn = 0;
  ClearTypeAheadFull();
}

void ShowTypeAheadFull() {
  screen::ShortBeep();
  TypeAheadState& t = g_type_ahead;
  if (t.TaFullShown) return;
  t.TaFullShown = true;
  screen::PushCursor(screen::CursorCode::kHidden);
  WriteTopLine(kFullWarningColumn, " TYPE AHEAD BUFFER      ", Cfg().MessageForeground);
  WriteTopLine(kFullWordColumn, "FULL", static_cast<uint8_t>(Cfg().MessageForeground + kBlink));
  screen::PopCursor();
}

void ClearTypeAheadFull() {
  TypeAheadState& t = g_type_ahead;
  if (!t.TaFullShown) return;
  t.TaFullShown = false;
  screen::PushCursor(screen::CursorCode::kHidden);
  char bars[kFullWarningWidth];
  for (char& b : bars) b = kDoubleBar;
  WriteTopLine(kFullWarningColumn, std::string_view(bars, kFullWarningWidth),
               Cfg().MainMenuBackground);
  WriteTopLine(kFrameTitleColumn, " DORV-777 ", Cfg().MessageForeground);
  screen::PopCursor();
}

}  // namespace dorv
