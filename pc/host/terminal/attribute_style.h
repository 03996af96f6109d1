// How one PC attribute byte looks on the user's terminal: the 16 colours (an 8-colour
// terminal shows bright foregrounds as bold, a 256-colour one the nearest entries of the
// PC's own palette, a true-colour one the palette itself) and
// blink; on a monochrome display (MDA) or a terminal without colours the MDA attribute
// meanings (underline, intense, reverse, invisible). Also the cursor's visibility by its
// shape, and the "look" of a blank cell, whose foreground does not show.
#pragma once

#include <cstdint>

namespace pc::host {

enum class ColourMode : uint8_t { kNone, k8, k16, k256, kDirect };
// The mode for a terminal with this many colours, and whether it takes direct (24-bit)
// colours. Colour pairs do not count: the colours are set with setaf and setab alone.
ColourMode ColourModeFor(int colours, bool direct);

// In the direct mode a style's colour is kDirectColour + the PC colour (0-15); the
// terminal is given PcColourRgb of it.
inline constexpr int kDirectColour = 0x10000;
// The PC's palette as 0xRRGGBB: 00h/AAh levels, 55h added for the intense colours, brown
// as AA5500h.
uint32_t PcColourRgb(int pc_colour);

// A colour that does not show (the foreground of a blank cell).
inline constexpr int kAnyColour = -2;

// How one attribute byte looks on the terminal. Colours are terminal colour numbers,
// -1 for the terminal's default.
struct CellStyle {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool blink = false;
  bool underline = false;
  bool reverse = false;
  bool invisible = false;
  bool operator==(const CellStyle&) const = default;
};
CellStyle StyleOf(uint8_t attribute, ColourMode mode, bool monochrome);

// How a blank cell in a style looks: without underline or reverse only its background
// shows (the foreground becomes kAnyColour, bold and blink drop); reversed, only its
// foreground (the background becomes kAnyColour).
CellStyle BlankLook(const CellStyle& style);
// Two explicit colours without bold or blink look the same swapped and reversed: the
// shorter of the two forms may be written (a status row is often its frame's pair
// reversed, one attribute away from it).
bool HasReversedForm(const CellStyle& style);
CellStyle ReversedForm(const CellStyle& style);
// Whether text drawn in `current` looks as `look` asks, where kAnyColour in the look
// accepts any colour (and, for a blank, any boldness and blink).
bool Satisfies(const CellStyle& current, const CellStyle& look);
// Whether a glyph written in `current` looks as `look` asks. Beyond Satisfies (which
// also stands for what erasing fills with), a blank written in a reversed pair shows
// the pair's foreground as its background: a space in text kept reversed fills a
// blank of that colour.
bool WritesAs(const CellStyle& current, const CellStyle& look);

// curs_set's visibility for a cursor: 0 hidden, 1 normal (a thin underline), 2 very
// visible (half or full block).
int CursorVisibility(uint16_t shape, bool visible, bool monochrome);

}  // namespace pc::host
