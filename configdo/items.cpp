#include "configdo/items.h"

#include <array>

namespace configdo {
namespace {

// value + 1 while below top, else first.
struct ValueCycle {
  uint8_t first;
  uint8_t top;
};
constexpr std::array<ValueCycle, kItemCount + 1> kCycles = {{
    {0, 0},   // no item 0
    {0, 7},   // OverallBackground
    {0, 7},   // MainMenuBackground
    {0, 7},   // SubMenuBackground
    {0, 15},  // MenuForeground
    {0, 15},  // TxTextForeground
    {0, 15},  // RxTextForeground
    {0, 15},  // MessageForeground
    {1, 4},   // TonoPort: COM1-COM4
    {1, 2},   // PrinterPort: LPT1-LPT2
    {0, 2},   // PrinterEndOfLine: CR, LF, CR + LF
    {0, 70},  // PrinterPageLength: NONE, 50-70
}};
// The page length skips 1-49: the step from NONE lands on 50.
constexpr uint8_t kShortestPage = 50;

constexpr std::array<std::string_view, 16> kColourNames = {
    "Black        ", "Blue         ", "Green        ", "Cyan         ",
    "Red          ", "Magenta      ", "Brown        ", "Light Gray   ",
    "Dark Gray    ", "Light Blue   ", "Light Green  ", "Light Cyan   ",
    "Light Red    ", "Light Magenta", "Yellow       ", "White        ",
};
constexpr std::string_view kNoColourName = "Out of range ";
static_assert(kNoColourName.size() == 13);

}  // namespace

uint8_t NextValue(uint8_t item, uint8_t value) {
  if (item < 1 || item > kItemCount) return value;
  const ValueCycle& cycle = kCycles[item];
  const uint8_t next = value < cycle.top ? static_cast<uint8_t>(value + 1) : cycle.first;
  if (item == kPrinterPageLength && next == 1) return kShortestPage;
  return next;
}

std::string_view ColourName(uint8_t colour) {
  return colour < kColourNames.size() ? kColourNames[colour] : kNoColourName;
}

}  // namespace configdo
