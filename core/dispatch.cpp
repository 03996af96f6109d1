#include "core/dispatch.h"

#include <string_view>

#include "core/settings.h"
#include "link/serial_port.h"
#include "link/tono_commands.h"
#include "link/tono_init.h"
#include "traffic/receive_window.h"
#include "traffic/type_ahead.h"
#include "ui/exit_confirm.h"
#include "ui/screen/screen.h"

namespace dorv {
namespace {

constexpr std::string_view kToggleReceivedCase = "\x1bX";
constexpr std::string_view kBreakIss = "\x1b/";
constexpr std::string_view kAmtorDelay = "\x1bV";

uint8_t Mode() { return Settings().TonoMode; }
bool InAmtor() { return Mode() == kAmtor; }
bool InEitherAmtor() { return Mode() == kAmtor || Mode() == kAmtorL; }

// F3: the other station's name between spaces, queued for sending.
void SendHisName() {
  const pc::rt::PString<12>& name = receive_window().HisName;
  FeedTypeAhead(" ");
  FeedTypeAhead(name.view());
  FeedTypeAhead(" ");
}

}  // namespace

void DispatchCommand(uint8_t& code) {
  switch (code) {
    case kKeyCtrlK:
    case kKeyAltK:
      KillTransmitter();
      break;
    case kKeyCtrlT:
      EnterTonoCommand();
      break;
    case kKeyAltQ:
    case kKeyAltX:
      ConfirmExit();
      break;
    case kKeyAltW:
      if (InAmtor()) {
        EndTransmission();
      } else {
        screen::ErrorBeep();
      }
      break;
    case kKeyAltA:
    case kKeyAltS:
    case kKeyAltB:
      // The AMTOR calls (ARQ, SEL-FEC, FEC) come with the AMTOR procedures.
      if (!InEitherAmtor()) screen::ErrorBeep();
      break;
    case kKeyF1:
      // The call-up text comes with the canned transmissions.
      if (!IsTransmitMode()) screen::ErrorBeep();
      break;
    case kKeyF2:
      if (IsTransmitMode()) {
        TogglePtt();
      } else {
        screen::ErrorBeep();
      }
      break;
    case kKeyF3:
      if (IsTransmitMode() && !receive_window().HisName.empty()) {
        SendHisName();
      } else {
        screen::ErrorBeep();
      }
      break;
    case kKeyF4:
    case kKeyF5:
    case kKeyF6:
    case kKeyF7:
    case kKeyF8:
      // Playing a message buffer (refused too when it is empty) comes with the message
      // buffers.
      if (!IsTransmitMode()) screen::ErrorBeep();
      break;
    case kKeyF9:
      if (Mode() != kAscii && Mode() != kCw) {
        SendTonoString(kToggleReceivedCase);
      } else {
        screen::ErrorBeep();
      }
      break;
    case kKeyAltF1:
      if (Mode() == kAscii || Mode() == kBaudot) {
        SendCwIdentification();
      } else if (!InAmtor()) {
        screen::ErrorBeep();
      }
      // In AMTOR: the link-down procedure comes with the AMTOR procedures.
      break;
    case kKeyAltF2:
      if (InAmtor()) {
        SendTonoString(kBreakIss);
      } else {
        screen::ErrorBeep();
      }
      break;
    case kKeyAltF3:
      // The initial call-up comes with the canned transmissions.
      if (!IsTransmitMode()) screen::ErrorBeep();
      break;
    case kKeyAltF9:
      ClearTxBuffer();
      break;
    case kKeyAltF10:
      SendTonoString(kAmtorDelay);
      break;
    default:
      // Browse keys, the editor, printer, log, shell, contact and message-buffer editing
      // come with their modules; any other code has no entry and does nothing.
      break;
  }
}

}  // namespace dorv
