// Framed boxes and the receive window's character output.
#include "pc/rt/console.h"
#include "screen/screen.h"

namespace screen {
namespace {

constexpr char kCornerTopLeft = static_cast<char>(201);      // ╔
constexpr char kCornerTopRight = static_cast<char>(187);     // ╗
constexpr char kCornerBottomLeft = static_cast<char>(200);   // ╚
constexpr char kCornerBottomRight = static_cast<char>(188);  // ╝
constexpr char kBarHorizontal = static_cast<char>(205);      // ═
constexpr char kBarVertical = static_cast<char>(186);        // ║

uint8_t WindowLeft0() {
  return static_cast<uint8_t>(pc::rt::WindMin() & 0xFF);
}
uint8_t WindowTop0() {
  return static_cast<uint8_t>(pc::rt::WindMin() >> 8);
}
uint8_t WindowWidth() {
  return static_cast<uint8_t>((pc::rt::WindMax() & 0xFF) - (pc::rt::WindMin() & 0xFF) + 1);
}

void DrawEdge(uint8_t row, char left, char right, uint8_t width) {
  pc::rt::GotoXY(1, row);
  pc::rt::Write(left);
  pc::rt::Write(RepeatChar(kBarHorizontal, static_cast<uint8_t>(width - 2)));
  pc::rt::Write(right);
}

}  // namespace

void DrawFrame(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  // Narrower or lower than two cells there is no border to draw.
  if (x2 <= x1 || y2 <= y1) return;
  const uint8_t width = static_cast<uint8_t>(x2 - x1 + 1);
  const uint8_t height = static_cast<uint8_t>(y2 - y1 + 1);
  PushCursor(CursorCode::kHidden);
  PushWindow(static_cast<uint8_t>(x1 + WindowLeft0()), static_cast<uint8_t>(y1 + WindowTop0()),
             static_cast<uint8_t>(x2 + WindowLeft0()), static_cast<uint8_t>(y2 + WindowTop0()));
  pc::rt::ClrScr();
  // The bottom edge is drawn one row high and moved down by inserting a line above it:
  // writing the window's bottom-right cell would scroll the window.
  DrawEdge(static_cast<uint8_t>(height - 1), kCornerBottomLeft, kCornerBottomRight, width);
  pc::rt::GotoXY(1, 1);
  pc::rt::InsLine();
  DrawEdge(1, kCornerTopLeft, kCornerTopRight, width);
  for (uint8_t row = 2; row < height; ++row) {
    pc::rt::GotoXY(1, row);
    pc::rt::Write(kBarVertical);
    pc::rt::GotoXY(width, row);
    pc::rt::Write(kBarVertical);
  }
  PopWindow();
  PopCursor();
}

void PutChar(char c) {
  if (c == '\r' || c == '\n') {
    pc::rt::Write(c);
    return;
  }
  const uint8_t x = pc::rt::WhereX();
  const uint8_t y = pc::rt::WhereY();
  const uint16_t cell = static_cast<uint16_t>(pc::rt::TextAttr() << 8 | static_cast<uint8_t>(c));
  WriteCell(static_cast<uint8_t>(WindowLeft0() + x - 1), static_cast<uint8_t>(WindowTop0() + y - 1),
            cell);
  if (x < WindowWidth()) pc::rt::GotoXY(static_cast<uint8_t>(x + 1), y);
}

}  // namespace screen
