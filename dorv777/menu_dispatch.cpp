// The menu table: one row for every item of the nine pull-down menus, with the action
// that performs it. An action may turn the code into a short-cut key's, which the main
// loop then hands to DispatchCommand in the same pass. Rows whose operation comes with a
// module not yet in the program have a nullptr action: the item is reachable and sounds
// the error beep, as its key does, until that module fills the row in.
#include <string_view>

#include "dorv777/canned/auto_cq.h"
#include "dorv777/canned/canned_texts.h"
#include "dorv777/canned/disk_file_send.h"
#include "dorv777/control/mode_control.h"
#include "dorv777/control/tono_init.h"
#include "dorv777/dispatch.h"
#include "dorv777/link/tono_commands.h"
#include "dorv777/log/log_print.h"
#include "dorv777/log/log_viewer.h"
#include "dorv777/station/directories.h"
#include "dorv777/station/menu_state.h"
#include "dorv777/station/program_flags.h"
#include "dorv777/station/settings.h"
#include "dorv777/traffic/browse.h"
#include "dorv777/traffic/receive_window.h"
#include "dorv777/ui/entry_fields.h"
#include "dorv777/ui/help.h"
#include "dorv777/ui/menu_texts.h"
#include "dorv777/ui/save_received_text.h"
#include "pc/rt/console.h"
#include "screen/key_codes.h"
#include "screen/screen.h"

namespace dorv {
namespace {

constexpr uint16_t kCodeToCallPause_ms = 150;

// Mode menu: the item number is the mode's plus one.
void SelectModeOfItem(uint8_t&) {
  SelectMode(static_cast<uint8_t>(menu_state().MenuItem[kModeMenu] - 1));
}

void SetAutoSpeed(uint8_t&) {
  SendTonoCommand("SA");
}
void SetSpeed(uint8_t&) {
  SendTonoCommand("S", link().SpeedText.view());
}

void InvertRx(uint8_t&) {
  SendTonoCommand("O1");
}
void InvertTx(uint8_t&) {
  SendTonoCommand("O2");
}

// Tone digits 1-3 are the low tone pairs of the three shifts, 4-6 the high ones.
bool LowTones() {
  return Settings().ToneDigit >= '1' && Settings().ToneDigit <= '3';
}
void SendToneDigit() {
  const char digit = Settings().ToneDigit;
  SendTonoCommand("T", std::string_view(&digit, 1));
}
// Shift items 3-5: the shift of the item, keeping the tones low or high.
void SelectShift(uint8_t&) {
  const auto shift = static_cast<char>(menu_state().MenuItem[kShiftMenu] - 3);
  Settings().ToneDigit = static_cast<char>((LowTones() ? '1' : '4') + shift);
  SendToneDigit();
}
void SwapTones(uint8_t&) {
  Settings().ToneDigit = static_cast<char>(Settings().ToneDigit + (LowTones() ? 3 : -3));
  SendToneDigit();
}

void ClearRx(uint8_t&) {
  ClearRxBuffer();
}

void QuickBrownFox(uint8_t&) {
  SendQuickBrownFox();
}
void RyTest(uint8_t&) {
  SendRyTest();
}

void Selcal(uint8_t&) {
  ToggleSelcal();
}
// Diddle: BAUDOT's idle characters between words, toggled by the unit.
void Diddle(uint8_t&) {
  if (Settings().TonoMode == kBaudot) SendTonoCommand("/");
}
void Wru(uint8_t&) {
  ToggleWru();
}
void AntiNoise(uint8_t&) {
  ToggleAntiNoise();
}
void UsOnSpace(uint8_t&) {
  ToggleUsOnSpace();
}
void WordMode(uint8_t&) {
  Settings().WordMode = !Settings().WordMode;
}

void SendSelcalOnCode(uint8_t&) {
  SendTonoCommand("JC", Settings().SelcalOnCode.view(), true);
}
void SendSelcalOffCode(uint8_t&) {
  SendTonoCommand("JD", Settings().SelcalOffCode.view(), true);
}
void SendSelFecCode(uint8_t&) {
  SendTonoCommand("F", Settings().SelFecCode.view());
}
void SendArqCode(uint8_t&) {
  SendTonoCommand("H", Settings().ArqCode.view());
}
void SendArqCodeAndCall(uint8_t& code) {
  SendArqCode(code);
  pc::rt::Delay(kCodeToCallPause_ms);
  SendTonoCommand("JE", Settings().StationCall.view(), true);
}
void DateAndTimeSet(uint8_t&) {
  // The fields have set the clock and the zone already.
}
void SaveSetUp(uint8_t&) {
  if (entry_fields().SaveSetUpConfirmed) SaveSetup();
}

void BrowseOnOrOff(uint8_t&) {
  BrowseKey(BrowseActive() ? screen::kKeyEnd : screen::kKeyPgUp);
}
void SaveBufferOrBlock(uint8_t&) {
  SaveReceivedText();
}

void Reinitialise(uint8_t&) {
  InitialiseTono();
}
void ResetDirs(uint8_t&) {
  ResetDirectories();
}
void EditorOrQuit(uint8_t& code) {
  code = program_state().EditorFound ? screen::kKeyAltE : screen::kKeyAltQ;
}

void AutoCall(uint8_t&) {
  ToggleAutoCall();
}
void DisplayLog(uint8_t&) {
  ViewLog();
}
void PrintTheLog(uint8_t&) {
  PrintLog();
}

// Actions that run an operation of their own, with no code to change.
template <void (*kOperation)()>
void Runs(uint8_t&) {
  kOperation();
}

// Actions that only turn the code into a short-cut key's.
template <uint8_t kCode>
void Becomes(uint8_t& code) {
  code = kCode;
}

struct MenuChoice {
  uint8_t menu;
  uint8_t item;
  void (*action)(uint8_t& code);
  // In AMTOR (sEnd items 4-7) the row with amtor_only set acts; elsewhere the other.
  enum class Modes : uint8_t { kAny, kAmtor, kNotAmtor } modes = Modes::kAny;
};
using M = MenuChoice::Modes;

constexpr MenuChoice kMenuChoices[] = {
    {kModeMenu, 1, SelectModeOfItem},
    {kModeMenu, 2, SelectModeOfItem},
    {kModeMenu, 3, SelectModeOfItem},
    {kModeMenu, 4, SelectModeOfItem},
    {kModeMenu, 5, SelectModeOfItem},
    {kModeMenu, 6, SelectModeOfItem},  // after the bit inversion pattern
    {kModeMenu, 7, SelectModeOfItem},
    {kSpeedMenu, 1, SetAutoSpeed},
    {kSpeedMenu, 2, SetSpeed},  // after the speed
    {kShiftMenu, 1, InvertRx},
    {kShiftMenu, 2, InvertTx},
    {kShiftMenu, 3, SelectShift},
    {kShiftMenu, 4, SelectShift},
    {kShiftMenu, 5, SelectShift},
    {kShiftMenu, 6, SwapTones},
    {kBufferMenu, 1, BrowseOnOrOff},
    {kBufferMenu, 2, SaveBufferOrBlock},  // after the file name
    {kBufferMenu, 3, ClearRx},
    {kBufferMenu, 4, Becomes<screen::kKeyAltF9>},
    {kSendMenu, 1, Runs<SendDiskFile>},  // after the file name
    {kSendMenu, 2, Runs<SendPlainCq>},
    {kSendMenu, 3, Runs<SendDxCq>},
    {kSendMenu, 4, Runs<AutoPlainCq>, M::kAmtor},
    {kSendMenu, 4, QuickBrownFox, M::kNotAmtor},
    {kSendMenu, 5, Runs<AutoDxCq>, M::kAmtor},
    {kSendMenu, 5, RyTest, M::kNotAmtor},
    {kSendMenu, 6, QuickBrownFox},
    {kSendMenu, 7, RyTest},
    {kFuncMenu, 1, Selcal},
    {kFuncMenu, 2, Diddle},
    {kFuncMenu, 3, Wru},
    {kFuncMenu, 4, AntiNoise},
    {kFuncMenu, 5, UsOnSpace},
    {kFuncMenu, 6, WordMode},
    {kFuncMenu, 7, Becomes<screen::kKeyAltF10>},
    {kSetUpMenu, 1, SendSelcalOnCode},
    {kSetUpMenu, 2, SendSelcalOffCode},
    {kSetUpMenu, 3, SendSelFecCode},
    {kSetUpMenu, 4, SendArqCode},  // after the call and its ARQ code
    {kSetUpMenu, 5, SendArqCodeAndCall},
    {kSetUpMenu, 6, DateAndTimeSet},
    {kSetUpMenu, 7, SaveSetUp},
    {kMiscMenu, 1, Becomes<screen::kKeyAltP>},
    {kMiscMenu, 2, ShowHelp},  // may replace the code by the key chosen there
    {kMiscMenu, 3, Reinitialise},
    {kMiscMenu, 4, ResetDirs},
    {kMiscMenu, 5, Becomes<screen::kKeyAltD>},
    {kMiscMenu, 6, EditorOrQuit},
    {kMiscMenu, 7, Becomes<screen::kKeyAltQ>},
    {kLogMenu, 1, Becomes<screen::kKeyAltL>},
    {kLogMenu, 2, Becomes<screen::kKeyDel>},
    {kLogMenu, 3, DisplayLog},
    {kLogMenu, 4, Becomes<screen::kKeyAltC>},
    {kLogMenu, 5, Becomes<screen::kKeyAltN>},
    {kLogMenu, 6, AutoCall},
    {kLogMenu, 7, PrintTheLog},
};

bool ModesHold(M modes) {
  const bool amtor = Settings().TonoMode == kAmtor;
  return modes == M::kAny || (modes == M::kAmtor) == amtor;
}

}  // namespace

void DispatchMenuChoice(uint8_t& code) {
  const uint8_t menu = menu_state().MenuIndex;
  if (menu >= kMenuCount) return;
  const uint8_t item = menu_state().MenuItem[menu];
  for (const MenuChoice& c : kMenuChoices) {
    if (c.menu != menu || c.item != item || !ModesHold(c.modes)) continue;
    if (c.action == nullptr) {
      screen::ErrorBeep();
    } else {
      c.action(code);
    }
    return;
  }
}

}  // namespace dorv
