// The unit's initialisation from the station settings, and Ctrl-T direct commands.
#include "link/tono_init.h"

#include "config/config_block.h"
#include "core/key_codes.h"
#include "core/pumps.h"
#include "core/settings.h"
#include "link/serial_port.h"
#include "link/tono_commands.h"
#include "pc/rt/console.h"
#include "ui/messages.h"
#include "ui/mouse.h"
#include "ui/screen/screen.h"

namespace dorv {
namespace {

TonoInitState g_tono_init;

constexpr uint16_t kSettlePause_ms = 2000;
constexpr uint8_t kAnswerWait_s = 6;
constexpr uint8_t kAmtorCodeLength = 4;
constexpr uint8_t kMaxDirectCommand = 5;

bool IsMouseMovement(uint8_t code) {
  return code == kKeyUp || code == kKeyLeft || code == kKeyRight || code == kKeyDown;
}

// The unit forgets everything when powered off: make sure it starts from scratch.
void AskForRepower() {
  ShowMessage("Re-Power TONO Then Press Any Key");
  uint8_t code = 0;
  do {
    PumpUntilInput();
    code = ReadInputCode(false);
  } while (IsMouseMovement(code));
  HideMessage();
}

void Pause() { pc::rt::Delay(kCommandPause_ms); }

}  // namespace

TonoInitState& tono_init() { return g_tono_init; }
void ResetTonoInit() { g_tono_init = {}; }

void InitialiseTono() {
  if (g_tono_init.TonoInitialisedOnce) AskForRepower();
  g_tono_init.TonoInitialisedOnce = true;

  StationSettings& s = Settings();
  // The unit's answer must not be taken for a call sign.
  const bool auto_call = s.AutoCall;
  s.AutoCall = false;
  ShowMessage("WAIT FOR INITIALIZATION");

  // After power-on the unit is in BAUDOT; a saved mode that names no mode stays there.
  const uint8_t saved_mode = s.TonoMode < kTonoModeCount ? s.TonoMode : uint8_t{kBaudot};
  s.TonoMode = kBaudot;
  SelectMode(saved_mode);

  Pause();
  SendTonoCommand("T", std::string_view(&s.ToneDigit, 1));
  Pause();
  if (!s.StationCall.empty()) {
    SendTonoCommand("JE", s.StationCall.view(), true);
    Pause();
  }
  SendTonoCommand("L0");
  Pause();
  if (!s.SelcalOnCode.empty()) {
    SendTonoCommand("JC", s.SelcalOnCode.view(), true);
    Pause();
  }
  if (!s.SelcalOffCode.empty()) {
    SendTonoCommand("JD", s.SelcalOffCode.view(), true);
    Pause();
  }
  if (s.SelFecCode.size() == kAmtorCodeLength) {
    SendTonoCommand("F", s.SelFecCode.view());
    Pause();
  }
  if (s.ArqCode.size() == kAmtorCodeLength) {
    SendTonoCommand("H", s.ArqCode.view());
    Pause();
  }
  // The unit starts with both switches off.
  if (s.UsOnSpace) {
    SendTonoCommand("K3");
    Pause();
  }
  if (s.AntiNoise) {
    SendTonoCommand("K6");
    Pause();
  }
  pc::rt::Delay(kSettlePause_ms);
  SendTonoByte(kCan);
  Pause();
  SendTonoCommand("K1");
  Pause();
  SendTonoCommand("?");

  TimedWait(kAnswerWait_s);
  HideMessage();
  Settings().AutoCall = auto_call;
  if (!WarnIfStationCallNotSet()) WarnIfArqCodeNotSet();
}

void EnterTonoCommand() {
  screen::PushWindow(1, 24, 80, 25);
  screen::PushColour(Cfg().MenuForeground, Cfg().SubMenuBackground);
  pc::rt::GotoXY(23, 2);
  pc::rt::Write(" Enter Tono Command: [Esc]+      ");
  pc::rt::GotoXY(50, 2);
  pc::rt::PString<kMaxDirectCommand> typed;
  bool chosen = true;
  EditLine(typed, kMaxDirectCommand, chosen);
  // The prompt sat on the screen frame's bottom edge.
  RedrawBottomEdge();
  screen::PopColour();
  screen::PopWindow();
  if (chosen) SendTonoCommand(typed.view());
}

}  // namespace dorv
