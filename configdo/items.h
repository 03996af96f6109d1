// The eleven items CONFIGDO edits: item n is settings byte n of ConfigImage. Each item
// has a fixed cycle of values that the space bar steps through; from a value inside an
// item's range no value outside it can be reached, and a value outside it (read from a
// damaged file) goes back into it at the next step.
#pragma once

#include <cstdint>
#include <string_view>

namespace configdo {

inline constexpr uint8_t kItemCount = 11;
inline constexpr uint8_t kOverallBackground = 1, kMainMenuBackground = 2, kSubMenuBackground = 3,
                         kMenuForeground = 4, kTxTextForeground = 5, kRxTextForeground = 6,
                         kMessageForeground = 7, kTonoPort = 8, kPrinterPort = 9,
                         kPrinterEndOfLine = 10, kPrinterPageLength = 11;
inline constexpr uint8_t kColourItems = kMessageForeground;

// The value after value in item's cycle (item 1-11). Comparisons are unsigned: a value
// at or above the top of its range goes back to the first value.
uint8_t NextValue(uint8_t item, uint8_t value);

// The 13-character name of a colour; a value above 15 has none of its own.
std::string_view ColourName(uint8_t colour);

}  // namespace configdo
