// The item texts of the pull-down menus, chosen by the state they describe.
#include "dorv777/ui/menu_texts.h"

#include "dorv777/link/tono_commands.h"
#include "dorv777/station/log_entry.h"
#include "dorv777/station/printer_switch.h"
#include "dorv777/station/program_flags.h"
#include "dorv777/station/settings.h"

namespace dorv {
namespace {

// The size of every item list, and also the count ItemCount gives for menus without a case of
// their own, such as Mode and Log.
constexpr uint8_t kMaxItems = 7;
using Items = std::array<std::string_view, kMaxItems>;

constexpr Items kModeItems = {" 1 Auto    ", " 2 ASCII   ", " 3 Baudot  ", " 4 Amtor   ",
                              " 5 Amtor-L ", " 6 Bit Inv ", " 7 CW      "};
// The five entries not given are empty views. ItemCount returns 2 for this menu, so ItemText does
// not reach them.
constexpr Items kSpeedItems = {" 1 Auto ", " 2 Set  "};
constexpr Items kShiftItemsLow = {" 1 Invert Rx  ", " 2 Invert Tx  ", " 3 170 Hz Low ",
                                  " 4 425 Hz Low ", " 5 850 Hz Low ", " 6 High Tones "};
constexpr Items kShiftItemsHigh = {" 1 Invert Rx  ", " 2 Invert Tx  ", " 3 170 Hz Hi  ",
                                   " 4 425 Hz Hi  ", " 5 850 Hz Hi  ", " 6 Low Tones  "};
// Numbers from 4 on mean different things in the two send lists: item 4 is Auto CQ in AMTOR and Q
// B Fox otherwise. Code acting on an item number has to consider the mode too.
constexpr Items kSendItemsAmtor = {" 1 Disk File  ", " 2 CQ         ", " 3 CQ DX      ",
                                   " 4 Auto CQ    ", " 5 Auto CQ DX ", " 6 Q B Fox    ",
                                   " 7 RYRYRY     "};
constexpr Items kSendItemsOther = {" 1 Disk File  ", " 2 CQ         ", " 3 CQ DX      ",
                                   " 4 Q B Fox    ", " 5 RYRYRY     "};
constexpr Items kSetUpItems = {" 1 SELCAL On Code  ", " 2 SELCAL Off Code ", " 3 SEL-FEC Code    ",
                               " 4 Station Call    ", " 5 ARQ Code        ", " 6 Set Date & Time ",
                               " 7 Save Set Up     "};

// One text or the other by a condition.
constexpr std::string_view Pick(bool condition, std::string_view if_true,
                                std::string_view otherwise) {
  // Because the parameters are views, a caller can pass {} for an empty text, as MiscItem does for
  // its item 7.
  return condition ? if_true : otherwise;
}

bool LowTones() {
  const char digit = Settings().ToneDigit;
  // Any character outside '1' to '3' counts as high tones, so ItemText then shows the Hi list,
  // whose sixth item offers Low Tones.
  return digit >= '1' && digit <= '3';
}

std::string_view BufferItem(uint8_t item) {
  const ProgramState& p = program_state();
  switch (item) {
    case 1:
      // The switching items name the change they offer, not the present state: with browsing
      // active the text reads "Off".
      return Pick(p.BrowseActive, " 1 Set Browse Off (End)  ", " 1 Set Browse On (PgUp)  ");
    case 2:
      // Both flags are needed; a block still marked after browsing has ended gives the buffer
      // text.
      return Pick(p.BrowseActive && p.BlockMarked, " 2 Save Block to Disk    ",
                  " 2 Save Buffer to Disk   ");
    case 3:
      return " 3 Clear Rx Buf          ";
    case 4:
      return " 4 Clear Tx Buf (Alt-F9) ";
    default:
      return {};
  }
}

std::string_view FuncItem(uint8_t item) {
  const StationSettings& s = Settings();
  switch (item) {
    case 1:
      return " 1 SELCAL On/Off        ";
    case 2:
      return " 2 Diddle On/Off        ";
    case 3:
      // This state comes from link(), while the other switches of this menu are read from the
      // settings.
      return Pick(link().WruOn, " 3 Set Who aRe yoU Off  ", " 3 Set Who aRe yoU On   ");
    case 4:
      return Pick(s.AntiNoise, " 4 Set Anti-Noise Off   ", " 4 Set Anti-Noise On    ");
    case 5:
      return Pick(s.UsOnSpace, " 5 Set US On Space Off  ", " 5 Set US On Space On   ");
    case 6:
      return Pick(s.WordMode, " 6 Set Character Mode   ", " 6 Set Word Mode        ");
    case 7:
      return " 7 Amtor Dly (Alt-F10)  ";
    default:
      return {};
  }
}

std::string_view MiscItem(uint8_t item) {
  const ProgramState& p = program_state();
  switch (item) {
    case 1:
      return Pick(PrinterOn(), " 1 Set Ptr Off (Alt-P) ", " 1 Set Ptr On (Alt-P)  ");
    case 2:
      return " 2 Help (Alt-H)        ";
    case 3:
      return " 3 Re-Initialize Tono  ";
    case 4:
      return " 4 Reset Directories   ";
    case 5:
      return " 5 DOS Shell (Alt-D)   ";
    case 6:
      // Quit moves up when there is no editor: it is item 7 with one and item 6 without. ItemCount
      // tests the same flag, and the two must agree, or the menu would show an empty line or lose
      // Quit.
      return Pick(p.EditorFound, " 6 Load Editor (Alt-E) ", " 6 Quit DORV (Alt-Q)   ");
    case 7:
      return Pick(p.EditorFound, " 7 Quit DORV (Alt-Q)   ", {});
    default:
      return {};
  }
}

std::string_view LogItem(uint8_t item) {
  switch (item) {
    case 1:
      return Pick(LogEntryOpen(), " 1 Shut (Alt-L) ", " 1 Open (Alt-L) ");
    case 2:
      return " 2 Clear (Del)  ";
    case 3:
      return " 3 Display      ";
    case 4:
      return " 4 Call (Alt-C) ";
    case 5:
      return " 5 Name (Alt-N) ";
    case 6:
      return Pick(Settings().AutoCall, " 6 Manual Call  ", " 6 Auto Call    ");
    case 7:
      return " 7 Print Log    ";
    default:
      return {};
  }
}

std::string_view FromList(const Items& items, uint8_t item) {
  // Items count from 1. The range test keeps item 0 and items above 7 from indexing outside the
  // array and gives an empty text instead.
  return item >= 1 && item <= kMaxItems ? items[item - 1] : std::string_view{};
}

}  // namespace

bool SendMenuOpen() {
  return IsTransmitMode();
}

uint8_t ItemCount(uint8_t menu) {
  switch (menu) {
    case kSpeedMenu:
      return 2;
    case kShiftMenu:
      return 6;
    case kBufferMenu:
      return 4;
    case kSendMenu:
      // The counts match the filled entries of the two send lists, seven and five; a change to
      // either list has to be repeated here.
      return Settings().TonoMode == kAmtor ? 7 : 5;
    case kMiscMenu:
      return program_state().EditorFound ? 7 : 6;
    default:
      // A menu number that names no menu also gets seven here, but ItemText returns an empty text
      // for each of its items.
      return kMaxItems;
  }
}

std::string_view ItemText(uint8_t menu, uint8_t item) {
  // The count depends on the present state, so the same item can have a text at one time and none
  // at another: send item 6 is Q B Fox in AMTOR and empty in other modes.
  if (item < 1 || item > ItemCount(menu)) return {};
  switch (menu) {
    case kModeMenu:
      return FromList(kModeItems, item);
    case kSpeedMenu:
      return FromList(kSpeedItems, item);
    case kShiftMenu:
      return FromList(LowTones() ? kShiftItemsLow : kShiftItemsHigh, item);
    case kBufferMenu:
      return BufferItem(item);
    case kSendMenu:
      return FromList(Settings().TonoMode == kAmtor ? kSendItemsAmtor : kSendItemsOther, item);
    case kFuncMenu:
      return FuncItem(item);
    case kSetUpMenu:
      return FromList(kSetUpItems, item);
    case kMiscMenu:
      return MiscItem(item);
    case kLogMenu:
      return LogItem(item);
    default:
      return {};
  }
}

}  // namespace dorv
