/*
 * Turns the PC's bytes into commands and text for the unit, one byte at a time. Feed first lets
 * Expire end a command that has waited too long, then passes the byte on by state: Plain outside a
 * command, Start for the letter after ESC, TakeParam for its parameter, or the dropping of a
 * command that is not taken. Results are added to the Parsed that is returned, while the state,
 * letter and partial parameter stay in the parser between calls. When no byte comes, DeadlineUs
 * tells the caller from when Expire will act.
 */
#include "tono/unit/command_parser.h"

#include <cstdint>

namespace tono {
namespace {

constexpr uint8_t kEsc = 27, kTab = 9, kCan = 24, kCr = 13, kLf = 10;

bool IsControl(uint8_t b) {
  // Bytes from 127 up count as control too, so Plain drops them and text holds only 32 to 126, CR
  // and LF.
  return b < 32 || b >= 127;
}
bool IsDigit(uint8_t b) {
  return b >= '0' && b <= '9';
}
bool IsLetter(uint8_t b) {
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}
bool IsAlnum(uint8_t b) {
  return IsDigit(b) || IsLetter(b);
}
char Upper(uint8_t b) {
  return static_cast<char>(b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b);
}
bool AllDigits(const std::string& s) {
  for (char c : s) {
    if (!IsDigit(static_cast<uint8_t>(c))) return false;
  }
  return true;
}

}  // namespace

uint64_t CommandParser::DeadlineUs() const {
  return state_ == State::kIdle ? UINT64_MAX : last_us_ + kParamGapUs;
}

Parsed CommandParser::Expire(uint64_t now_us) {
  Parsed out;
  // A gap of exactly kParamGapUs already counts as expired, so a call made at DeadlineUs acts.
  if (state_ == State::kIdle || now_us < last_us_ + kParamGapUs) return out;
  if (state_ == State::kParam) {
    Finish(out);  // a lone ESC, a swallowed command: nothing
  } else {
    Idle();
  }
  return out;
}

Parsed CommandParser::Feed(uint64_t now_us, uint8_t byte) {
  // Must come before last_us_ is updated, or the gap would measure as zero. One call can therefore
  // return both the command that ran out and what this byte gives.
  Parsed out = Expire(now_us);
  last_us_ = now_us;
  switch (state_) {
    case State::kIdle:
      Plain(byte, out);
      break;
    case State::kEsc:
      if (byte == kEsc) break;  // the first ESC came to nothing
      if (IsControl(byte)) {
        Idle();
        Plain(byte, out);
      } else {
        Start(Upper(byte), out);
      }
      break;
    case State::kParam:
      TakeParam(byte, out);
      break;
    case State::kSwallow:
      if (byte == kEsc) {
        // A dropped store ends at its own closing ESC; any other dropped command ends
        // where the next command begins.
        const bool closing_esc = letter_ == 'J';
        Idle();
        if (!closing_esc) state_ = State::kEsc;
      } else if (IsAlnum(byte) || (letter_ == 'J' && !IsControl(byte))) {
        // still part of the command being dropped
      } else {
        Idle();
        Plain(byte, out);
      }
      break;
  }
  return out;
}

void CommandParser::Plain(uint8_t byte, Parsed& out) {
  switch (byte) {
    case kEsc:
      state_ = State::kEsc;
      return;
    case kTab:
      out.Add({CommandKind::kTab, 0, {}});
      return;
    case kCan:
      out.Add({CommandKind::kCan, 0, {}});
      return;
    case kCr:
    case kLf:
      out.Add({CommandKind::kText, static_cast<char>(byte), {}});
      return;
    default:
      break;
  }
  if (!IsControl(byte)) out.Add({CommandKind::kText, static_cast<char>(byte), {}});
}

void CommandParser::Complete(CommandKind kind, char value, std::string text, Parsed& out) {
  out.Add({kind, value, std::move(text)});
  Idle();
}

void CommandParser::Start(char letter, Parsed& out) {
  letter_ = letter;
  switch (letter) {
    case 'X':
      return Complete(CommandKind::kCaseToggle, 0, {}, out);
    case '/':
      return Complete(CommandKind::kSlash, 0, {}, out);
    case 'V':
      return Complete(CommandKind::kAmtorDelay, 0, {}, out);
    case 'W':
      return Complete(CommandKind::kKill, 0, {}, out);
    case '4':
      return Complete(CommandKind::kWru, 0, {}, out);
    case '?':
      return Complete(CommandKind::kStatus, 0, {}, out);
    case 'Q':
      return Complete(CommandKind::kFox, 0, {}, out);
    case 'Y':
      return Complete(CommandKind::kRy, 0, {}, out);
    case 'I':
      return Complete(CommandKind::kCwId, 0, {}, out);
    case 'B':
      return Complete(CommandKind::kFec, 0, {}, out);
    case 'C':
      // With amtor_ set, C may be followed by letters to call, so it waits for them; without it
      // the toggle is complete at once and following letters are text.
      if (!amtor_) return Complete(CommandKind::kSelcalToggle, 0, {}, out);
      break;
    case 'M':
    case 'K':
    case 'O':
    case 'L':
    case 'T':
    case 'S':
    case 'G':
    case 'J':
    case 'F':
    case 'H':
    case 'A':
      break;
    default:
      Idle();
      // For ESC Z12 the 1 and 2 are dropped with the Z rather than sent as text.
      state_ = State::kSwallow;
      return;
  }
  param_.clear();
  sub_ = 0;
  state_ = State::kParam;
}

void CommandParser::Finish(Parsed& out) {
  // Ends a command whose parameter may be short, after a gap, an ESC or a byte that does not
  // belong to it. S needs at least one character, A is passed on even with none, and C with none
  // is the toggle.
  switch (letter_) {
    case 'S':
      if (!param_.empty()) out.Add({CommandKind::kSpeed, 0, param_});
      break;
    case 'A':
      out.Add({CommandKind::kArqCall, 0, param_});
      break;
    case 'C':
      if (param_.empty()) {
        out.Add({CommandKind::kSelcalToggle, 0, {}});
      } else {
        out.Add({CommandKind::kSelFecCall, 0, param_});
      }
      break;
    default:
      break;  // an incomplete fixed-length parameter: the command is dropped
  }
  Idle();
}

void CommandParser::TakeParam(uint8_t byte, Parsed& out) {
  if (byte == kEsc) {
    if (letter_ == 'J' && sub_ != 0) {
      // This ESC closes the text and is used up; it does not open another command, unlike the ESC
      // handled below.
      return Complete(CommandKind::kStore, sub_, param_, out);
    }
    Finish(out);
    state_ = State::kEsc;
    return;
  }
  // A byte the command cannot take: the command is unknown; letters and digits of it
  // are swallowed, anything else is read afresh.
  auto reject = [&] {
    Idle();
    // Clears a J, since kSwallow would take the next ESC as the end of a dropped store. After ESC
    // J X, the ESC of a following ESC M2 must open a command.
    letter_ = 0;
    if (IsAlnum(byte)) {
      state_ = State::kSwallow;
    } else {
      Plain(byte, out);
    }
  };
  auto single = [&](CommandKind kind, bool ok) {
    if (ok) return Complete(kind, static_cast<char>(byte), {}, out);
    reject();
  };
  switch (letter_) {
    case 'M':
      return single(CommandKind::kMode, byte >= '0' && byte <= '7');
    case 'K':
      return single(CommandKind::kSwitch, byte == '1' || byte == '3' || byte == '5' || byte == '6');
    case 'O':
      return single(CommandKind::kInvert, byte == '1' || byte == '2');
    case 'L':
      return single(CommandKind::kLine, IsDigit(byte));
    case 'T':
      return single(CommandKind::kTone, byte >= '1' && byte <= '6');
    case 'S':
      if (param_.empty() && Upper(byte) == 'A')
        return Complete(CommandKind::kSpeedAuto, 0, {}, out);
      if (IsDigit(byte) || byte == '.') {
        // 045 is complete at its third digit. 45. also has three characters but not all digits, so
        // it waits for a fourth, as in 45.5. A shorter 45 is ended by Finish.
        param_ += static_cast<char>(byte);
        // The PC's speed form: three digits, or two digits, a point and a digit.
        if ((param_.size() == 3 && AllDigits(param_)) || param_.size() == 4) {
          Complete(CommandKind::kSpeed, 0, param_, out);
        }
        return;
      }
      if (param_.empty()) return reject();
      Finish(out);
      return Plain(byte, out);
    case 'G':
      if (byte != '0' && byte != '1') return reject();
      param_ += static_cast<char>(byte);
      if (param_.size() == 5) Complete(CommandKind::kBitPattern, 0, param_, out);
      return;
    case 'J':
      if (sub_ == 0) {
        const char c = Upper(byte);
        if (c == 'C' || c == 'D' || c == 'E') {
          sub_ = c;
          return;
        }
        return reject();
      }
      if (IsControl(byte)) {
        Idle();
        return Plain(byte, out);
      }
      if (param_.size() == kMaxStoredText) {
        // Longer than anything the unit stores: drop it up to its closing ESC.
        Idle();
        state_ = State::kSwallow;
        return;
      }
      param_ += Upper(byte);
      return;
    case 'F':
    case 'H':
      if (IsControl(byte)) {
        Idle();
        return Plain(byte, out);
      }
      param_ += Upper(byte);
      if (param_.size() == 4) {
        Complete(letter_ == 'F' ? CommandKind::kSelFecCode : CommandKind::kArqCode, 0, param_, out);
      }
      return;
    case 'A':
    case 'C':
      // The fourth letter completes the call without waiting for the gap. After ESC A AB and CR,
      // the call goes out as AB and the CR follows as text.
      if (IsLetter(byte)) {
        param_ += Upper(byte);
        if (param_.size() == 4) Finish(out);
        return;
      }
      Finish(out);
      return Plain(byte, out);
    default:
      Idle();
      return;
  }
}

}  // namespace tono
