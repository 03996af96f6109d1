// CONFIGDO's screen: the double-line box with its dividers and fixed texts, one line per
// item, and the pointer at the current item. The colour items' labels are drawn in the
// colours they describe, as a preview of DORV777's screen, so drawing one colour item
// redraws the other labels whose preview it changes. Everything else is in the base
// colour, light grey on black.
#pragma once

#include <cstdint>
#include <string_view>

namespace configdo {

// Item n lies on row n + 4.
constexpr uint8_t ItemRow(uint8_t item) {
  return static_cast<uint8_t>(item + 4);
}
inline constexpr uint8_t kReadingColumn = 28, kReadingRow = 9;
inline constexpr uint8_t kSaveColumn = 38, kSaveRow = 19;

// Text at a 1-based column and row, in the colour in force / in foreground on background.
void WriteAt(uint8_t column, uint8_t row, std::string_view text);
void WriteInColourAt(uint8_t column, uint8_t row, std::string_view text, uint8_t foreground,
                     uint8_t background);

void DrawEditorFrame();
// Item 1-11 from its value in ConfigImage, with the labels it also changes.
void DrawItem(uint8_t item);
// The pointer off the old item's row and onto the new one's.
void MovePointer(uint8_t from_item, uint8_t to_item);
void DrawPointer(uint8_t item);

}  // namespace configdo
