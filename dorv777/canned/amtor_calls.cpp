/*
 * Turns single operator actions into commands for the unit. The two calls that need a code ask for
 * it first and change nothing if the operator escapes; after that they leave AMTOR-L, set the
 * own-text mark and send the command, in that order.
 */
#include "dorv777/canned/amtor_calls.h"

#include <cstdint>
#include <string_view>

#include "dorv777/control/mode_control.h"
#include "dorv777/link/serial_port.h"
#include "dorv777/link/tono_commands.h"
#include "dorv777/station/contact.h"
#include "dorv777/station/message_line.h"
#include "dorv777/station/settings.h"
#include "dorv777/station/utc_clock.h"
#include "dorv777/station/waiting.h"
#include "dorv777/traffic/type_ahead.h"
#include "dorv777/ui/entry_field.h"
#include "dorv777/ui/entry_fields.h"
#include "pc/rt/dosunit.h"

namespace dorv {
namespace {

constexpr uint8_t kFecIdle_s = 6;
constexpr uint8_t kCodeLength = 4;
constexpr FieldPlace kArqCodeField{" Enter ARQ Code:      ", 29, 46, kCodeLength};
constexpr FieldPlace kSelFecCodeField{" Enter SELFEC Code:      ", 28, 48, kCodeLength};

AmtorCallState g_amtor_calls;

// The code for a call, asked until it is valid; false when the user escaped.
bool AskCallCode(const FieldPlace& field, pc::rt::PString<4>& code) {
  // The dialogue works on a copy, so the caller's code changes only once an entry is both accepted
  // and valid. After Esc it still holds the earlier code.
  pc::rt::PString<4> entry = code;
  bool accepted = false;
  do {
    AskInField(field, entry, accepted);
  } while (accepted && !ValidAmtorCode(entry.view()));
  if (accepted) code = entry;
  return accepted;
}

// SelectMode clears OwnTextMark and the type-ahead buffer, so this must run before a caller sets
// the mark; an ARQ call would otherwise lose its kOwnTextBit. In other modes it does nothing.
void LeaveAmtorL() {
  if (Settings().TonoMode == kAmtorL) SelectMode(kAmtor);
}

}  // namespace

AmtorCallState& amtor_calls() {
  return g_amtor_calls;
}
void ResetAmtorCalls() {
  g_amtor_calls = {};
}

void SendFecIdle() {
  SendTonoCommand("B");
  ShowMessage("*** IDLE ***");
  TimedWait(kFecIdle_s);
  HideMessage();
}

void SendArqCall() {
  if (!AskCallCode(kArqCodeField, contact().HisArqCode)) return;
  LeaveAmtorL();
  serial_port().OwnTextMark = kOwnTextBit;
  SendTonoCommand("A", contact().HisArqCode.view());
}

void SendFec() {
  LeaveAmtorL();
  serial_port().OwnTextMark = 0;
  SendTonoCommand("B");
}

void SendSelFecCall() {
  if (!AskCallCode(kSelFecCodeField, g_amtor_calls.SelFecCallCode)) return;
  LeaveAmtorL();
  serial_port().OwnTextMark = 0;
  SendTonoCommand("C", g_amtor_calls.SelFecCallCode.view());
}

void SendLinkDown() {
  uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
  pc::rt::GetTime(hour, minute, second, hundredths);
  // Only the hour is shifted by the offset; minute and second go out as the DOS clock gave them.
  WrapHour(Settings().UtcOffset, hour);
  FeedTypeAhead("\r");
  FeedTypeAhead(contact().HisCall.view());
  FeedTypeAhead(" DE ");
  FeedTypeAhead(Settings().StationCall.view());
  FeedTypeAhead(" SK  ... LINK DOWN AT ");
  FeedTypeAhead(TwoDigits(hour).view());
  FeedTypeAhead(":");
  FeedTypeAhead(TwoDigits(minute).view());
  FeedTypeAhead(":");
  FeedTypeAhead(TwoDigits(second).view());
  FeedTypeAhead(" UTC ...");
  // Comes last because it queues the closing TAB behind the text (not in CW) and commits what is
  // queued.
  EndTransmission();
}

}  // namespace dorv
