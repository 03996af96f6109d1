// Mode control: the operations that change the unit's mode and the link's direction,
// and clear what the buffers and windows hold for it.
#include "dorv777/control/mode_control.h"

#include "dorv777/link/serial_port.h"
#include "dorv777/link/tono_commands.h"
#include "dorv777/station/config_block_data.h"
#include "dorv777/station/printer_switch.h"
#include "dorv777/station/program_flags.h"
#include "dorv777/station/settings.h"
#include "dorv777/status/status_line.h"
#include "dorv777/traffic/browse.h"
#include "dorv777/traffic/receive_window.h"
#include "dorv777/traffic/type_ahead.h"
#include "pc/rt/console.h"
#include "screen/key_codes.h"
#include "screen/screen.h"

namespace dorv {
namespace {

bool InAmtorGroup(uint8_t mode) {
  return mode == kAmtor || mode == kAmtorL;
}
bool InK1Group(uint8_t mode) {
  return mode == kAscii || mode == kBaudot;
}
uint8_t Mode() {
  return Settings().TonoMode;
}

}  // namespace

void SelectMode(uint8_t mode) {
  // A mode byte from outside (the set-up file) that names no mode is not sent.
  if (mode >= kTonoModeCount) return;
  const uint8_t old_mode = Mode();
  if (!link().Receiving) KillTransmitter();
  serial_port().OwnTextMark = 0;
  ClearTxBuffer();

  if (IsTypingMode(mode)) {
    if (!link().TypingCursor) {
      screen::PopCursor();
      link().TypingCursor = true;
    }
  } else if (link().TypingCursor) {
    screen::PushCursor(screen::CursorCode::kHidden);
    link().TypingCursor = false;
  }

  if (InAmtorGroup(old_mode) != InAmtorGroup(mode)) SwapPolarity();
  if (InK1Group(old_mode) != InK1Group(mode)) SendTonoCommand("K1");

  Settings().TonoMode = mode;
  SendTonoCommand(kTonoModeCommands[mode]);
  ShowModeField();

  if (mode == kBitInv) {
    pc::rt::Delay(kBitInvertPause_ms);
    SendTonoCommand("G", link().BitInvertPattern.view());
  }
  if (mode == kAmtor) {
    SetReceiveState(false);
    WarnIfArqCodeNotSet();
  } else {
    SetReceiveState(true);
    link().TxEnabled = false;
  }
}

void ClearTxBuffer() {
  EmptyTypeAhead();
  SendTonoByte(kCan);
  link().ClearTxWindowPending = true;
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
    link().TxEnabled = false;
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
  } else if (link().Receiving) {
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

void ClearRxBuffer() {
  // Browse mode starts again from the cleared window, without its marks.
  const bool browsing = BrowseActive();
  if (browsing) LeaveBrowse();
  serial_port().OwnTextMark = 0;
  SetRts(false);
  SetRxInterrupt(false);
  PrintPointer() = 0;  // the ring starts again from index 0

  screen::PushCursor(screen::CursorCode::kHidden);
  screen::PushWindow(kRxWindowLeft, kRxWindowTop, kRxWindowRight, kRxWindowBottom);
  screen::PushColour(Cfg().RxTextForeground, Cfg().OverallBackground);
  pc::rt::ClrScr();
  screen::PopColour();
  screen::PopWindow();
  screen::PopCursor();
  receive_window().RxCursorX = 1;
  receive_window().RxCursorY = kRxWindowLines;
  ResetRxRing();
  if (browsing) BrowseKey(screen::kKeyPgUp);
}

}  // namespace dorv
