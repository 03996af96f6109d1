// The call capture alone, fed character by character as the receive pump feeds it, and
// the selective-call code of arbitrary text (his-call entry and the station call pass
// typed text to it). The first input byte chooses the capture switch and the own call;
// then each byte is a received character (its low 7 bits; only a line feed and 32-126
// reach the capture), except 00h, the contact closed (HisCall emptied), and 01h, the
// capture switched over. The menu bar is open, so nothing is drawn and no PC is needed.
// Besides the sanitizers' checks:
// - the capture's own state stays in its ranges (progress 1-5, candidate at most 13);
// - a captured call follows " DE ", is 4 to 12 call-sign characters with a digit, is
//   not the own call, is taken only while capture is on and HisCall was empty, and its
//   code is DeriveSelcal's;
// - DeriveSelcal gives 4 letters A-Z, the first and the last letter of the call without
//   its portable part, or nothing when that has no letter;
// - TrimPortableCall gives a part of the call: all of it without a "/", else the longer
//   side of the first "/" (the part after it on a tie).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dorv777/station/contact.h"
#include "dorv777/station/menu_state.h"
#include "dorv777/station/settings.h"
#include "dorv777/traffic/receive_window.h"
#include "fuzz/entries.h"
#include "fuzz/fuzz_check.h"

namespace fuzz {
namespace {

constexpr std::string_view kOwnCalls[] = {"", "K1ABC", "DL1ABC/P", "VE3/K9XYZ"};

bool IsLetter(char c) {
  return c >= 'A' && c <= 'Z';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsCallChar(char c) {
  return c == '/' || IsDigit(c) || IsLetter(c);
}

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
// A character as the capture sees it.
char Heard(char c) {
  return c == '\n' ? ' ' : Upper(c);
}

void CheckTrim(std::string_view call) {
  const std::string_view t = dorv::TrimPortableCall(call);
  const std::size_t slash = call.find('/');
  if (slash == std::string_view::npos) {
    Check(t.data() == call.data() && t.size() == call.size(), "a call without \"/\" trimmed");
    return;
  }
  const std::string_view before = call.substr(0, slash), after = call.substr(slash + 1);
  const std::string_view want = after.size() >= before.size() ? after : before;
  Check(t.data() == want.data() && t.size() == want.size(),
        "TrimPortableCall did not keep the longer side of the first \"/\"");
}

void CheckSelcal(std::string_view call) {
  const std::string code = dorv::DeriveSelcal(call);
  const std::string_view t = dorv::TrimPortableCall(call);
  const std::size_t first = t.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  if (first == std::string_view::npos) {
    Check(code.empty(), "a code for a call without a letter");
    return;
  }
  Check(code.size() == 4, "a code that is not 4 characters");
  for (char c : code) Check(IsLetter(c), "a code with a character other than A-Z");
  Check(code.front() == t[first], "a code that does not begin with the call's first letter");
  Check(code.back() == t[t.find_last_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ")],
        "a code that does not end with the call's last letter");
}

void CheckCapture(std::string_view before_call, bool capture_on, std::string_view heard) {
  const dorv::ReceiveWindowState& w = dorv::receive_window();
  const dorv::ContactState& contact = dorv::contact();
  Check(w.CallMatchProgress >= 1 && w.CallMatchProgress <= dorv::kCallPatternSeen,
        "CallMatchProgress out of 1..5");
  Check(w.CallCandidate.length <= dorv::kMaxCallCandidate, "CallCandidate beyond 13");
  Check(contact.HisCall.length <= 12 && contact.HisArqCode.length <= 4,
        "a contact field beyond its room");
  const std::string_view call = contact.HisCall.view();
  if (call == before_call) return;
  Check(before_call.empty() && capture_on, "HisCall replaced or taken with capture off");
  Check(call.size() >= 4 && call.size() <= 12, "a captured call of the wrong length");
  bool digit = false;
  for (char c : call) {
    Check(IsCallChar(c), "a captured call with a character no call sign has");
    digit = digit || IsDigit(c);
  }
  Check(digit, "a captured call without a digit");
  Check(call != dorv::Settings().StationCall.view(), "the own call captured");
  Check(contact.HisArqCode.view() == dorv::DeriveSelcal(call), "HisArqCode is not the call's code");

  Check(!IsCallChar(heard.back()), "a call taken before it ended");
  std::string_view rest = heard.substr(0, heard.size() - 1);
  Check(rest.ends_with(call), "the captured call is not what was received");
  rest.remove_suffix(call.size());
  const std::size_t last = rest.find_last_not_of(' ');
  Check(last != std::string_view::npos && last + 1 < rest.size(),
        "a captured call without \" DE \" before it");
  Check(rest.substr(0, last + 1).ends_with(" DE"), "a captured call without \" DE \" before it");
}

}  // namespace

void RunCallCapture(const uint8_t* data, std::size_t size) {
  if (size == 0) return;
  dorv::ResetSettings();
  dorv::ResetReceiveWindow();
  dorv::ResetMenuState();
  dorv::menu_state().MenuBarDone = false;
  dorv::StationSettings& settings = dorv::Settings();
  settings.AutoCall = (data[0] & 1) == 0;
  settings.StationCall = kOwnCalls[data[0] >> 1 & 3];

  dorv::ContactState& contact = dorv::contact();
  std::string heard;
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] == 0) {
      contact.HisCall.Clear();
      contact.HisArqCode.Clear();
      continue;
    }
    if (data[i] == 1) {
      settings.AutoCall = !settings.AutoCall;
      continue;
    }
    const char c = static_cast<char>(data[i] & 0x7F);
    if (c != '\n' && (c < 32 || c > 126)) continue;
    const std::string before = contact.HisCall.str();
    const bool capture_on = settings.AutoCall;
    heard += Heard(c);
    dorv::CaptureCallSign(c);
    CheckCapture(before, capture_on, heard);
  }

  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  CheckTrim(text);
  CheckSelcal(text);
  // Upper-cased, as the capture and the input fields pass calls on.
  std::string upper(text);
  for (char& c : upper) c = Upper(c);
  CheckTrim(upper);
  CheckSelcal(upper);
}

}  // namespace fuzz
