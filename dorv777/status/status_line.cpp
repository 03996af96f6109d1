// The status line and its fields on the status row.
#include "dorv777/status/status_line.h"

#include <string_view>

#include "dorv777/link/tono_commands.h"
#include "dorv777/station/config_block_data.h"
#include "dorv777/station/contact.h"
#include "dorv777/station/log_entry.h"
#include "dorv777/station/menu_state.h"
#include "dorv777/station/printer_switch.h"
#include "dorv777/station/settings.h"
#include "dorv777/station/utc_clock.h"
#include "pc/rt/console.h"
#include "screen/screen.h"

namespace dorv {
namespace {

constexpr char kArrow = static_cast<char>(26);       // →
constexpr char kDoubleBar = static_cast<char>(186);  // ║
constexpr char kSingleBar = static_cast<char>(179);  // │
constexpr uint8_t kFieldTextLength = 12;             // call and name fields

// Window columns of the status line (screen column = window column + 1).
constexpr uint8_t kTypeAheadColumn = 2;
constexpr uint8_t kModeColumn = 12;
constexpr uint8_t kLogColumn = 22;
constexpr uint8_t kPrinterColumn = 28;
constexpr uint8_t kHisCallColumn = 34;
constexpr uint8_t kHisNameColumn = 52;

struct Separator {
  uint8_t column;
  char glyph;
};
// The contact fields take 3 + 12 = 15 columns, so the call fills 34-48 and the name 52-66, clear
// of the bars at 50 and 68.
constexpr Separator kSeparators[] = {{10, kDoubleBar}, {20, kDoubleBar}, {26, kSingleBar},
                                     {32, kDoubleBar}, {50, kSingleBar}, {68, kDoubleBar}};

// The status line is drawn in a two-row window so that writing up to its last column
// never scrolls it.
constexpr uint8_t kLineLeft = 2, kLineRight = 70, kRowRight = 79;

// Must be paired with CloseStatusWindow, which pops the three saved states in reverse order. With
// right = 70 the window is 69 columns wide and stops just before the clock.
void OpenStatusWindow(uint8_t right) {
  screen::PushCursor(screen::CursorCode::kHidden);
  screen::PushWindow(kLineLeft, kStatusRow, right, kStatusRow + 1);
  screen::PushColour(Cfg().MenuForeground, Cfg().MainMenuBackground);
}

void CloseStatusWindow() {
  screen::PopColour();
  screen::PopWindow();
  screen::PopCursor();
}

// The old text is overwritten, not cleared, so the texts of one field need the same length or
// their own padding.
void DrawField(uint8_t column, std::string_view text) {
  OpenStatusWindow(kLineRight);
  pc::rt::GotoXY(column, 1);
  pc::rt::Write(text);
  CloseStatusWindow();
}

// "F1→" or "F3→", then the text padded with blanks to the field's 12 characters.
void DrawContactField(uint8_t column, char key_digit, std::string_view text) {
  pc::rt::PString<3 + kFieldTextLength> field;
  field.Append('F');
  field.Append(key_digit);
  field.Append(kArrow);
  // A text longer than 12 characters is cut, and a shorter one is padded so that it wipes the rest
  // of a longer one before it.
  for (std::size_t i = 0; i < kFieldTextLength; ++i) field.Append(i < text.size() ? text[i] : ' ');
  DrawField(column, field.view());
}

}  // namespace

void InitStatusRow() {
  OpenStatusWindow(kRowRight);
  pc::rt::ClrEol();
  CloseStatusWindow();
  // The clear above also wiped the clock's columns, so the clock is forced here even when the time
  // equals the one stored.
  ShowClock(true);
  menu_state().MenuIndex = 0;
  menu_state().MenuItem.fill(1);
  DrawStatusLine();
}

// The clear removes bars and fields together, so all of them are drawn again; the clock lies
// outside this window and stays.
void DrawStatusLine() {
  OpenStatusWindow(kLineRight);
  pc::rt::ClrEol();
  for (const Separator& s : kSeparators) {
    pc::rt::GotoXY(s.column, 1);
    pc::rt::Write(s.glyph);
  }
  CloseStatusWindow();
  ShowTypeAheadField();
  ShowModeField();
  ShowLogField();
  ShowPrinterField();
  ShowHisCallField();
  ShowHisNameField();
}

// Both texts are 7 characters long, so either covers the other. "\x1A" is the arrow, code 26, and
// stands as a literal of its own so that a following letter cannot join the hex escape.
void ShowTypeAheadField() {
  // "TB→Hold" while receiving, "TB→Xfer" while transmitting.
  DrawField(kTypeAheadColumn, link().Receiving ? "TB"
                                                 "\x1A"
                                                 "Hold"
                                               : "TB"
                                                 "\x1A"
                                                 "Xfer");
  link().StatusDirty = false;
}

void ShowModeField() {
  const uint8_t mode = Settings().TonoMode;
  // A mode number beyond the name table draws nothing and leaves the field as it was.
  if (mode < kTonoModeCount) DrawField(kModeColumn, kTonoModeNames[mode]);
}

void ShowLogField() {
  DrawField(kLogColumn, LogEntryOpen() ? "Log" : "---");
}

void ShowPrinterField() {
  DrawField(kPrinterColumn, PrinterOn() ? "Ptr" : "---");
}

void ShowHisCallField() {
  const pc::rt::PString<12>& call = contact().HisCall;
  if (!call.empty()) {
    DrawContactField(kHisCallColumn, '1', call.view());
  } else {
    // The placeholder marked (a) shows that AutoCall is on; it fills exactly 12 characters.
    DrawContactField(kHisCallColumn, '1', Settings().AutoCall ? "His Call(a) " : "His Call");
  }
}

void ShowHisNameField() {
  const pc::rt::PString<12>& name = contact().HisName;
  DrawContactField(kHisNameColumn, '3', name.empty() ? std::string_view("His Name") : name.view());
}

}  // namespace dorv
