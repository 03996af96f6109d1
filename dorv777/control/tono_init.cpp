// The unit's initialisation from the station settings.
#include "dorv777/control/tono_init.h"

#include "dorv777/control/mode_control.h"
#include "dorv777/link/serial_port.h"
#include "dorv777/link/tono_commands.h"
#include "dorv777/station/config_block_data.h"
#include "dorv777/station/message_line.h"
#include "dorv777/station/mouse.h"
#include "dorv777/station/settings.h"
#include "dorv777/station/waiting.h"
#include "pc/rt/console.h"
#include "screen/key_codes.h"
#include "screen/screen.h"

namespace dorv {
namespace {

TonoInitState g_tono_init;
void (*g_repower)() = nullptr;

constexpr uint16_t kSettlePause_ms = 2000;
constexpr uint8_t kAnswerWait_s = 6;
constexpr uint8_t kAmtorCodeLength = 4;

bool IsMouseMovement(uint8_t code) {
  return code == screen::kKeyUp || code == screen::kKeyLeft || code == screen::kKeyRight ||
         code == screen::kKeyDown;
}

// The unit forgets everything when powered off: make sure it starts from scratch.
void AskForRepower() {
  ShowMessage("Re-Power TONO Then Press Any Key");
  uint8_t code = 0;
  do {
    PumpUntilInput();
    code = ReadInputCode(false);
  } while (IsMouseMovement(code));
  if (g_repower != nullptr) g_repower();
  HideMessage();
}

void Pause() {
  pc::rt::Delay(kCommandPause_ms);
}

}  // namespace

TonoInitState& tono_init() {
  return g_tono_init;
}
void ResetTonoInit() {
  g_tono_init = {};
}

void InstallRepowerHook(void (*repower)()) {
  g_repower = repower;
}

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

}  // namespace dorv
