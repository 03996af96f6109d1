// The unit's reading of what the PC sends: ESC commands with their parameters, TAB,
// CAN and text. Bytes may arrive one call at a time; a command is complete when its
// parameter is, and a parameter must follow its command within kParamGapUs of the
// previous byte (the PC sends each command as one string, a character time apart, and
// at least 125 ms between commands). A command left incomplete past the gap is
// dropped, except those whose parameter may be short or absent (ESC "S" with a short
// speed, ESC "A" and ESC "C" with no code), which are taken with what came.
//
// ESC "C" is the SELCAL switch in every mode; only in the AMTOR modes, letters that
// follow it within the gap make it a SEL-FEC call to that code. An unknown command is
// dropped together with the letters and digits that follow it within the gap, so a
// mistyped direct command does not turn into transmitted text. Other control bytes
// are ignored.
#pragma once

#include <cstdint>
#include <string>

namespace tono {

enum class CommandKind : uint8_t {
  kText,          // value: a printable character, CR or LF to transmit
  kTab,           // end of over
  kCan,           // clear the transmit buffer
  kMode,          // ESC "M" + digit; value the digit
  kSwitch,        // ESC "K1", "K3", "K5", "K6"; value the digit
  kInvert,        // ESC "O1" (receive), "O2" (transmit); value the digit
  kTone,          // ESC "T" + "1".."6"; value the digit
  kLine,          // ESC "L" + digit; value the digit
  kSpeedAuto,     // ESC "SA"
  kSpeed,         // ESC "S" + speed text; text
  kBitPattern,    // ESC "G" + 5 characters; text
  kStore,         // ESC "J" + "C"/"D"/"E" + text + ESC; value the letter, text
  kSelFecCode,    // ESC "F" + 4 characters; text
  kArqCode,       // ESC "H" + 4 characters; text
  kCaseToggle,    // ESC "X"
  kSlash,         // ESC "/": break the ISS (AMTOR), diddle (BAUDOT)
  kAmtorDelay,    // ESC "V"
  kKill,          // ESC "W"
  kWru,           // ESC "4"
  kStatus,        // ESC "?"
  kFox,           // ESC "Q"
  kRy,            // ESC "Y"
  kCwId,          // ESC "I"
  kFec,           // ESC "B"
  kArqCall,       // ESC "A" + code (possibly empty); text
  kSelFecCall,    // ESC "C" + code, AMTOR modes; text
  kSelcalToggle,  // ESC "C" alone
};

struct Command {
  CommandKind kind = CommandKind::kText;
  char value = 0;
  std::string text;
  bool operator==(const Command&) const = default;
};

// At most two commands come out of one byte: one that the byte ended, and its own.
struct Parsed {
  Command items[2];
  int count = 0;
  void Add(Command c) {
    if (count < 2) items[count++] = std::move(c);
  }
};

class CommandParser {
 public:
  static constexpr uint64_t kParamGapUs = 100'000;
  static constexpr std::size_t kMaxStoredText = 16;

  // Whether ESC "C" may take a code (the unit is in an AMTOR mode).
  void SetAmtor(bool amtor) { amtor_ = amtor; }

  Parsed Feed(uint64_t now_us, uint8_t byte);
  // Ends a command whose parameter stopped coming; count 0 when nothing ended.
  Parsed Expire(uint64_t now_us);
  // When a pending command times out; kNever-like UINT64_MAX when nothing is pending.
  uint64_t DeadlineUs() const;

 private:
  enum class State : uint8_t { kIdle, kEsc, kParam, kSwallow };

  void Start(char letter, Parsed& out);
  void TakeParam(uint8_t byte, Parsed& out);
  void Finish(Parsed& out);  // a short parameter ended early or timed out
  void Idle() {
    state_ = State::kIdle;
    param_.clear();
    sub_ = 0;
  }
  void Plain(uint8_t byte, Parsed& out);
  void Complete(CommandKind kind, char value, std::string text, Parsed& out);

  State state_ = State::kIdle;
  char letter_ = 0;
  char sub_ = 0;  // the second letter of ESC "J"
  std::string param_;
  uint64_t last_us_ = 0;
  bool amtor_ = false;
};

}  // namespace tono
