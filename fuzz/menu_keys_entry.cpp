// Keys and mouse events into the menu bar, its pull-downs and their entry fields, as
// the program runs them (RunMenuBar on the virtual PC; the item chosen is not
// performed). The first input byte is the options: bits 0-2 the mode (7 as 0), 08h the
// external editor found, 10h browse mode on with a block marked, 20h the monochrome
// colours (both menu backgrounds alike). Then one event a byte: 01h-7Fh that
// character's key, 81h-FFh the extended key of scan code b - 80h (80h, which would be
// the Ctrl-Break word 0000h that no terminal key gives, is skipped), 00h m a mouse event:
// the buttons m & 3 held and, with m & 4, motion by the two signed bytes that follow.
// When the input is used up the user presses Esc until the menus close.
// Besides the sanitizers' checks:
// - 60 Esc keys after the input always close the menus;
// - every text the fields edit holds at most its room, and what they stored passes
//   their checks (speed form, AMTOR codes, bit pattern, zone offset);
// - the menu state stays in range, and sEnd is never the selection outside the
//   transmit modes;
// - once closed, the screen is as it was (the clock's cells aside) and every stack of
//   the screen services is back at its depth.
#include <array>
#include <cstddef>
#include <cstdint>

#include "dorv777/link/tono_commands.h"
#include "dorv777/main_screen.h"
#include "dorv777/station/config_block_data.h"
#include "dorv777/station/directories.h"
#include "dorv777/station/menu_state.h"
#include "dorv777/station/mouse.h"
#include "dorv777/station/program_flags.h"
#include "dorv777/station/settings.h"
#include "dorv777/station/waiting.h"
#include "dorv777/ui/entry_fields.h"
#include "dorv777/ui/menu_texts.h"
#include "dorv777/ui/menus.h"
#include "fuzz/entries.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_pc.h"
#include "pc/boot/pc.h"
#include "pc/rt/console.h"
#include "screen/screen.h"

namespace fuzz {
namespace {

constexpr int kEscapesToClose = 60;
constexpr uint16_t kEscKey = 0x011B;
constexpr int kClockRow0 = 15, kClockFirst0 = 70, kClockLast0 = 78;

struct Feed {
  const uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t next = 0;
  int escapes = 0;
};
Feed feed;

uint8_t NextByte() {
  return feed.next < feed.size ? feed.data[feed.next++] : 0;
}

// One event of the input into the keyboard or the mouse; false once it is used up.
bool FeedEvent() {
  if (feed.next >= feed.size) return false;
  const uint8_t b = NextByte();
  pc::Devices& d = pc::devices();
  if (b == 0) {
    const uint8_t m = NextByte();
    d.mouse.SetButtons(m & 3);
    if ((m & 4) != 0) {
      const auto dx = static_cast<int8_t>(NextByte());
      const auto dy = static_cast<int8_t>(NextByte());
      d.mouse.Move(dx, dy);
    }
  } else if (b < 0x80) {
    d.keyboard.Push(b);
  } else if (b > 0x80) {
    d.keyboard.Push(static_cast<uint16_t>((b - 0x80) << 8));
  }
  return true;
}

// The user at the keyboard: whenever a loop waits, the next event; then Esc.
void WaitForUser() {
  for (;;) {
    if (pc::rt::KeyPressed() || dorv::MouseActivity()) return;
    if (FeedEvent()) continue;
    Check(++feed.escapes <= kEscapesToClose, "the menus do not close on Esc");
    pc::devices().keyboard.Push(kEscKey);
  }
}

void NoWait(uint8_t) {}

template <std::size_t N>
void CheckRoom(const pc::rt::PString<N>& s, const char* what) {
  Check(s.length <= N, what);
}

void CheckFieldValues() {
  const dorv::StationSettings& s = dorv::Settings();
  const dorv::LinkState& l = dorv::link();
  CheckRoom(s.StationCall, "the station call past its room");
  CheckRoom(s.SelcalOnCode, "the SELCAL on code past its room");
  CheckRoom(s.SelcalOffCode, "the SELCAL off code past its room");
  CheckRoom(l.SpeedText, "the speed past its room");
  CheckRoom(dorv::SaveFileName(), "the save file name past its room");
  CheckRoom(dorv::SendFileName(), "the send file name past its room");
  Check(l.SpeedText.empty() || dorv::SpeedFormOk(l.SpeedText.view()), "a speed of a bad form");
  Check(dorv::IsAmtorCode(s.SelFecCode.view()), "a SEL-FEC code that is no code");
  Check(dorv::IsAmtorCode(s.ArqCode.view()), "an ARQ code that is no code");
  Check(dorv::BitPatternOk(l.BitInvertPattern.view()), "a bit pattern of bad form");
  Check(s.UtcOffset >= dorv::kMinUtcOffset && s.UtcOffset <= dorv::kMaxUtcOffset,
        "a UTC offset out of range");
  for (const char c : s.StationCall.view()) Check(!(c >= 'a' && c <= 'z'), "a lower-case call");
}

void CheckMenuState() {
  const dorv::MenuState& m = dorv::menu_state();
  Check(m.MenuBarDone, "the menus still open");
  Check(m.MenuIndex < dorv::kMenuCount, "MenuIndex out of range");
  for (const uint8_t item : m.MenuItem) Check(item >= 1 && item <= 7, "MenuItem out of range");
  Check(m.MenuIndex != dorv::kSendMenu || dorv::SendMenuOpen(), "sEnd selected without a title");
}

struct Stacks {
  uint8_t cursor, colour, window, rows, regions;
  bool operator==(const Stacks&) const = default;
};
Stacks StackDepths() {
  const screen::ScreenState& s = screen::screen_state();
  return {s.CursorIndex, s.ColourIndex, s.WindowIndex, s.RowSaveIndex, s.RegionSaveIndex};
}

std::array<uint16_t, screen::kScreenCells> ScreenCells() {
  std::array<uint16_t, screen::kScreenCells> cells{};
  for (int row0 = 0; row0 < screen::kScreenRows; ++row0) {
    for (int col0 = 0; col0 < screen::kScreenColumns; ++col0) {
      const bool clock = row0 == kClockRow0 && col0 >= kClockFirst0 && col0 <= kClockLast0;
      cells[row0 * screen::kScreenColumns + col0] =
          clock ? 0 : screen::ReadCell(static_cast<uint8_t>(col0), static_cast<uint8_t>(row0));
    }
  }
  return cells;
}

// The colours stand for the program file's: put back whatever an input changed.
struct ColourGuard {
  config::ConfigSettings saved = dorv::Cfg();
  ~ColourGuard() { dorv::Cfg() = saved; }
};

}  // namespace

void RunMenuKeys(const uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const ColourGuard colours;
  BootFuzzPc(nullptr, true);
  pc::rt::console().check_break = false;  // as the program starts: Ctrl-Break is a key
  const uint8_t options = data[0];
  dorv::InitMouse();
  const uint8_t mode = options & 7;
  dorv::Settings().TonoMode = mode == 7 ? 0 : mode;
  dorv::program_state().EditorFound = (options & 0x08) != 0;
  dorv::program_state().BrowseActive = (options & 0x10) != 0;
  dorv::program_state().BlockMarked = (options & 0x10) != 0;
  if ((options & 0x20) != 0) dorv::Cfg().SubMenuBackground = dorv::Cfg().MainMenuBackground;
  dorv::InstallWaitingHook({.PumpUntilInput = WaitForUser, .TimedWait = NoWait});
  feed = {data + 1, size - 1, 0, 0};

  dorv::DrawMainScreen();
  const auto before = ScreenCells();
  const Stacks depths = StackDepths();
  dorv::RunMenuBar();
  CheckMenuState();
  CheckFieldValues();
  Check(StackDepths() == depths, "a screen stack left deeper or shallower");
  Check(ScreenCells() == before, "the screen not as it was");
}

}  // namespace fuzz
