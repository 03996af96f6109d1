// The menu bar and pull-down loops.
#include "dorv777/ui/menus.h"

#include "dorv777/control/mode_control.h"
#include "dorv777/station/config_block_data.h"
#include "dorv777/station/directories.h"
#include "dorv777/station/menu_state.h"
#include "dorv777/station/mouse.h"
#include "dorv777/station/program_flags.h"
#include "dorv777/station/utc_clock.h"
#include "dorv777/station/waiting.h"
#include "dorv777/status/status_line.h"
#include "dorv777/ui/date_time_fields.h"
#include "dorv777/ui/entry_fields.h"
#include "dorv777/ui/menu_texts.h"
#include "pc/rt/console.h"
#include "screen/key_codes.h"
#include "screen/screen.h"

namespace dorv {
namespace {

// DrawMenuBar clears only as far as kBarRight, so whatever the status row shows from screen column
// 71 on stays beside the bar. Titles and pull-downs use the wider window up to kRowRight.
constexpr uint8_t kBarLeft = 2, kBarRight = 70, kRowRight = 79;
constexpr uint8_t kPullDownBottom = 24;
constexpr char kMarker = static_cast<char>(16);  // ►
constexpr char kDoubleBar = static_cast<char>(186);

MenuState& Menus() {
  return menu_state();
}
// A reference into MenuItem, so each menu keeps its own marker. It follows MenuIndex: after the
// index changes, the same call means another menu's item.
uint8_t& MarkedItem() {
  return Menus().MenuItem[Menus().MenuIndex];
}

struct TitleColours {
  uint8_t hot, foreground, background;
};

TitleColours NormalTitle() {
  const config::ConfigSettings& c = Cfg();
  return {c.MessageForeground, c.MenuForeground, c.MainMenuBackground};
}

// Selected: on the pull-downs' background; where that is the bar's own (monochrome), in
// reverse. The hot colour equals the background, so no hot letter shows.
TitleColours SelectedTitle() {
  const config::ConfigSettings& c = Cfg();
  if (c.MainMenuBackground == c.SubMenuBackground) {
    return {c.MenuForeground, c.MainMenuBackground, c.MenuForeground};
  }
  return {c.SubMenuBackground, c.MenuForeground, c.SubMenuBackground};
}

// The title is written whole and its hot letter then written over it. The letter's place in the
// text is the difference of the two columns: for " sHift " 18 - 16 = 2, the H. Blocks shown in
// place of sEnd get no hot letter.
void DrawTitle(uint8_t menu, const TitleColours& colours) {
  const MenuTitle& title = kMenuTitles[menu];
  const bool shown = menu != kSendMenu || SendMenuOpen();
  screen::PushCursor(screen::CursorCode::kHidden);
  screen::PushWindow(kBarLeft, kStatusRow, kRowRight, kStatusRow + 1);
  screen::PushColour(colours.foreground, colours.background);
  pc::rt::GotoXY(title.column, 1);
  pc::rt::Write(shown ? title.text : kBlankSendTitle);
  if (shown && colours.hot != colours.background) {
    screen::PushColour(colours.hot, colours.background);
    pc::rt::GotoXY(title.hot_column, 1);
    pc::rt::Write(title.text[title.hot_column - title.column]);
    screen::PopColour();
  }
  screen::PopColour();
  screen::PopWindow();
  screen::PopCursor();
}

// The old title has to be redrawn while MenuIndex still names it; with the index changed first,
// two titles would look selected.
void SelectTitle(uint8_t menu) {
  DrawTitle(Menus().MenuIndex, NormalTitle());
  Menus().MenuIndex = menu;
  DrawTitle(menu, SelectedTitle());
}

// Along the bar without wrapping, over the sEnd title where it has no menu.
void StepTitle(int step) {
  const uint8_t from = Menus().MenuIndex;
  if ((step > 0 && from == kLogMenu) || (step < 0 && from == kModeMenu)) return;
  auto to = static_cast<uint8_t>(from + step);
  // The second step stays inside the tables because sEnd is never at an end of the bar: 3 + 1
  // gives 4, then 5; 5 - 1 gives 4, then 3.
  if (to == kSendMenu && !SendMenuOpen()) to = static_cast<uint8_t>(to + step);
  SelectTitle(to);
  screen::FlushKeyboard();
}

// The menu a letter opens, or kMenuCount.
uint8_t MenuOfLetter(uint8_t code) {
  // Hot letters are stored in upper case, so this works only on codes that were upper-cased when
  // read, as WaitForCode does.
  for (uint8_t m = 0; m < kMenuCount; ++m) {
    if (code == static_cast<uint8_t>(kMenuTitles[m].hot_letter)) return m;
  }
  return kMenuCount;
}

// The next code of a menu loop: a key (letters upper-cased) or the mouse's code.
uint8_t WaitForCode() {
  PumpUntilInput();
  return ReadInputCode(true);
}

// Lives for one RunPullDown, even when the arrows change the menu. ItemCount is taken anew at each
// OpenPullDown and bounds the marker and the digits until the next one.
struct PullDown {
  uint8_t ItemCount = 0;
  bool PullDownDone = false;
};

// Needs the window pushed by OpenPullDown, in which item n stands on row n. The backspace puts the
// cursor back on the marker's own column.
void WriteMarker(char glyph) {
  pc::rt::GotoXY(static_cast<uint8_t>(kPullDownPlaces[Menus().MenuIndex].x1 + 2), MarkedItem());
  pc::rt::Write(glyph);
  pc::rt::Write('\b');
}

// Leaves a window, a colour and a saved region pushed, so each call must be matched by one
// ClosePullDown before the next menu opens.
void OpenPullDown(PullDown& p) {
  const uint8_t menu = Menus().MenuIndex;
  const PullDownPlace& place = kPullDownPlaces[menu];
  screen::PushWindow(kBarLeft, kStatusRow + 1, kRowRight, kPullDownBottom);
  screen::PushColour(Cfg().MenuForeground, Cfg().SubMenuBackground);
  p.ItemCount = ItemCount(menu);
  // A menu drawn with fewer items than before (sEnd outside AMTOR) keeps its marker on
  // its last item.
  if (MarkedItem() > p.ItemCount) MarkedItem() = p.ItemCount;
  // Comes after the upper limit, so a marker of 0 still ends up on row 1, where GotoXY and the
  // item tables expect it.
  if (MarkedItem() < 1) MarkedItem() = 1;
  // Must come before the items are written, since this is the picture ClosePullDown puts back.
  screen::SaveRegion(place.x1, 1, place.x2, p.ItemCount);
  for (uint8_t item = 1; item <= p.ItemCount; ++item) {
    pc::rt::GotoXY(place.x1, item);
    pc::rt::Write(ItemText(menu, item));
  }
  WriteMarker(kMarker);
}

// Undoes OpenPullDown in reverse order, with the pull-down's window still in force while the
// region is restored.
void ClosePullDown() {
  screen::RestoreRegion();
  screen::PopColour();
  screen::PopWindow();
}

// Stops at the first and last item without wrapping. The blank goes out before MarkedItem changes,
// or the old marker would stay on the screen.
void MoveMarker(const PullDown& p, int step) {
  const uint8_t item = MarkedItem();
  if ((step > 0 && item >= p.ItemCount) || (step < 0 && item <= 1)) return;
  WriteMarker(' ');
  MarkedItem() = static_cast<uint8_t>(item + step);
  WriteMarker(kMarker);
}

void SaveFileField(bool& chosen) {
  EnterFilename(SaveFileName(), chosen);
}
void SendFileField(bool& chosen) {
  EnterFilename(SendFileName(), chosen);
}

// The items that ask for a value before they are performed, and their fields; a field
// clears chosen when the user escapes from it.
struct ItemField {
  uint8_t menu;
  uint8_t item;
  void (*ask)(bool& chosen);
};
// Item numbers here are those of the menu texts. An item inserted or moved there needs its row
// changed here, or the wrong item asks for a value.
constexpr ItemField kItemFields[] = {
    {kModeMenu, 6, EnterBitInversion},  {kSpeedMenu, 2, EnterSpeed},
    {kBufferMenu, 2, SaveFileField},    {kSendMenu, 1, SendFileField},
    {kSetUpMenu, 1, EnterSelcalOnCode}, {kSetUpMenu, 2, EnterSelcalOffCode},
    {kSetUpMenu, 3, EnterSelFecCode},   {kSetUpMenu, 4, EnterStationCall},
    {kSetUpMenu, 5, EnterArqCode},      {kSetUpMenu, 6, EnterDateTime},
    {kSetUpMenu, 7, AskSaveSetUp},
};

// An item without a row leaves chosen as it came, which is true from ChooseItem, so it is accepted
// at once.
void AskForItem(uint8_t menu, uint8_t item, bool& chosen) {
  for (const ItemField& f : kItemFields) {
    if (f.menu == menu && f.item == item) {
      f.ask(chosen);
      return;
    }
  }
}

// Acceptance ends both loops, the pull-down's and the bar's. After an escape from the field
// neither flag is set and chosen is false again, so leaving the menus later with Esc makes
// RunMenuBar return false.
void ChooseItem(PullDown& p, bool& chosen) {
  chosen = true;
  AskForItem(Menus().MenuIndex, MarkedItem(), chosen);
  if (chosen) {
    Menus().MenuBarDone = true;
    p.PullDownDone = true;
  }
}

// Serves digits and short-cut keys alike. The marker moves before the item is chosen, because
// ChooseItem reads MarkedItem and the caller of RunMenuBar finds the choice in MenuItem. In a menu
// of 7 items, 9 only beeps.
void PickItemByNumber(PullDown& p, uint8_t n, bool& chosen) {
  if (n < 1 || n > p.ItemCount) {
    screen::ErrorBeep();
    return;
  }
  WriteMarker(' ');
  MarkedItem() = n;
  WriteMarker(kMarker);
  ChooseItem(p, chosen);
}

// Fills the condition of rows that have none, so ShortcutItem can call when() on every row.
bool Always() {
  return true;
}
bool EditorFound() {
  return program_state().EditorFound;
}
bool NoEditor() {
  return !program_state().EditorFound;
}
bool BrowseOff() {
  return !BrowseActive();
}
bool BrowseOn() {
  return BrowseActive();
}

// Short-cut keys inside a pull-down: each picks an item of its own menu, under its
// condition; the first row that fits acts.
struct Shortcut {
  uint8_t code;
  uint8_t menu;
  uint8_t item;
  bool (*when)();
};
// The mIsc items after 5 depend on the editor: Alt-Q and Alt-X pick item 7 when it was found and
// item 6 when not. The paired conditions exclude each other, so at most one row of a pair fits.
constexpr Shortcut kShortcuts[] = {
    {screen::kKeyAltL, kLogMenu, 1, Always},       {screen::kKeyDel, kLogMenu, 2, Always},
    {screen::kKeyAltC, kLogMenu, 4, Always},       {screen::kKeyAltN, kLogMenu, 5, Always},
    {screen::kKeyAltP, kMiscMenu, 1, Always},      {screen::kKeyAltH, kMiscMenu, 2, Always},
    {screen::kKeyAltD, kMiscMenu, 5, Always},      {screen::kKeyAltE, kMiscMenu, 6, EditorFound},
    {screen::kKeyAltQ, kMiscMenu, 7, EditorFound}, {screen::kKeyAltQ, kMiscMenu, 6, NoEditor},
    {screen::kKeyAltX, kMiscMenu, 7, EditorFound}, {screen::kKeyAltX, kMiscMenu, 6, NoEditor},
    {screen::kKeyAltF10, kFuncMenu, 7, Always},    {screen::kKeyPgUp, kBufferMenu, 1, BrowseOff},
    {screen::kKeyEnd, kBufferMenu, 1, BrowseOn},   {screen::kKeyAltF9, kBufferMenu, 4, Always},
};

// The item a short-cut key picks in the open menu; 0 when it picks none here.
uint8_t ShortcutItem(uint8_t code) {
  // A key listed for another menu finds no row here and falls through to the beep, as does Alt-E
  // in mIsc without the editor.
  for (const Shortcut& s : kShortcuts) {
    if (s.code == code && s.menu == Menus().MenuIndex && s.when()) return s.item;
  }
  return 0;
}

// Control keys are handled first, then digits, then title letters, then short-cuts; what none of
// them takes sounds the beep.
void ActInPullDown(PullDown& p, uint8_t code, bool& chosen) {
  const uint8_t menu = Menus().MenuIndex;
  const uint8_t letter_menu = MenuOfLetter(code);
  switch (code) {
    case screen::kKeyNone:
      return;
    case screen::kKeyCtrlK:
    case screen::kKeyAltK:
      KillTransmitter();
      return;
    case screen::kKeyUp:
      MoveMarker(p, -1);
      return;
    case screen::kKeyDown:
      MoveMarker(p, +1);
      return;
    case screen::kKeyRight:
    case screen::kKeyLeft:
      // At either end of the bar StepTitle would not move, so the pull-down is left standing
      // instead of being closed and opened again.
      if (menu == (code == screen::kKeyRight ? kLogMenu : kModeMenu)) return;
      // Closing comes first so that the screen beneath is back before the next menu saves its
      // region; otherwise that region would hold parts of this menu.
      ClosePullDown();
      StepTitle(code == screen::kKeyRight ? +1 : -1);
      OpenPullDown(p);
      return;
    case screen::kKeyEsc:
      // MenuBarDone stays false, so Esc here goes back to the bar and only a second Esc leaves it.
      p.PullDownDone = true;
      return;
    case screen::kKeyEnter:
      ChooseItem(p, chosen);
      return;
    default:
      break;
  }
  if (code >= '1' && code <= '9') {
    PickItemByNumber(p, static_cast<uint8_t>(code - '0'), chosen);
  } else if (letter_menu < kMenuCount && (letter_menu != kSendMenu || SendMenuOpen())) {
    // The open menu's own letter takes this way too and simply draws the menu again.
    ClosePullDown();
    SelectTitle(letter_menu);
    OpenPullDown(p);
  } else if (const uint8_t item = ShortcutItem(code); item != 0) {
    PickItemByNumber(p, item, chosen);
  } else {
    screen::ErrorBeep();
  }
}

// The pull-down closed at the end may be another than the one opened first, since arrows and
// letters switch menus inside the loop; each switch closes one and opens one, so the pushes stay
// balanced.
void RunPullDown(bool& chosen) {
  PullDown p;
  OpenPullDown(p);
  while (!p.PullDownDone) ActInPullDown(p, WaitForCode(), chosen);
  ClosePullDown();
}

// Digits and short-cut keys are not looked up on the bar, so they beep until a pull-down is open.
void ActOnBar(uint8_t code, bool& chosen) {
  const uint8_t letter_menu = MenuOfLetter(code);
  switch (code) {
    case screen::kKeyNone:
    case screen::kKeyUp:
    case screen::kKeyDown:
      return;
    case screen::kKeyCtrlK:
    case screen::kKeyAltK:
      KillTransmitter();
      return;
    case screen::kKeyRight:
      StepTitle(+1);
      return;
    case screen::kKeyLeft:
      StepTitle(-1);
      return;
    case screen::kKeyEsc:
      Menus().MenuBarDone = true;
      return;
    case screen::kKeyEnter:
      RunPullDown(chosen);
      return;
    default:
      break;
  }
  if (letter_menu < kMenuCount && (letter_menu != kSendMenu || SendMenuOpen())) {
    SelectTitle(letter_menu);
    RunPullDown(chosen);
  } else {
    screen::ErrorBeep();
  }
}

}  // namespace

// A number past the last menu draws nothing, which keeps the title table in bounds. MenuIndex is
// left alone.
void DrawMenuTitle(uint8_t menu, bool selected) {
  if (menu < kMenuCount) DrawTitle(menu, selected ? SelectedTitle() : NormalTitle());
}

void DrawMenuBar() {
  screen::PushCursor(screen::CursorCode::kHidden);
  // ClrEol clears to the right edge of this window, which is why the narrower one is used here.
  screen::PushWindow(kBarLeft, kStatusRow, kBarRight, kStatusRow + 1);
  screen::PushColour(Cfg().MenuForeground, Cfg().MainMenuBackground);
  pc::rt::GotoXY(1, 1);
  pc::rt::ClrEol();
  screen::PopWindow();
  for (uint8_t menu = 0; menu < kMenuCount; ++menu) DrawTitle(menu, NormalTitle());
  screen::PushWindow(kBarLeft, kStatusRow, kRowRight, kStatusRow + 1);
  pc::rt::GotoXY(kMenuBarSeparatorColumn, 1);
  pc::rt::Write(kDoubleBar);
  screen::PopWindow();
  screen::PopColour();
  screen::PopCursor();
}

bool RunMenuBar() {
  MenuState& m = Menus();
  // Still true from the previous run, which would end the loop below before it read a key.
  m.MenuBarDone = false;
  bool chosen = false;
  screen::PushCursor(screen::CursorCode::kHidden);
  DrawMenuBar();
  // The menu used last may be sEnd from a transmit mode; outside those it has no title.
  if (m.MenuIndex >= kMenuCount) m.MenuIndex = kModeMenu;
  // Func is the right-hand neighbour of sEnd. Both corrections must precede DrawTitle, which uses
  // the index unchecked.
  if (m.MenuIndex == kSendMenu && !SendMenuOpen()) m.MenuIndex = kFuncMenu;
  DrawTitle(m.MenuIndex, SelectedTitle());
  while (!m.MenuBarDone) ActOnBar(WaitForCode(), chosen);
  // Reached after a choice and after Esc alike, so the bar never stays on the row.
  DrawStatusLine();
  screen::PopCursor();
  return chosen;
}

}  // namespace dorv
