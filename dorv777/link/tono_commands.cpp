// The unit's command vocabulary and the link state.
#include "dorv777/link/tono_commands.h"

#include "dorv777/link/serial_port.h"
#include "dorv777/station/settings.h"
#include "pc/rt/console.h"

namespace dorv {
namespace {

LinkState g_link;

uint8_t Mode() {
  return Settings().TonoMode;
}

// The test transmissions go out only while the station is sending.
bool SendingInTransmitMode() {
  return !g_link.Receiving && IsTransmitMode();
}

}  // namespace

LinkState& link() {
  return g_link;
}
void ResetTonoCommands() {
  g_link = {};
}

void SendTonoCommand(std::string_view letters, std::string_view parameter, bool closing_esc) {
  pc::rt::PString<kMaxTonoString> command;
  command.Append(static_cast<char>(kEsc));
  for (const char c : letters) command.Append(c);
  for (const char c : parameter) command.Append(c);
  if (closing_esc) command.Append(static_cast<char>(kEsc));
  SendTonoString(command.view());
}

bool IsTypingMode(uint8_t mode) {
  return mode == kAscii || mode == kBaudot || mode == kAmtor || mode == kCw;
}

bool IsTransmitMode() {
  return IsTypingMode(Mode());
}

void SetReceiveState(bool receiving) {
  g_link.Receiving = receiving;
  if (!receiving) g_link.TxEnabled = true;
  g_link.StatusDirty = true;
}

void SwapPolarity() {
  SendTonoCommand("O1");
  pc::rt::Delay(kCommandPause_ms);
  SendTonoCommand("O2");
  pc::rt::Delay(kCommandPause_ms);
}

void ToggleSelcal() {
  if (!WarnIfSelcalOnCodeNotSet()) WarnIfSelcalOffCodeNotSet();
  SendTonoCommand("C");
}

void ToggleAntiNoise() {
  SendTonoCommand(Settings().AntiNoise ? "K5" : "K6");
  Settings().AntiNoise = !Settings().AntiNoise;
}

void ToggleUsOnSpace() {
  Settings().UsOnSpace = !Settings().UsOnSpace;
  SendTonoCommand("K3");
}

void ToggleWru() {
  g_link.WruOn = !g_link.WruOn;
  SendTonoCommand("4");
}

void SendQuickBrownFox() {
  if (!SendingInTransmitMode()) return;
  if (WarnIfStationCallNotSet()) return;
  SendTonoCommand("Q");
}

void SendRyTest() {
  if (SendingInTransmitMode()) SendTonoCommand("Y");
}

void SendCwIdentification() {
  if (SendingInTransmitMode()) SendTonoCommand("I");
}

}  // namespace dorv
