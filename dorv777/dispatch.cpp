#include "dorv777/dispatch.h"

#include <string_view>

#include "dorv777/control/mode_control.h"
#include "dorv777/control/tono_init.h"
#include "dorv777/link/serial_port.h"
#include "dorv777/link/tono_commands.h"
#include "dorv777/station/contact.h"
#include "dorv777/station/settings.h"
#include "dorv777/traffic/receive_window.h"
#include "dorv777/traffic/type_ahead.h"
#include "dorv777/ui/direct_command.h"
#include "dorv777/ui/exit_confirm.h"
#include "screen/screen.h"

namespace dorv {
namespace {

constexpr std::string_view kToggleReceivedCase = "\x1bX";
constexpr std::string_view kBreakIss = "\x1b/";
constexpr std::string_view kAmtorDelay = "\x1bV";

uint8_t Mode() {
  return Settings().TonoMode;
}
bool InAmtor() {
  return Mode() == kAmtor;
}
bool InEitherAmtor() {
  return Mode() == kAmtor || Mode() == kAmtorL;
}

// F3: the other station's name between spaces, queued for sending.
void SendHisName() {
  const pc::rt::PString<12>& name = contact().HisName;
  FeedTypeAhead(" ");
  FeedTypeAhead(name.view());
  FeedTypeAhead(" ");
}

}  // namespace

void DispatchCommand(uint8_t& code) {
  switch (code) {
    case screen::kKeyCtrlK:
    case screen::kKeyAltK:
      KillTransmitter();
      break;
    case screen::kKeyCtrlT:
      EnterTonoCommand();
      break;
    case screen::kKeyAltQ:
    case screen::kKeyAltX:
      ConfirmExit();
      break;
    case screen::kKeyAltW:
      if (InAmtor()) {
        EndTransmission();
      } else {
        screen::ErrorBeep();
      }
      break;
    case screen::kKeyAltA:
    case screen::kKeyAltS:
    case screen::kKeyAltB:
      // The AMTOR calls (ARQ, SEL-FEC, FEC) come with the AMTOR procedures.
      if (!InEitherAmtor()) screen::ErrorBeep();
      break;
    case screen::kKeyF1:
      // The call-up text comes with the canned transmissions.
      if (!IsTransmitMode()) screen::ErrorBeep();
      break;
    case screen::kKeyF2:
      if (IsTransmitMode()) {
        TogglePtt();
      } else {
        screen::ErrorBeep();
      }
      break;
    case screen::kKeyF3:
      if (IsTransmitMode() && !contact().HisName.empty()) {
        SendHisName();
      } else {
        screen::ErrorBeep();
      }
      break;
    case screen::kKeyF4:
    case screen::kKeyF5:
    case screen::kKeyF6:
    case screen::kKeyF7:
    case screen::kKeyF8:
      // Playing a message buffer (refused too when it is empty) comes with the message
      // buffers.
      if (!IsTransmitMode()) screen::ErrorBeep();
      break;
    case screen::kKeyF9:
      if (Mode() != kAscii && Mode() != kCw) {
        SendTonoString(kToggleReceivedCase);
      } else {
        screen::ErrorBeep();
      }
      break;
    case screen::kKeyAltF1:
      if (Mode() == kAscii || Mode() == kBaudot) {
        SendCwIdentification();
      } else if (!InAmtor()) {
        screen::ErrorBeep();
      }
      // In AMTOR: the link-down procedure comes with the AMTOR procedures.
      break;
    case screen::kKeyAltF2:
      if (InAmtor()) {
        SendTonoString(kBreakIss);
      } else {
        screen::ErrorBeep();
      }
      break;
    case screen::kKeyAltF3:
      // The initial call-up comes with the canned transmissions.
      if (!IsTransmitMode()) screen::ErrorBeep();
      break;
    case screen::kKeyAltF9:
      ClearTxBuffer();
      break;
    case screen::kKeyAltF10:
      SendTonoString(kAmtorDelay);
      break;
    default:
      // Browse keys, the editor, printer, log, shell, contact and message-buffer editing
      // come with their modules; any other code has no entry and does nothing.
      break;
  }
}

}  // namespace dorv
