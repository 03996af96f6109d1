// The seven help pages and their key sets.
#include "dorv777/ui/help.h"

#include <span>
#include <string_view>

#include "dorv777/link/tono_commands.h"
#include "dorv777/station/config_block_data.h"
#include "dorv777/station/mouse.h"
#include "dorv777/station/settings.h"
#include "dorv777/station/utc_clock.h"  // kStatusRow
#include "dorv777/station/waiting.h"
#include "pc/rt/console.h"
#include "screen/key_codes.h"
#include "screen/screen.h"

namespace dorv {
namespace {

using namespace screen;  // the key codes

// The box fills the screen below the status row, inside the frame.
constexpr uint8_t kBoxLeft = 2, kBoxRight = 79, kBoxBottom = 25;
// Rows inside the box count from this line: row 1 of the window is the screen row right below the
// status row.
constexpr uint8_t kBoxTop = kStatusRow + 1;
constexpr uint8_t kLineColumn = 8;
// A page line has 64 characters and so covers window columns 8 to 71; the saved region reaches one
// column further. A longer line would overwrite cells that RestoreRegion does not bring back.
constexpr uint8_t kSavedRightColumn = 72;

constexpr std::string_view kRule =
    " -------------------------------------------------------------- ";
constexpr std::string_view kLastLine =
    "           Enter a Command or Press Esc to exit HELP            ";

// The array's length sets the number of rows drawn and saved, so adding a line needs no other
// count changed.
constexpr std::string_view kAutoLines[] = {
    "                                                                ",
    " F9 = Toggle Received Case  |  Ctl-F4_F8 = Load Selected Buffer ",
    kRule,
    kLastLine,
};
constexpr std::string_view kAsciiLines[] = {
    " F1     = His Call DE Your Call | Alt F3 = Initial Call Up      ",
    " Alt-F1 = Send CW ID            | F4-F8  = Play Selected Buffer ",
    " F2     = PTT (Tx/Rx)           | Ctl-F? = Load Selected Buffer ",
    " F3     = Play His Name         | Alt-K  = KILL TRANSMITTER     ",
    kRule,
    kLastLine,
};
constexpr std::string_view kBaudotLines[] = {
    " F1     = His Call DE Your Call | F4-F8  = Play Selected Buffer ",
    " Alt-F1 = Send CW ID            | F9     = Toggle Received Case ",
    " F2     = PTT (Tx/Rx)           | Ctl-F? = Load Selected Buffer ",
    " F3     = Play His Name         | Alt-K  = KILL TRANSMITTER     ",
    " Alt F3 = Initial Call Up       |                               ",
    kRule,
    kLastLine,
};
// Seven rows of keys and the closing line make eight rows, the tallest page; it has no rule above
// its last line.
constexpr std::string_view kAmtorLines[] = {
    " F1     = His Call DE Your Call | F4-F8 = Play Selected Buffer  ",
    " Alt-F1 = ARQ Link Down         | F9    = Toggle Received Case  ",
    " F2     = ISS/IRS Change-Over   | Alt-A = Transmit ARQ (Mode A) ",
    " Alt-F2 = Break the ISS         | Alt-B = Transmit FEC (Mode B) ",
    " F3     = Play His Name         | Alt-S = Transmit SEL-FEC Mode ",
    " Alt-F3 = Initial Call Up       | Alt-W = Return to WAIT        ",
    " Ctl-F? = Load Selected Buffer  | Alt-K = KILL TRANSMITTER      ",
    kLastLine,
};
constexpr std::string_view kAmtorLLines[] = {
    " F9    = Toggle Received Case   | Alt-A = Transmit ARQ (Mode A) ",
    " Alt-S = Transmit SEL-FEC Mode  | Alt-B = Transmit FEC (Mode B) ",
    "                Ctl-F4_F8 = Load Selected Buffer                ",
    kRule,
    kLastLine,
};
constexpr std::string_view kCwLines[] = {
    " F1     = His Call DE Your Call | F4-F8  = Play Selected Buffer ",
    " F2     = PTT (Tx/Rx)           | Ctl-F? = Load Selected Buffer ",
    " F3     = Play His Name         | Alt-K  = KILL TRANSMITTER     ",
    " Alt-F3 = Initial Call Up       |                               ",
    kRule,
    kLastLine,
};

// ShowHelp decides by these key sets alone and never reads the page texts. A key added to a page's
// lines must be added to its set as well, or pressing it only beeps. Each set needs kKeyEsc, since
// Esc leaves the box only as a listed key.
constexpr uint8_t kAutoKeys[] = {kKeyEsc,    kKeyF9,     kKeyCtrlF4, kKeyCtrlF5,
                                 kKeyCtrlF6, kKeyCtrlF7, kKeyCtrlF8};
// Ctrl-K closes this page and is handed to the caller like Alt-K, though the text names only
// Alt-K.
constexpr uint8_t kAsciiKeys[] = {kKeyCtrlK,  kKeyEsc,    kKeyAltK,   kKeyF1,     kKeyF2,
                                  kKeyF3,     kKeyF4,     kKeyF5,     kKeyF6,     kKeyF7,
                                  kKeyF8,     kKeyCtrlF4, kKeyCtrlF5, kKeyCtrlF6, kKeyCtrlF7,
                                  kKeyCtrlF8, kKeyAltF1,  kKeyAltF3};
constexpr uint8_t kBaudotKeys[] = {kKeyCtrlK,  kKeyEsc,    kKeyAltK,   kKeyF1,     kKeyF2,
                                   kKeyF3,     kKeyF4,     kKeyF5,     kKeyF6,     kKeyF7,
                                   kKeyF8,     kKeyF9,     kKeyCtrlF4, kKeyCtrlF5, kKeyCtrlF6,
                                   kKeyCtrlF7, kKeyCtrlF8, kKeyAltF1,  kKeyAltF3};
constexpr uint8_t kAmtorKeys[] = {
    kKeyCtrlK,  kKeyEsc,    kKeyAltW,   kKeyAltA,   kKeyAltS,   kKeyAltK,  kKeyAltB, kKeyF1,
    kKeyF2,     kKeyF3,     kKeyF4,     kKeyF5,     kKeyF6,     kKeyF7,    kKeyF8,   kKeyF9,
    kKeyCtrlF4, kKeyCtrlF5, kKeyCtrlF6, kKeyCtrlF7, kKeyCtrlF8, kKeyAltF1, kKeyAltF3};
constexpr uint8_t kAmtorLKeys[] = {kKeyEsc,    kKeyAltA,   kKeyAltS,   kKeyAltB,   kKeyF9,
                                   kKeyCtrlF4, kKeyCtrlF5, kKeyCtrlF6, kKeyCtrlF7, kKeyCtrlF8};
constexpr uint8_t kCwKeys[] = {kKeyCtrlK,  kKeyEsc,    kKeyAltK,   kKeyF1,     kKeyF2,   kKeyF3,
                               kKeyF4,     kKeyF5,     kKeyF6,     kKeyF7,     kKeyF8,   kKeyCtrlF4,
                               kKeyCtrlF5, kKeyCtrlF6, kKeyCtrlF7, kKeyCtrlF8, kKeyAltF3};

// The spans only refer to the constant arrays above, which live as long as the program, so a page
// can be returned by value. A span over a local array would dangle.
struct HelpPage {
  std::span<const std::string_view> lines;
  std::span<const uint8_t> keys;
  // Rows saved below the last line, in addition to the rows that are written.
  uint8_t extra_saved_rows = 0;
};

// By TonoMode; a mode byte that names no mode gets the AUTO page.
HelpPage PageFor(uint8_t mode) {
  switch (mode) {
    case kAscii:
      return {kAsciiLines, kAsciiKeys};
    case kBaudot:
      return {kBaudotLines, kBaudotKeys};
    case kAmtor:
      return {kAmtorLines, kAmtorKeys};
    case kAmtorL:
      return {kAmtorLLines, kAmtorLKeys};
    case kCw:
      return {kCwLines, kCwKeys};
    default:
      // Four lines and one extra row: rows 1 to 5 are saved, while only rows 1 to 4 are written.
      return {kAutoLines, kAutoKeys, 1};
  }
}

bool Holds(std::span<const uint8_t> keys, uint8_t code) {
  for (const uint8_t k : keys) {
    if (k == code) return true;
  }
  return false;
}

// ShowHelp asks this only for codes the page does not list, to pass over them without a beep.
bool IsArrow(uint8_t code) {
  return code == kKeyUp || code == kKeyDown || code == kKeyLeft || code == kKeyRight;
}

}  // namespace

// The value of code on entry is not used; every read overwrites it, and the last one is what the
// caller gets.
void ShowHelp(uint8_t& code) {
  screen::PushWindow(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom);
  screen::PushColour(Cfg().MenuForeground, Cfg().SubMenuBackground);
  screen::PushCursor(screen::CursorCode::kHidden);

  const HelpPage page = PageFor(Settings().TonoMode);
  const auto rows = static_cast<uint8_t>(page.lines.size());
  // Must come before the first Write, or the saved region would already hold help text. For the
  // Baudot page, seven lines and no extra row save rows 1 to 7.
  screen::SaveRegion(kLineColumn, 1, kSavedRightColumn,
                     static_cast<uint8_t>(rows + page.extra_saved_rows));
  for (uint8_t row = 1; row <= rows; ++row) {
    pc::rt::GotoXY(kLineColumn, row);
    // Window rows count from 1 and the lines from 0, hence row - 1.
    pc::rt::Write(page.lines[row - 1]);
  }

  for (;;) {
    PumpUntilInput();
    code = ReadInputCode(false);
    // A listed key ends the loop before the beep test, so code still holds exactly the key that
    // was pressed.
    if (Holds(page.keys, code)) break;
    // A mouse movement below the thresholds gives no code at all.
    if (code != kKeyNone && !IsArrow(code)) screen::ErrorBeep();
  }
  // Done after the loop because Holds has to see the real Esc code. The caller gets 0 for a plain
  // close and any other listed key unchanged.
  if (code == kKeyEsc) code = 0;

  // The region was saved in window coordinates, so it is restored while the box's window is still
  // the current one. The pops then undo the three pushes in reverse order.
  screen::RestoreRegion();
  screen::PopCursor();
  screen::PopColour();
  screen::PopWindow();
}

}  // namespace dorv
