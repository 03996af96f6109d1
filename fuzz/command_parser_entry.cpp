// The unit stand-in's reading of the PC's bytes, with the time between them. The first
// input byte says whether the unit starts in an AMTOR mode; then each byte is fed one
// character time (at 1200 bit/s) after the previous one, except FEh g (g not 0): a gap
// of g x 2 ms before the next byte, straddling the parameter gap; FEh 00h feeds FEh.
// The parser follows the unit's mode as the unit sets it, from each mode command.
// Commands that time out are ended first, as the unit does before it takes the next
// byte. Besides the sanitizers' checks:
// - every command is well formed: its value and text are what the command takes;
// - with no command pending, a printable byte is that text character, TAB, CAN, CR and
//   LF are themselves, and other control bytes give nothing;
// - a pending command times out kParamGapUs after the last byte, and once every gap
//   has passed nothing is pending.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/entries.h"
#include "fuzz/fuzz_check.h"
#include "tono/unit/command_parser.h"

namespace fuzz {
namespace {

using tono::Command;
using tono::CommandKind;
using tono::CommandParser;
using tono::Parsed;

constexpr uint64_t kCharTimeUs = 8334;
constexpr uint64_t kGapStepUs = 2'000;
constexpr uint8_t kGapEscape = 0xFE;
constexpr uint8_t kEsc = 27, kTab = 9, kCan = 24, kCr = 13, kLf = 10;

bool IsPrintable(char c) {
  return c >= 32 && c <= 126;
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsUpper(char c) {
  return c >= 'A' && c <= 'Z';
}

bool AllOf(const std::string& s, bool (*ok)(char)) {
  for (char c : s) {
    if (!ok(c)) return false;
  }
  return true;
}
bool Stored(char c) {
  return IsPrintable(c) && !(c >= 'a' && c <= 'z');
}
bool SpeedChar(char c) {
  return IsDigit(c) || c == '.';
}
bool Bit(char c) {
  return c == '0' || c == '1';
}

void CheckCommand(const Command& c, bool amtor) {
  const bool plain = c.value == 0 && c.text.empty();
  switch (c.kind) {
    case CommandKind::kText:
      Check(c.text.empty() && (IsPrintable(c.value) || c.value == kCr || c.value == kLf),
            "text that is not a printable character, CR or LF");
      return;
    case CommandKind::kMode:
      Check(c.text.empty() && c.value >= '0' && c.value <= '7', "a mode outside M0-M7");
      return;
    case CommandKind::kSwitch:
      Check(
          c.text.empty() && (c.value == '1' || c.value == '3' || c.value == '5' || c.value == '6'),
          "a switch other than K1, K3, K5, K6");
      return;
    case CommandKind::kInvert:
      Check(c.text.empty() && (c.value == '1' || c.value == '2'), "an invert other than O1, O2");
      return;
    case CommandKind::kTone:
      Check(c.text.empty() && c.value >= '1' && c.value <= '6', "a tone outside T1-T6");
      return;
    case CommandKind::kLine:
      Check(c.text.empty() && IsDigit(c.value), "a line setting that is not a digit");
      return;
    case CommandKind::kSpeed:
      Check(c.value == 0 && !c.text.empty() && c.text.size() <= 4 && AllOf(c.text, SpeedChar),
            "a speed that is not 1-4 digits and points");
      return;
    case CommandKind::kBitPattern:
      Check(c.value == 0 && c.text.size() == 5 && AllOf(c.text, Bit),
            "a bit pattern not of 5 bits");
      return;
    case CommandKind::kStore:
      Check((c.value == 'C' || c.value == 'D' || c.value == 'E') &&
                c.text.size() <= CommandParser::kMaxStoredText && AllOf(c.text, Stored),
            "a stored code or call out of its form");
      return;
    case CommandKind::kSelFecCode:
    case CommandKind::kArqCode:
      Check(c.value == 0 && c.text.size() == 4 && AllOf(c.text, Stored),
            "a code not of 4 characters");
      return;
    case CommandKind::kArqCall:
      Check(c.value == 0 && c.text.size() <= 4 && AllOf(c.text, IsUpper),
            "an ARQ call to a bad code");
      return;
    case CommandKind::kSelFecCall:
      Check(amtor, "a SEL-FEC call outside the AMTOR modes");
      Check(c.value == 0 && !c.text.empty() && c.text.size() <= 4 && AllOf(c.text, IsUpper),
            "a SEL-FEC call to a bad code");
      return;
    case CommandKind::kTab:
    case CommandKind::kCan:
    case CommandKind::kSpeedAuto:
    case CommandKind::kCaseToggle:
    case CommandKind::kSlash:
    case CommandKind::kAmtorDelay:
    case CommandKind::kKill:
    case CommandKind::kWru:
    case CommandKind::kStatus:
    case CommandKind::kFox:
    case CommandKind::kRy:
    case CommandKind::kCwId:
    case CommandKind::kFec:
    case CommandKind::kSelcalToggle:
      Check(plain, "a command without parameter that carries one");
      return;
  }
  Check(false, "a command of no known kind");
}

class Reader {
 public:
  explicit Reader(bool amtor) : amtor_(amtor) { parser_.SetAmtor(amtor); }

  void Take(const Parsed& p) {
    Check(p.count >= 0 && p.count <= 2, "more than two commands from one byte");
    for (int i = 0; i < p.count; ++i) {
      const Command& c = p.items[i];
      CheckCommand(c, amtor_);
      if (c.kind == CommandKind::kMode) {
        amtor_ = c.value == '4' || c.value == '5';
        parser_.SetAmtor(amtor_);
      }
    }
  }

  void ExpireUpTo(uint64_t now_us) {
    while (parser_.DeadlineUs() <= now_us) {
      const uint64_t deadline = parser_.DeadlineUs();
      Take(parser_.Expire(deadline));
      Check(parser_.DeadlineUs() == UINT64_MAX, "a command still pending after its gap");
    }
  }

  void Feed(uint64_t now_us, uint8_t byte) {
    ExpireUpTo(now_us);
    const bool idle = parser_.DeadlineUs() == UINT64_MAX;
    const Parsed p = parser_.Feed(now_us, byte);
    Take(p);
    const uint64_t deadline = parser_.DeadlineUs();
    Check(deadline == UINT64_MAX || deadline == now_us + CommandParser::kParamGapUs,
          "a pending command that does not time out a gap after its last byte");
    if (!idle || byte == kEsc) return;
    const char c = static_cast<char>(byte);
    if (IsPrintable(c) || byte == kCr || byte == kLf) {
      Check(p.count == 1 && p.items[0].kind == CommandKind::kText && p.items[0].value == c,
            "a text byte not passed on as text");
    } else if (byte == kTab || byte == kCan) {
      const CommandKind want = byte == kTab ? CommandKind::kTab : CommandKind::kCan;
      Check(p.count == 1 && p.items[0].kind == want, "TAB or CAN not passed on");
    } else {
      Check(p.count == 0, "a control byte turned into a command");
    }
  }

 private:
  CommandParser parser_;
  bool amtor_;
};

}  // namespace

void RunCommandParser(const uint8_t* data, std::size_t size) {
  if (size == 0) return;
  Reader reader((data[0] & 1) != 0);
  uint64_t now_us = 0;
  for (std::size_t i = 1; i < size; ++i) {
    const uint8_t byte = data[i];
    if (byte == kGapEscape && i + 1 < size) {
      const uint8_t gap = data[++i];
      if (gap != 0) {
        now_us += gap * kGapStepUs;
        continue;
      }
    }
    now_us += kCharTimeUs;
    reader.Feed(now_us, byte);
  }
  reader.ExpireUpTo(UINT64_MAX - 1);
}

}  // namespace fuzz
