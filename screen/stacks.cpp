// The cursor, colour and window stacks. Each holds ten entries above nothing: a push
// onto a full stack is ignored, and a pop never takes away the base entry.
#include "pc/rt/console.h"
#include "screen/screen.h"

namespace screen {
namespace {

struct ShapePair {
  uint16_t colour;
  uint16_t mono;
};
// Colour adapters have 8 scan lines per character, the MDA 14. A start line with bit 5
// set hides the cursor on a colour adapter; the MDA hides it when start is below end.
constexpr ShapePair kCursorShapes[] = {
    {0x0007, 0x000D},  // block
    {0x0607, 0x0C0D},  // normal (underline)
    {0x2000, 0x0E00},  // hidden
    {0x0407, 0x080D},  // half block
};
constexpr uint8_t kCursorCodeCount = 4;

constexpr uint8_t kFull = kStackDepth + 1;
constexpr uint8_t kBaseAbove = 2;  // index when only the base entry is held

void ApplyColour(const ColourEntry& entry) {
  pc::rt::TextBackground(entry.Background);
  pc::rt::TextColor(entry.Foreground);
}

}  // namespace

uint16_t CursorShapeFor(CursorCode code) {
  const ShapePair& pair = kCursorShapes[static_cast<uint8_t>(code) % kCursorCodeCount];
  return screen_state().IsColour ? pair.colour : pair.mono;
}

void PushCursor(uint8_t code) {
  ScreenState& s = screen_state();
  if (s.CursorIndex >= kFull || code >= kCursorCodeCount) return;
  const uint16_t shape = CursorShapeFor(static_cast<CursorCode>(code));
  s.CursorStack[s.CursorIndex] = shape;
  SetCursorShape(shape);
  ++s.CursorIndex;
}

void PopCursor() {
  ScreenState& s = screen_state();
  if (s.CursorIndex > kBaseAbove) --s.CursorIndex;
  SetCursorShape(s.CursorStack[s.CursorIndex - 1]);
}

void PushColour(uint8_t foreground, uint8_t background) {
  ScreenState& s = screen_state();
  if (s.ColourIndex >= kFull) return;
  s.ColourStack[s.ColourIndex] = {background, foreground};
  ++s.ColourIndex;
  ApplyColour(s.ColourStack[s.ColourIndex - 1]);
}

void PopColour() {
  ScreenState& s = screen_state();
  if (s.ColourIndex > kBaseAbove) --s.ColourIndex;
  ApplyColour(s.ColourStack[s.ColourIndex - 1]);
}

void PushWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  ScreenState& s = screen_state();
  if (s.WindowIndex > 1) {
    WindowEntry& in_force = s.WindowStack[s.WindowIndex - 1];
    in_force.CursorX = pc::rt::WhereX();
    in_force.CursorY = pc::rt::WhereY();
  }
  if (s.WindowIndex >= kFull) return;
  s.WindowStack[s.WindowIndex] = {x1, y1, x2, y2, 1, 1};
  ++s.WindowIndex;
  pc::rt::Window(x1, y1, x2, y2);
  pc::rt::GotoXY(1, 1);
}

void PopWindow() {
  ScreenState& s = screen_state();
  if (s.WindowIndex > kBaseAbove) --s.WindowIndex;
  const WindowEntry& entry = s.WindowStack[s.WindowIndex - 1];
  pc::rt::Window(entry.X1, entry.Y1, entry.X2, entry.Y2);
  pc::rt::GotoXY(entry.CursorX, entry.CursorY);
}

}  // namespace screen
