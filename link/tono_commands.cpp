// Mode control, the link state and the unit's single commands.
#include "link/tono_commands.h"

#include "config/config_block.h"
#include "core/settings.h"
#include "link/serial_port.h"
#include "pc/rt/console.h"
#include "traffic/receive_window.h"
#include "traffic/type_ahead.h"
#include "ui/screen/screen.h"
#include "ui/status_line.h"

namespace dorv {
namespace {

LinkState g_link;

bool InAmtorGroup(uint8_t mode) { return mode == kAmtor || mode == kAmtorL; }
bool InK1Group(uint8_t mode) { return mode == kAscii || mode == kBaudot; }
bool TypingMode(uint8_t mode) {
  return mode == kAscii || mode == kBaudot || mode == kAmtor || mode == kCw;
}
uint8_t Mode() { return Settings().TonoMode; }

// The test transmissions go out only while the station is sending.
bool SendingInTransmitMode() { return !g_link.Receiving && IsTransmitMode(); }

}  // namespace

LinkState& link() { return g_link; }
void ResetTonoCommands() { g_link = {}; }

void SendTonoCommand(std::string_view letters, std::string_view parameter, bool closing_esc) {
  pc::rt::PString<kMaxTonoString> command;
  command.Append(static_cast<char>(kEsc));
  for (const char c : letters) command.Append(c);
  for (const char c : parameter) command.Append(c);
  if (closing_esc) command.Append(static_cast<char>(kEsc));
  SendTonoString(command.view());
}

bool IsTransmitMode() { return TypingMode(Mode()); }

void SelectMode(uint8_t mode) {
  // A mode byte from outside (the set-up file) that names no mode is not sent.
  if (mode >= kTonoModeCount) return;
  const uint8_t old_mode = Mode();
  if (!g_link.Receiving) KillTransmitter();
  serial_port().OwnTextMark = 0;
  ClearTxBuffer();

  if (TypingMode(mode)) {
    if (!g_link.TypingCursor) {
      screen::PopCursor();
      g_link.TypingCursor = true;
    }
  } else if (g_link.TypingCursor) {
    screen::PushCursor(screen::CursorCode::kHidden);
    g_link.TypingCursor = false;
  }

  if (InAmtorGroup(old_mode) != InAmtorGroup(mode)) SwapPolarity();
  if (InK1Group(old_mode) != InK1Group(mode)) SendTonoCommand("K1");

  Settings().TonoMode = mode;
  SendTonoCommand(kTonoModeCommands[mode]);
  ShowModeField();

  if (mode == kBitInv) {
    pc::rt::Delay(kBitInvertPause_ms);
    SendTonoCommand("G", g_link.BitInvertPattern.view());
  }
  if (mode == kAmtor) {
    SetReceiveState(false);
    WarnIfArqCodeNotSet();
  } else {
    SetReceiveState(true);
    g_link.TxEnabled = false;
  }
}

void SetReceiveState(bool receiving) {
  g_link.Receiving = receiving;
  if (!receiving) g_link.TxEnabled = true;
  g_link.StatusDirty = true;
}

void ClearTxBuffer() {
  EmptyTypeAhead();
  SendTonoByte(kCan);
  g_link.ClearTxWindowPending = true;
}

void KillTransmitter() {
  if (!IsTransmitMode()) {
    screen::ErrorBeep();
    return;
  }
  serial_port().OwnTextMark = 0;
  ClearTxBuffer();
  if (Mode() == kAmtor) {
    SendTonoCommand("W");
  } else {
    if (Mode() != kCw) SendTonoByte(kTab);
    SetReceiveState(true);
    g_link.TxEnabled = false;
  }
  pc::rt::Delay(kKillPause_ms);
}

void TogglePtt() {
  // The dispatcher refuses F2 (with its beep) outside the transmit modes.
  if (!IsTransmitMode()) return;
  if (Mode() == kAmtor) {
    // Keep the change-over on one line when characters go out as typed: from column 73
    // on, " GA+?" would reach the 78th column and the line break would fall between
    // "+" and "?", which the other station would not take for a change-over.
    const bool line_nearly_full = !Settings().WordMode && type_ahead().TaColumn > 72;
    FeedTypeAhead(line_nearly_full ? "\rGA+?" : " GA+?");
    CommitTypeAhead();
  } else if (g_link.Receiving) {
    SetReceiveState(false);
  } else {
    EndTransmission();
  }
}

void EndTransmission() {
  if (Mode() != kAmtor) SetReceiveState(true);  // TxEnabled holds until the TAB is sent
  if (Mode() != kCw) FeedTypeAhead(std::string_view("\t", 1));
  CommitTypeAhead();
}

void SwapPolarity() {
  SendTonoCommand("O1");
  pc::rt::Delay(kCommandPause_ms);
  SendTonoCommand("O2");
  pc::rt::Delay(kCommandPause_ms);
}

void ClearRxBuffer() {
  serial_port().OwnTextMark = 0;
  SetRts(false);
  SetRxInterrupt(false);
  // The print position goes back to the ring's start here once printing keeps one.

  screen::PushCursor(screen::CursorCode::kHidden);
  screen::PushWindow(kRxWindowLeft, kRxWindowTop, kRxWindowRight, kRxWindowBottom);
  screen::PushColour(Cfg().RxTextForeground, Cfg().OverallBackground);
  pc::rt::ClrScr();
  screen::PopColour();
  screen::PopWindow();
  screen::PopCursor();
  receive_window().RxCursorX = 1;
  receive_window().RxCursorY = kRxWindowLines;
  // Browse mode's block marks and saved screen area are refreshed here once it exists.

  ResetRxRing();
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
