#include "dorv777/canned/canned_texts.h"

#include <cstdint>
#include <string_view>

#include "dorv777/canned/amtor_calls.h"
#include "dorv777/control/mode_control.h"
#include "dorv777/link/serial_port.h"
#include "dorv777/link/tono_commands.h"
#include "dorv777/log/station_log.h"
#include "dorv777/station/contact.h"
#include "dorv777/station/settings.h"
#include "dorv777/station/waiting.h"
#include "dorv777/status/status_line.h"
#include "dorv777/traffic/receive_window.h"
#include "dorv777/traffic/type_ahead.h"
#include "dorv777/ui/entry_field.h"
#include "screen/screen.h"

namespace dorv {
namespace {

constexpr uint8_t kCallLength = 12;
constexpr FieldPlace kHisCallField{" Enter His Call:              ", 25, 42, kCallLength};
constexpr FieldPlace kHisNameField{" Enter His Name:              ", 25, 42, kCallLength};
// How long the unit takes to send one AMTOR CQ line before the next is queued.
constexpr uint8_t kAmtorCqLine_s = 13, kAmtorDxCqLine_s = 16;
constexpr std::string_view kRttyLead = "     ";

uint8_t Mode() {
  return Settings().TonoMode;
}
bool Killed() {
  return link().ClearTxWindowPending;
}

std::string_view HisCallOrQrz() {
  return contact().HisCall.empty() ? std::string_view("QRZ") : contact().HisCall.view();
}

void FeedCodeInBrackets() {
  FeedTypeAhead("(");
  FeedTypeAhead(Settings().ArqCode.view());
  FeedTypeAhead(") ");
}

void FeedCallAndSpace() {
  FeedTypeAhead(Settings().StationCall.view());
  FeedTypeAhead(" ");
}

// "<his call or QRZ> DE <call> " on a new line.
void FeedCallUpLine() {
  FeedTypeAhead("\r");
  FeedTypeAhead(HisCallOrQrz());
  FeedTypeAhead(" DE ");
  FeedCallAndSpace();
}

// The start of an over: the FEC opening in AMTOR, else the link to transmit.
// False when a kill during it cleared what was queued.
bool StartOver() {
  if (Mode() == kAmtor) {
    SendFecIdle();
  } else if (link().Receiving) {
    TogglePtt();
  }
  return !Killed();
}

// The end of an over: in AMTOR the TAB and everything released; elsewhere F2's
// switch back, which queues the TAB (except in CW).
void EndOver() {
  if (Mode() == kAmtor) {
    EndTransmission();
  } else {
    TogglePtt();
  }
}

}  // namespace

void SendHisCallDeMyCall() {
  if (WarnIfStationCallNotSet()) return;
  FeedCallUpLine();
  if (Mode() == kAmtor && HisCallOrQrz() == "QRZ") FeedCodeInBrackets();
}

void SendHisName() {
  if (!IsTransmitMode() || contact().HisName.empty()) {
    screen::ErrorBeep();
    return;
  }
  FeedTypeAhead(" ");
  FeedTypeAhead(contact().HisName.view());
  FeedTypeAhead(" ");
}

void SendCq(bool dx) {
  if (!IsTransmitMode()) {
    screen::ErrorBeep();
    return;
  }
  if (WarnIfStationCallNotSet()) return;
  if (Mode() == kAmtor && WarnIfArqCodeNotSet()) return;
  serial_port().OwnTextMark = 0;
  // A new contact: an open log entry may be logged, and the old call, name and code go
  // (they stay if the log question is escaped; the CQ goes on either way).
  CloseContact();
  if (!StartOver()) return;
  if (Mode() == kBaudot) FeedTypeAhead(kRttyLead);

  const std::string_view opening = dx ? "\rCQ DX  CQ DX  CQ DX  DE  " : "\rCQ CQ CQ DE ";
  const std::string_view gap = dx ? "  " : " ";
  const int lines = Mode() == kCw ? 1 : 3;
  for (int line = 0; line < lines; ++line) {
    FeedTypeAhead(opening);
    for (int i = 0; i < 2; ++i) {
      FeedTypeAhead(Settings().StationCall.view());
      FeedTypeAhead(gap);
    }
    if (Mode() == kAmtor) {
      FeedCodeInBrackets();
      TimedWait(dx ? kAmtorDxCqLine_s : kAmtorCqLine_s);
      if (Killed()) return;
    } else {
      FeedCallAndSpace();
    }
  }
  if (Mode() == kAmtor) {
    FeedTypeAhead("\rSELCAL: ");
    FeedTypeAhead(Settings().ArqCode.view());
  }
  FeedTypeAhead(Mode() == kCw ? "K\r" : "  K K K\r");
  EndOver();
  screen::FlushKeyboard();
}

void SendInitialCallUp() {
  if (!IsTransmitMode()) {
    screen::ErrorBeep();
    return;
  }
  if (WarnIfStationCallNotSet()) return;
  serial_port().OwnTextMark = 0;
  if (!StartOver()) return;
  if (Mode() == kBaudot) FeedTypeAhead(kRttyLead);
  FeedCallUpLine();
  if (Mode() != kCw) {
    FeedCallAndSpace();
    if (Mode() == kAmtor && !Settings().ArqCode.empty()) {
      FeedCodeInBrackets();
    } else {
      FeedCallAndSpace();
    }
    FeedTypeAhead("K K ");
  }
  FeedTypeAhead("K\r");
  EndOver();
}

void EnterHisCall() {
  ContactState& c = contact();
  bool accepted = false;
  AskInField(kHisCallField, c.HisCall, accepted);
  if (!accepted) return;
  ShowHisCallField();
  c.HisArqCode = DeriveSelcal(c.HisCall.view());
  if (c.HisCall.empty()) {
    c.HisName.Clear();
    ShowHisNameField();
  }
}

void EnterHisName() {
  bool accepted = false;
  AskInField(kHisNameField, contact().HisName, accepted);
  ShowHisNameField();
}

}  // namespace dorv
