// The receive pump, call-sign capture and selective-call codes.
#include "dorv777/traffic/receive_window.h"

#include "dorv777/link/serial_port.h"
#include "dorv777/station/config_block_data.h"
#include "dorv777/station/contact.h"
#include "dorv777/station/menu_state.h"
#include "dorv777/station/program_flags.h"
#include "dorv777/station/settings.h"
#include "dorv777/status/status_line.h"
#include "pc/rt/console.h"
#include "screen/screen.h"

namespace dorv {
namespace {

ReceiveWindowState g_receive_window;

constexpr char kLf = '\n';
constexpr char kCr = '\r';
constexpr std::size_t kMinCallLength = 4;
constexpr std::size_t kSelcalLength = 4;

bool IsLetter(char c) {
  return c >= 'A' && c <= 'Z';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsCallChar(char c) {
  return c == '/' || IsDigit(c) || IsLetter(c);
}

// The character that ended one attempt may begin the next.
void ResetCallMatch(char c) {
  ReceiveWindowState& w = g_receive_window;
  w.CallCandidate.Clear();
  // The pattern begins with a space, so a space here already counts as its first character and the
  // next one expected is number 2, the D. Any other character starts the match over at 1.
  w.CallMatchProgress = c == kCallPattern[0] ? 2 : 1;
}

// Takes a candidate of at least four characters with a digit among them; a plain word such as
// "TEST" after " DE " is turned down for want of a digit.
bool IsValidCall(std::string_view candidate) {
  if (candidate == Settings().StationCall.view()) return false;  // our own echo
  if (candidate.size() < kMinCallLength) return false;
  for (const char c : candidate) {
    if (IsDigit(c)) return true;
  }
  return false;
}

}  // namespace

ReceiveWindowState& receive_window() {
  return g_receive_window;
}
void ResetReceiveWindow() {
  g_receive_window = {};
}

uint16_t RingNext(uint16_t index) {
  return index >= kRxRingLast ? 0 : static_cast<uint16_t>(index + 1);
}
uint16_t RingPrev(uint16_t index) {
  // An index beyond the ring, such as kNoMark, also lands on the last position.
  return index == 0 || index > kRxRingLast ? kRxRingLast : static_cast<uint16_t>(index - 1);
}
char RingChar(uint16_t index) {
  return static_cast<char>(RxRing[index & kRxRingLast] & ~kOwnTextBit);
}

void ShowReceivedChar() {
  // Browse mode holds the pump; received text waits in the ring meanwhile.
  if (BrowseActive() || !RxAvailable()) return;
  ReceiveWindowState& w = g_receive_window;
  screen::PushCursor(screen::CursorCode::kHidden);
  screen::PushWindow(kRxWindowLeft, kRxWindowTop, kRxWindowRight, kRxWindowBottom);
  // The cursor is kept in the state between calls, because other code moves the screen's cursor in
  // the meantime.
  pc::rt::GotoXY(w.RxCursorX, w.RxCursorY);
  const uint8_t byte = ReadRxChar();
  const bool own_text = (byte & kOwnTextBit) != 0;
  screen::PushColour(own_text ? Cfg().TxTextForeground : Cfg().RxTextForeground,
                     Cfg().OverallBackground);
  const char c = static_cast<char>(byte & ~kOwnTextBit);
  // The ring holds a line feed alone for a line end, so a carriage return goes out first to bring
  // the cursor back to column 1.
  if (c == kLf) {
    screen::PutChar(kCr);
    screen::PutChar(kLf);
  } else {
    screen::PutChar(c);
  }
  // Read before PopWindow, since the coordinates count from the corner of the current window.
  w.RxCursorX = pc::rt::WhereX();
  w.RxCursorY = pc::rt::WhereY();
  screen::PopColour();
  screen::PopWindow();
  screen::PopCursor();

  // Echoed own text goes through the capture too, which is why IsValidCall refuses the station's
  // own call.
  CaptureCallSign(c);
  // The auto-CQ reply wait listens for any received character.
  if (w.ReplyState == kReplyListening) w.ReplyState = kReplyHeard;
}

// Runs as a state machine, one character per call. For " DE Q1ABC " the four pattern characters
// take CallMatchProgress from 1 to 5, the next five collect in CallCandidate, and the closing
// space has them checked and stored.
void CaptureCallSign(char ch) {
  ReceiveWindowState& w = g_receive_window;
  const char c = ch == kLf ? ' ' : screen::UpCase(ch);

  // A match begun earlier is dropped here, so that capture starts afresh when it is wanted again
  // instead of joining old text to new.
  if (!Settings().AutoCall || !contact().HisCall.empty()) {
    if (w.CallMatchProgress > 1) ResetCallMatch(c);
    return;
  }
  if (w.CallMatchProgress < kCallPatternSeen) {
    if (c == kCallPattern[w.CallMatchProgress - 1]) {
      ++w.CallMatchProgress;
    } else {
      // The failing character is tried as a new beginning: in " D DE " the second space breaks the
      // first attempt and opens the one that succeeds.
      ResetCallMatch(c);
    }
    return;
  }
  // Further spaces or line feeds between the pattern and the call are skipped.
  if (c == ' ' && w.CallCandidate.empty()) return;
  // Tested before the new character is looked at, so a run that reaches 13 characters is dropped
  // whatever follows.
  if (w.CallCandidate.size() == kMaxCallCandidate) {
    ResetCallMatch(c);
    return;
  }
  if (IsCallChar(c)) {
    w.CallCandidate.Append(c);
    return;
  }
  if (IsValidCall(w.CallCandidate.view())) {
    // Once HisCall is filled, the test at the top stops further capture until it is emptied.
    contact().HisCall = w.CallCandidate.view();
    contact().HisArqCode = DeriveSelcal(contact().HisCall.view());
    // An open menu bar covers the field; it is redrawn when the menu closes.
    if (menu_state().MenuBarDone) ShowHisCallField();
  }
  ResetCallMatch(c);
}

std::string_view TrimPortableCall(std::string_view call) {
  const std::size_t slash = call.find('/');
  if (slash == std::string_view::npos) return call;
  const std::size_t before = slash;
  const std::size_t after = call.size() - slash - 1;
  // The longer side of the first slash is kept, and on a tie the part after it: "Q1ABC/P" and
  // "XY/Q1ABC" both give "Q1ABC".
  return after < before ? call.substr(0, slash) : call.substr(slash + 1);
}

std::string DeriveSelcal(std::string_view call) {
  if (call.empty()) return {};
  const std::string_view t = TrimPortableCall(call);
  const std::size_t first = [&] {
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (IsLetter(t[i])) return i;
    }
    return std::string_view::npos;
  }();
  if (first == std::string_view::npos) return {};
  // Starting with the first letter in all four places pads short calls: "Q1ABC" becomes "QABC",
  // while "Q1AB" becomes "QQAB".
  std::string code(kSelcalLength, t[first]);  // fits the small-string room: no heap
  std::size_t position = kSelcalLength;       // 1-based, filled from the right
  // Stops at position 2, so the first place keeps the first letter.
  for (std::size_t i = t.size(); i > 0 && position >= 2; --i) {
    if (IsLetter(t[i - 1])) code[--position] = t[i - 1];
  }
  return code;
}

void ToggleAutoCall() {
  Settings().AutoCall = !Settings().AutoCall;
  if (contact().HisCall.empty()) ShowHisCallField();
}

}  // namespace dorv
