// The command table: one row a key and the modes in which it acts. A key whose rows name
// none of the current mode is refused with the error beep; a key without a row does
// nothing. Where one key does different things in different modes (Alt-F1), it has a row
// for each, and the first row whose modes hold the current mode acts.
#include "dorv777/dispatch.h"

#include <array>
#include <string_view>

#include "dorv777/canned/amtor_calls.h"
#include "dorv777/canned/buffer_editor.h"
#include "dorv777/canned/canned_texts.h"
#include "dorv777/control/mode_control.h"
#include "dorv777/link/serial_port.h"
#include "dorv777/link/tono_commands.h"
#include "dorv777/log/printer.h"
#include "dorv777/log/station_log.h"
#include "dorv777/station/program_flags.h"
#include "dorv777/station/settings.h"
#include "dorv777/traffic/browse.h"
#include "dorv777/traffic/type_ahead.h"
#include "dorv777/ui/child_program.h"
#include "dorv777/ui/direct_command.h"
#include "dorv777/ui/exit_confirm.h"
#include "screen/screen.h"

namespace dorv {
namespace {

// The TonoModes in which a command acts: one bit per mode.
using ModeSet = uint8_t;

// A mode byte that names no mode has a bit of its own, which only kAnyMode holds.
constexpr ModeSet ModeBit(uint8_t mode) {
  return static_cast<ModeSet>(1u << (mode < kTonoModeCount ? mode : kTonoModeCount));
}
template <typename... Modes>
constexpr ModeSet Only(Modes... modes) {
  return static_cast<ModeSet>((ModeBit(modes) | ...));
}

constexpr ModeSet kAnyMode = 0xFF;
constexpr ModeSet kTransmitModes = Only(kAscii, kBaudot, kAmtor, kCw);
constexpr ModeSet kAmtorModes = Only(kAmtor, kAmtorL);

constexpr std::string_view kToggleReceivedCase = "\x1bX";
constexpr std::string_view kBreakIss = "\x1b/";
constexpr std::string_view kAmtorDelay = "\x1bV";

// Alt-Q, Alt-X: once the exit is confirmed, the contact in progress is offered for the
// log before the program ends.
void ConfirmExitAndCloseContact() {
  ConfirmExit();
  if (QuitRequested()) CloseContact();
}

void ToggleReceivedCase() {
  SendTonoString(kToggleReceivedCase);
}
void BreakIss() {
  SendTonoString(kBreakIss);
}
void SendAmtorDelay() {
  SendTonoString(kAmtorDelay);
}

// The browse keys all go to BrowseKey, which decides by browse mode.
template <uint8_t kKey>
void Browse() {
  BrowseKey(kKey);
}

struct Command {
  uint8_t key;
  ModeSet modes;
  // What the key does; nullptr while the operation it starts is still to come.
  void (*action)();
  // A further condition; without it the key is refused too.
  bool (*ready)() = nullptr;
};

constexpr Command kCommands[] = {
    {screen::kKeyCtrlK, kAnyMode, KillTransmitter},
    {screen::kKeyAltK, kAnyMode, KillTransmitter},
    {screen::kKeyCtrlT, kAnyMode, EnterTonoCommand},
    {screen::kKeyEsc, kAnyMode, Browse<screen::kKeyEsc>},
    {screen::kKeyUp, kAnyMode, Browse<screen::kKeyUp>},
    {screen::kKeyPgUp, kAnyMode, Browse<screen::kKeyPgUp>},
    {screen::kKeyLeft, kAnyMode, Browse<screen::kKeyLeft>},
    {screen::kKeyRight, kAnyMode, Browse<screen::kKeyRight>},
    {screen::kKeyEnd, kAnyMode, Browse<screen::kKeyEnd>},
    {screen::kKeyDown, kAnyMode, Browse<screen::kKeyDown>},
    {screen::kKeyPgDn, kAnyMode, Browse<screen::kKeyPgDn>},
    {screen::kKeyIns, kAnyMode, Browse<screen::kKeyIns>},
    {screen::kKeyCtrlLeft, kAnyMode, Browse<screen::kKeyCtrlLeft>},
    {screen::kKeyCtrlRight, kAnyMode, Browse<screen::kKeyCtrlRight>},
    {screen::kKeyAltQ, kAnyMode, ConfirmExitAndCloseContact},
    {screen::kKeyAltX, kAnyMode, ConfirmExitAndCloseContact},
    {screen::kKeyAltE, kAnyMode, RunEditor},
    {screen::kKeyAltD, kAnyMode, DosShell},
    {screen::kKeyAltW, Only(kAmtor), EndTransmission},
    {screen::kKeyAltA, kAmtorModes, SendArqCall},
    {screen::kKeyAltS, kAmtorModes, SendSelFecCall},
    {screen::kKeyAltB, kAmtorModes, SendFec},
    {screen::kKeyF1, kTransmitModes, SendHisCallDeMyCall},
    {screen::kKeyF2, kTransmitModes, TogglePtt},
    {screen::kKeyF3, kTransmitModes, SendHisName},
    {screen::kKeyF4, kTransmitModes, PlayMessageBufferOf<1>},
    {screen::kKeyF5, kTransmitModes, PlayMessageBufferOf<2>},
    {screen::kKeyF6, kTransmitModes, PlayMessageBufferOf<3>},
    {screen::kKeyF7, kTransmitModes, PlayMessageBufferOf<4>},
    {screen::kKeyF8, kTransmitModes, PlayMessageBufferOf<5>},
    {screen::kKeyF9, Only(kAuto, kBaudot, kAmtor, kAmtorL, kBitInv), ToggleReceivedCase},
    {screen::kKeyAltF1, Only(kAscii, kBaudot), SendCwIdentification},
    {screen::kKeyAltF1, Only(kAmtor), SendLinkDown},
    {screen::kKeyAltF2, Only(kAmtor), BreakIss},
    {screen::kKeyAltF3, kTransmitModes, SendInitialCallUp},
    {screen::kKeyAltF9, kAnyMode, ClearTxBuffer},
    {screen::kKeyAltF10, kAnyMode, SendAmtorDelay},
    {screen::kKeyAltL, kAnyMode, ToggleLogEntry},
    {screen::kKeyDel, kAnyMode, CloseContact},
    {screen::kKeyAltP, kAnyMode, TogglePrinter},
    {screen::kKeyAltC, kAnyMode, EnterHisCall},
    {screen::kKeyCtrlF1, kAnyMode, EnterHisCall},
    {screen::kKeyAltN, kAnyMode, EnterHisName},
    {screen::kKeyCtrlF3, kAnyMode, EnterHisName},
    {screen::kKeyCtrlF4, kAnyMode, EditMessageBufferOf<1>},
    {screen::kKeyCtrlF5, kAnyMode, EditMessageBufferOf<2>},
    {screen::kKeyCtrlF6, kAnyMode, EditMessageBufferOf<3>},
    {screen::kKeyCtrlF7, kAnyMode, EditMessageBufferOf<4>},
    {screen::kKeyCtrlF8, kAnyMode, EditMessageBufferOf<5>},
};

}  // namespace

void DispatchCommand(uint8_t& code) {
  const ModeSet mode = ModeBit(Settings().TonoMode);
  bool has_row = false;
  for (const Command& c : kCommands) {
    if (c.key != code) continue;
    has_row = true;
    if ((c.modes & mode) == 0) continue;
    if (c.ready != nullptr && !c.ready()) break;
    if (c.action != nullptr) c.action();
    return;
  }
  if (has_row) screen::ErrorBeep();
}

}  // namespace dorv
