/*
 * Draws the editor's box, its item lines and its pointer on a 1-based text grid. DrawItem sends
 * items 1-7 to DrawColourItem and handles 8-11 itself, reading ConfigImage afresh on each call, so
 * a value must be stored before its item is drawn. Text is overwritten in place and never cleared
 * first, which is why labels and values are padded with spaces. Previews go through
 * WriteInColourAt, which puts the former colour back, and everything else relies on the base
 * colour being in force.
 */
#include "configdo/editor_screen.h"

#include <cstdio>

#include "configdo/config_file.h"
#include "configdo/items.h"
#include "pc/rt/console.h"
#include "screen/screen.h"

namespace configdo {
namespace {

constexpr uint8_t kBoxLeft = 21, kBoxRight = 60, kBoxTop = 1, kBoxBottom = 23;
constexpr uint8_t kRunLength = kBoxRight - kBoxLeft - 1;  // 38
constexpr uint8_t kTitleDividerRow = 3, kFirstTextDividerRow = 16, kLastTextDividerRow = 21;
constexpr uint8_t kLabelColumn = 24, kValueColumn = 46, kPointerColumn = 22;
// The label starts at column 24, so its M is at 24 and its F, five characters on, at 29.
constexpr uint8_t kMenuForegroundM = 24, kMenuForegroundF = 29;  // "Menu Foreground"

constexpr char kDoubleTopLeft = static_cast<char>(201), kDoubleTopRight = static_cast<char>(187),
               kDoubleBottomLeft = static_cast<char>(200),
               kDoubleBottomRight = static_cast<char>(188),
               kDoubleHorizontal = static_cast<char>(205), kDoubleVertical = static_cast<char>(186),
               kDoubleTeeRight = static_cast<char>(204), kDoubleTeeLeft = static_cast<char>(185),
               kSingleTeeRight = static_cast<char>(199), kSingleTeeLeft = static_cast<char>(182),
               kSingleHorizontal = static_cast<char>(196), kPointer = static_cast<char>(16);

constexpr uint8_t kBlack = 0, kBlue = 1, kWhite = 15;

// Indexed by item number, hence the empty entry 0. Each label is padded to 20 characters, columns
// 24-43, so all previews show a bar of the same width that ends before the value column.
constexpr std::string_view kColourLabels[kColourItems + 1] = {
    "",
    "Overall Background  ",
    "Main Menu Background",
    "Sub-Menu Background ",
    "Menu Foreground     ",
    "Tx Text Foreground  ",
    "Rx Text Foreground  ",
    "Message Foreground  ",
};

// Items count from 1 and bytes from 0: item 11 reads byte 10. Item 0 must not get here, as it
// would index before the array.
uint8_t Value(uint8_t item) {
  return ConfigImage()[item - 1];
}

// Corner at column 21, a run over columns 22-59, corner at column 60. A run of another length
// would put the right end off the box's side.
void BoxRow(uint8_t row, char left, char run, char right) {
  pc::rt::GotoXY(kBoxLeft, row);
  pc::rt::Write(left);
  pc::rt::Write(screen::RepeatChar(run, kRunLength).view());
  pc::rt::Write(right);
}

void DrawLabel(uint8_t item, uint8_t foreground, uint8_t background) {
  WriteInColourAt(kLabelColumn, ItemRow(item), kColourLabels[item], foreground, background);
}

// The menu hot-key letters of "Menu Foreground", as DORV777 shows them.
void DrawMenuHotKeys() {
  const uint8_t row = ItemRow(kMenuForeground);
  const uint8_t hot = Value(kMessageForeground), bg = Value(kMainMenuBackground);
  WriteInColourAt(kMenuForegroundM, row, "M", hot, bg);
  WriteInColourAt(kMenuForegroundF, row, "F", hot, bg);
}

void DrawMenuForegroundLabel() {
  // The label goes first and the hot-key letters over it; in the other order the label would wipe
  // out their colour.
  DrawLabel(kMenuForeground, Value(kMenuForeground), Value(kMainMenuBackground));
  DrawMenuHotKeys();
}

void DrawTextLabel(uint8_t item) {
  DrawLabel(item, Value(item), Value(kOverallBackground));
}

// Redraws each label whose preview depends on the changed item, then writes the item's colour
// name. A new dependency between colours needs a line in the case of each item it involves.
void DrawColourItem(uint8_t item) {
  const uint8_t overall = Value(kOverallBackground), main_menu = Value(kMainMenuBackground),
                sub_menu = Value(kSubMenuBackground), menu_fg = Value(kMenuForeground);
  switch (item) {
    case kOverallBackground:
      // This item has no foreground of its own, so one is chosen for contrast: white on black or
      // blue, black on the others. Value 1 gives white on blue, value 3 black on cyan.
      DrawLabel(item, overall == kBlack || overall == kBlue ? kWhite : kBlack, overall);
      DrawTextLabel(kTxTextForeground);
      DrawTextLabel(kRxTextForeground);
      DrawTextLabel(kMessageForeground);
      break;
    case kMainMenuBackground:
      DrawLabel(item, menu_fg, main_menu);
      DrawMenuForegroundLabel();
      break;
    case kSubMenuBackground:
      DrawLabel(item, menu_fg, sub_menu);
      break;
    case kMenuForeground:
      DrawMenuForegroundLabel();
      DrawLabel(kMainMenuBackground, menu_fg, main_menu);
      DrawLabel(kSubMenuBackground, menu_fg, sub_menu);
      break;
    case kMessageForeground:
      DrawTextLabel(item);
      // The hot-key letters on the "Menu Foreground" line are drawn in the message colour, so they
      // change with it.
      DrawMenuHotKeys();
      break;
    default:  // Tx and Rx text
      DrawTextLabel(item);
      break;
  }
  // Written in the base colour. The names are all 13 characters long, so "Red" leaves nothing
  // behind of a longer name.
  WriteAt(kValueColumn, ItemRow(item), ColourName(Value(item)));
}

// The three texts have equal length, so the spaces after CR or LF erase an old "+ LF". A value
// that is neither EolCr nor EolLf shows as CR + LF.
std::string_view EndOfLineText(uint8_t value) {
  if (value == config::EolCr) return "Printer End of Line   CR     ";
  if (value == config::EolLf) return "Printer End of Line   LF     ";
  return "Printer End of Line   CR + LF";
}

void DrawPageLength() {
  const uint8_t row = ItemRow(kPrinterPageLength);
  // The trailing spaces run over the value column and erase the old value: after the step from
  // NONE to 50, no "NE" stays behind the digits.
  WriteAt(kLabelColumn, row, "Printer Page Length       ");
  const uint8_t lines = Value(kPrinterPageLength);
  if (lines == 0) {
    WriteAt(kValueColumn, row, "NONE");
    return;
  }
  // Room for the longest byte value, 255, and the terminator.
  char digits[4];
  std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(lines));
  WriteAt(kValueColumn, row, digits);
}

}  // namespace

void WriteAt(uint8_t column, uint8_t row, std::string_view text) {
  pc::rt::GotoXY(column, row);
  pc::rt::Write(text);
}

void WriteInColourAt(uint8_t column, uint8_t row, std::string_view text, uint8_t foreground,
                     uint8_t background) {
  // Push and pop must stay paired, or later WriteAt calls would draw in the preview's colours.
  screen::PushColour(foreground, background);
  WriteAt(column, row, text);
  screen::PopColour();
}

void DrawEditorFrame() {
  BoxRow(kBoxTop, kDoubleTopLeft, kDoubleHorizontal, kDoubleTopRight);
  // The sides are drawn on rows 2-22 without gaps; the divider rows drawn afterwards replace the
  // plain sides on rows 3, 16 and 21 with tees.
  for (uint8_t row = kBoxTop + 1; row < kBoxBottom; ++row) {
    WriteAt(kBoxLeft, row, std::string_view(&kDoubleVertical, 1));
    WriteAt(kBoxRight, row, std::string_view(&kDoubleVertical, 1));
  }
  BoxRow(kTitleDividerRow, kDoubleTeeRight, kDoubleHorizontal, kDoubleTeeLeft);
  BoxRow(kFirstTextDividerRow, kSingleTeeRight, kSingleHorizontal, kSingleTeeLeft);
  BoxRow(kLastTextDividerRow, kSingleTeeRight, kSingleHorizontal, kSingleTeeLeft);
  BoxRow(kBoxBottom, kDoubleBottomLeft, kDoubleHorizontal, kDoubleBottomRight);

  WriteAt(29, 2, "DORV-777  CONFIGURATION");
  WriteAt(55, 4, config::kProgramVersion);
  WriteAt(26, 17, "Select Item With Up/Down Arrows");
  WriteAt(28, 18, "Change Item With  Space Bar");
  WriteAt(27, 19, "Press S To Save Configuration");
  WriteAt(33, 20, "Press Esc To Exit");
  WriteAt(23, 22, "Alt-B = B/W");
  WriteAt(46, 22, "Alt-C = Color");
}

void DrawItem(uint8_t item) {
  if (item < 1 || item > kItemCount) return;
  // Colour items leave here, so the switch below sees only items 8-11.
  if (item <= kColourItems) return DrawColourItem(item);
  const uint8_t row = ItemRow(item);
  const uint8_t value = Value(item);
  switch (item) {
    case kTonoPort: {
      constexpr std::string_view kLabel = "TONO Port             COM";
      WriteAt(kLabelColumn, row, kLabel);
      // The digit goes straight into its cell: from a damaged file 48 + value may be a
      // control character, which the console's write would act on instead of showing.
      const auto digit = static_cast<uint8_t>('0' + value);
      // WriteCell counts from 0, unlike WriteAt. The 25-character label fills columns 24-48, so
      // the digit belongs at column 49, which is 24 - 1 + 25 = 48 counted from 0.
      const auto column0 = static_cast<uint8_t>(kLabelColumn - 1 + kLabel.size());
      // A cell holds the attribute in its high byte and the character in its low byte: COM2 in
      // light grey on black is 0x0732.
      screen::WriteCell(column0, static_cast<uint8_t>(row - 1),
                        static_cast<uint16_t>(pc::rt::TextAttr() << 8 | digit));
      break;
    }
    case kPrinterPort:
      // Every value other than 1 shows as LPT2.
      WriteAt(kLabelColumn, row,
              value == 1 ? "Printer Port          LPT1" : "Printer Port          LPT2");
      break;
    case kPrinterEndOfLine:
      WriteAt(kLabelColumn, row, EndOfLineText(value));
      break;
    case kPrinterPageLength:
      DrawPageLength();
      break;
    default:
      break;
  }
}

void DrawPointer(uint8_t item) {
  WriteAt(kPointerColumn, ItemRow(item), std::string_view(&kPointer, 1));
}

// Blanking comes before drawing, so the pointer stays visible even when both items are the same.
void MovePointer(uint8_t from_item, uint8_t to_item) {
  WriteAt(kPointerColumn, ItemRow(from_item), " ");
  DrawPointer(to_item);
}

}  // namespace configdo
