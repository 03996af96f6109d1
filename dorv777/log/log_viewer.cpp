/*
 * Runs the log viewer as a loop: wait for input, turn a key or mouse button into one code, act on
 * it, until a code leaves. The paging and search commands set the current page in the shared log
 * state, load it and then draw it. The bottom screen row is kept under a save and restore pair:
 * one saved copy is outstanding whenever the loop waits, each redraw restores it and saves it
 * again, and leaving restores it for good. Windows, colours and the cursor are pushed and popped
 * in matching order.
 */
#include "dorv777/log/log_viewer.h"

#include <string_view>

#include "dorv777/control/mode_control.h"
#include "dorv777/log/log_pages.h"
#include "dorv777/log/press_any_key.h"
#include "dorv777/station/config_block_data.h"
#include "dorv777/station/contact.h"
#include "dorv777/station/message_line.h"
#include "dorv777/station/mouse.h"
#include "dorv777/station/program_flags.h"
#include "dorv777/station/text.h"
#include "dorv777/station/utc_clock.h"
#include "dorv777/station/waiting.h"
#include "dorv777/ui/prompts.h"
#include "pc/rt/console.h"
#include "screen/key_codes.h"
#include "screen/screen.h"

namespace dorv {
namespace {

constexpr uint8_t kViewLeft = 2, kViewTop = 2, kViewRight = 79, kViewBottom = 24;
constexpr uint8_t kViewWidth = kViewRight - kViewLeft + 1;
// 23 rows, one more than the 22 lines of a page, so the last row stays free and nothing scrolls.
constexpr uint8_t kViewHeight = kViewBottom - kViewTop + 1;
constexpr uint8_t kHighlightAttr = 0x70;  // black on light grey
constexpr char kLineFeed = 10, kCarriageReturn = 13;

constexpr std::string_view kCannotOpen = "ERROR: Unable to open file DORV.LOG";
constexpr std::string_view kReading = "READING LOG FILE";
constexpr std::string_view kTooBig = "<<< LOG FILE TOO BIG >>>";

void WriteAt(uint8_t column, uint8_t row, std::string_view text) {
  pc::rt::GotoXY(column, row);
  pc::rt::Write(text);
}

// The title and key hints on the bottom line, which is saved first.
void DrawBottomLine() {
  const LogPagesState& log = log_pages();
  PushBottomWindow();
  // This copy is the one RestoreBottomLine takes back, so the two must be called in turn.
  screen::SaveRow(kRowInWindow);
  screen::PushColour(Cfg().MessageForeground, Cfg().OverallBackground);
  pc::rt::PString<20> title(" Page ");
  AppendText(title, TwoDigits(log.LogPage).view());
  AppendText(title, " of Log ");
  // Centred on column 39: a title of 16 characters starts at column 31.
  WriteAt(static_cast<uint8_t>(39 - title.size() / 2), kRowInWindow, title.view());
  // The paging hints appear only when there is a page to go to in that direction.
  if (log.LogPage != log.LogLastPage) WriteAt(4, kRowInWindow, " PgDn ");
  if (log.LogPage != 1) WriteAt(11, kRowInWindow, " PgUp ");
  WriteAt(65, kRowInWindow, " Alt-F ");
  WriteAt(73, kRowInWindow, " End ");
  screen::PopColour();
  screen::PopWindow();
}

void RestoreBottomLine() {
  PushBottomWindow();
  screen::RestoreRow();
  screen::PopWindow();
}

// The page's bytes as the cells show them: 22 lines at most, each cut at the window's
// edge (no wrapping, no scrolling), every byte but CR and LF as its glyph; the found
// text highlighted.
void ShowLogPage() {
  LogPagesState& log = log_pages();
  pc::rt::ClrScr();
  // Takes back the copy saved by ViewLog or by the previous DrawBottomLine, so that the call at
  // the end saves the original row and not an old title.
  RestoreBottomLine();
  const uint8_t normal = pc::rt::TextAttr();
  // The search text must still be set when a match is drawn, since its length is the length of the
  // highlight.
  const std::size_t found_length = log.LogSearchText.size();
  uint8_t row = 1, column = 1;
  for (uint16_t i = 0; i < log.LogPageBytes; ++i) {
    const char c = log.LogPageBuffer[i];
    if (c == kLineFeed) {
      // The 22nd line feed ends the page; bytes of the next page that were loaded with it are not
      // drawn.
      if (row == kLogPageLines) break;
      ++row;
      column = 1;
      continue;
    }
    if (c == kCarriageReturn) continue;
    // Bytes beyond column 78 are skipped one by one up to the line feed; i still counts them, so
    // the highlight stays on the right bytes.
    if (column > kViewWidth) continue;
    // LogHighlight counts from 1 because 0 means none. With a highlight of 101 and 5 characters
    // found, positions 101 to 105 are lit.
    const uint16_t position = i + 1;
    const bool lit = log.LogHighlight != 0 && position >= log.LogHighlight &&
                     position < log.LogHighlight + found_length;
    pc::rt::TextAttr() = lit ? kHighlightAttr : normal;
    pc::rt::GotoXY(column, row);
    screen::PutChar(c);
    ++column;
  }
  pc::rt::TextAttr() = normal;
  // The highlight lasts for one drawing only; the next page shown starts without it.
  log.LogHighlight = 0;
  DrawBottomLine();
}

void GoToPage(uint8_t page) {
  LogPagesState& log = log_pages();
  // Paging forgets the search text, so the next Find prompt starts empty.
  log.LogSearchText.Clear();
  log.LogPage = page;
  if (LoadLogPage()) ShowLogPage();
}

void NextLogPage() {
  const LogPagesState& log = log_pages();
  if (log.LogPage == log.LogLastPage) {
    screen::ErrorBeep();
    // At page 255 the index may have stopped before the end of the file, so the user is told why
    // there is no further page.
    if (log.LogPage == kMaxLogPages) {
      ShowMessage(kTooBig);
      TimedWait(1);
      HideMessage();
    }
    return;
  }
  GoToPage(static_cast<uint8_t>(log.LogPage + 1));
}

void PrevLogPage() {
  const LogPagesState& log = log_pages();
  if (log.LogPage == 1) return screen::ErrorBeep();
  GoToPage(static_cast<uint8_t>(log.LogPage - 1));
}

void FirstLogPage() {
  if (log_pages().LogPage == 1) return screen::ErrorBeep();
  GoToPage(1);
}

void LastLogPage() {
  const LogPagesState& log = log_pages();
  if (log.LogPage == log.LogLastPage) return screen::ErrorBeep();
  GoToPage(log.LogLastPage);
}

void FindInLog() {
  LogPagesState& log = log_pages();
  log.LogHighlight = 0;
  // A copy is edited, so leaving the prompt without choosing keeps the earlier search text.
  pc::rt::PString<kLogSearchLength> text = log.LogSearchText;
  bool chosen = false;
  PushBottomWindow();
  screen::SaveRow(kRowInWindow);
  screen::PushColour(Cfg().MenuForeground, Cfg().SubMenuBackground);
  WriteAt(30, kRowInWindow, " Find:              ");
  pc::rt::GotoXY(37, kRowInWindow);
  EditLine(text, kLogSearchLength, chosen);
  screen::PopColour();
  // The row is restored while the bottom window is still the current one, as it was when saved;
  // this brings the page title back.
  screen::RestoreRow();
  screen::PopWindow();
  if (!chosen || text.empty()) return;
  log.LogSearchText = text;

  pc::rt::PString<40> searching("Searching for ");
  AppendText(searching, text.view());
  ShowMessage(searching.view());
  uint32_t offset = 0;
  const bool found = FindLastInLog(text.view(), offset);
  HideMessage();
  if (!found) {
    LoadLogPage();  // the search read through the page buffer
    pc::rt::PString<40> missing("Can't find ");
    AppendText(missing, text.view());
    ShowMessage(missing.view());
    screen::ErrorBeep();
    TimedWait(2);
    HideMessage();
    return;
  }
  // The page has to be set before loading, and its start is needed to turn the file offset into a
  // position in the buffer.
  log.LogPage = LogPageHolding(offset);
  if (LoadLogPage()) {
    // A match at offset 5100 in a page that starts at 5000 gives 101.
    log.LogHighlight = static_cast<uint16_t>(offset - log.LogPageStarts[log.LogPage] + 1);
    ShowLogPage();
  }
  // Cleared only after drawing, which needs its length. After a failed search the text is kept
  // instead and offered again at the next prompt.
  log.LogSearchText.Clear();
}

// The code of the next key or mouse event, with the mouse's buttons turned into the
// viewer's paging keys (a click never stands for Enter or Esc here). The keyboard is
// tested once only: a second test with nothing between would let the machine idle.
uint8_t ReadViewerCode() {
  if (pc::rt::KeyPressed()) return screen::ReadKeyCode();
  switch (MouseKey()) {
    case screen::kMouseLeft:
      return screen::kKeyPgDn;
    case screen::kMouseRight:
      return screen::kKeyPgUp;
    case screen::kMouseBoth:
      return screen::kKeyEnd;
    default:
      // An arrow code is used because ActOnKey ignores it, where an unknown code would beep.
      return screen::kKeyUp;  // movement does nothing
  }
}

// Acts on one code; false when it leaves the viewer.
bool ActOnKey(uint8_t code) {
  switch (code) {
    case screen::kKeyPgDn:
      NextLogPage();
      break;
    case screen::kKeyPgUp:
      PrevLogPage();
      break;
    case screen::kKeyCtrlPgDn:
      LastLogPage();
      break;
    case screen::kKeyCtrlPgUp:
      FirstLogPage();
      break;
    case screen::kKeyAltF:
      FindInLog();
      break;
    case screen::kKeyEnd:
    case screen::kKeyEsc:
      return false;
    // Stops the transmitter and stays in the viewer.
    case screen::kKeyCtrlK:
    case screen::kKeyAltK:
      KillTransmitter();
      break;
    case screen::kKeyUp:
    case screen::kKeyDown:
    case screen::kKeyLeft:
    case screen::kKeyRight:
      break;
    default:
      screen::ErrorBeep();
      break;
  }
  return true;
}

void ShowCannotOpen() {
  screen::ErrorBeep();
  WriteAt(22, 10, kCannotOpen);
  // No page has been drawn at this point, so this takes back the copy that ViewLog saved.
  RestoreBottomLine();
  PressAnyKeyToExit();
}

}  // namespace

void ViewLog() {
  LogViewerActive() = true;
  ResetLogPages();
  // Must follow the reset, which clears the search text. His call thus becomes the first text
  // offered by Find.
  log_pages().LogSearchText = contact().HisCall.view();

  PushBottomWindow();
  // The first saved copy of the bottom row; both ways out below restore it once.
  screen::SaveRow(kRowInWindow);
  screen::PopWindow();
  screen::PushCursor(screen::CursorCode::kHidden);
  screen::PushWindow(kViewLeft, kViewTop, kViewRight, kViewBottom);
  // Saved in the coordinates of the window just pushed, so it must be restored before that window
  // is popped.
  screen::SaveRegion(1, 1, kViewWidth, kViewHeight);
  screen::PushColour(Cfg().TxTextForeground, Cfg().OverallBackground);
  pc::rt::ClrScr();

  if (!OpenLogForReading()) {
    // Clears the result of the failed open, which is still pending.
    pc::rt::IOResult();
    ShowCannotOpen();
  } else {
    WriteAt(32, 10, kReading);
    // Makes the last page current but leaves other bytes in the buffer, so the page is loaded
    // next.
    IndexLog();
    if (LoadLogPage()) ShowLogPage();
    bool open = true;
    while (open) {
      PumpUntilInput();
      open = ActOnKey(ReadViewerCode());
    }
    // Takes back the one copy still outstanding, whichever pages were shown.
    RestoreBottomLine();
    CloseLog();
  }

  LogViewerActive() = false;
  screen::PopColour();
  screen::RestoreRegion();
  screen::PopWindow();
  screen::PopCursor();
}

}  // namespace dorv
