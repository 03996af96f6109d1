// What the unit does with each command and text byte from the PC.
#include "tono/unit/status_text.h"
#include "tono/unit/unit.h"

namespace tono {
namespace {

constexpr const char* kFoxText = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 1234567890";

// Any digit without a case of its own, not just "2" and "3", gives Baudot, so SelectMode gets a
// usable mode whatever it is passed.
UnitMode ModeOfDigit(char digit) {
  switch (digit) {
    case '0':
      return UnitMode::kAuto;
    case '1':
      return UnitMode::kAscii;
    case '4':
      return UnitMode::kAmtor;
    case '5':
      return UnitMode::kAmtorL;
    case '6':
      return UnitMode::kBitInv;
    case '7':
      return UnitMode::kCw;
    default:
      break;  // "2" and "3" are both Baudot
  }
  return UnitMode::kBaudot;
}

}  // namespace

// One byte can complete several commands or none, and they run in the order parsed. TuneAir
// follows once, after the last of them, because many commands change nothing but settings_: this
// call carries the new settings to the air, and ends the over there if a command has unkeyed the
// transmitter.
void Unit::HandleByte(uint64_t now_us, uint8_t byte) {
  const Parsed parsed = parser_.Feed(now_us, byte);
  for (int i = 0; i < parsed.count; ++i) Execute(now_us, parsed.items[i]);
  TuneAir(now_us);
}

void Unit::Execute(uint64_t now_us, const Command& command) {
  UnitSettings& s = settings_;
  switch (command.kind) {
    case CommandKind::kText:
      return TakeText(now_us, command.value);
    case CommandKind::kTab:
      // A TAB goes to the transmitter without the OnAirChar conversion that TakeText gives to
      // text, but under the same transmit-mode condition.
      if (IsTransmitMode(s.mode)) tx_.Accept(now_us, '\t');
      return;
    case CommandKind::kCan:
      return tx_.Clear();
    case CommandKind::kMode:
      return SelectMode(now_us, command.value);
    case CommandKind::kSwitch:
      return Switch(command.value);
    case CommandKind::kInvert:
      if (command.value == '1') {
        s.rx_inverted = !s.rx_inverted;
      } else {
        s.tx_inverted = !s.tx_inverted;
      }
      return;
    case CommandKind::kTone:
      s.tone_digit = command.value;
      return;
    case CommandKind::kLine:
      s.line_digit = command.value;
      return;
    case CommandKind::kSpeedAuto:
      // speed_centibaud keeps its last value, which BaudotSpeedCentibaud ignores while speed_auto
      // is set.
      s.speed_auto = true;
      return UpdatePacing(now_us);
    case CommandKind::kSpeed: {
      const uint32_t centibaud = ParseSpeedCentibaud(command.text);
      // A refused speed leaves both the old speed and speed_auto as they were.
      if (centibaud == 0) return;  // not a speed the unit runs
      s.speed_centibaud = centibaud;
      s.speed_auto = false;
      return UpdatePacing(now_us);
    }
    case CommandKind::kBitPattern:
      s.bit_pattern = command.text;
      return;
    case CommandKind::kStore:
      if (command.value == 'C') {
        s.selcal_on_code = command.text;
      } else if (command.value == 'D') {
        s.selcal_off_code = command.text;
      } else {
        s.station_call = command.text;
      }
      return;
    case CommandKind::kSelFecCode:
      s.selfec_code = command.text;
      return;
    case CommandKind::kArqCode:
      s.arq_code = command.text;
      return;
    case CommandKind::kCaseToggle:
      s.lower_case = !s.lower_case;
      return;
    case CommandKind::kSlash:
      // The command has two meanings: the diddle switch outside AMTOR, and the break-in within it,
      // where it does nothing unless the other station is sending.
      if (!IsAmtorMode(s.mode)) {
        s.diddle = !s.diddle;
      } else if (amtor_ == AmtorState::kIrs) {
        // Break-in: this side takes the link over; the other side's over is cut.
        amtor_ = AmtorState::kIss;
        // amtor_ is already kIss by now, so when FollowAirLink sees the air's link turn to kIss it
        // finds the two in agreement and changes nothing.
        if (air_ != nullptr) air_->ArqBreak();
        UpdatePacing(now_us);
      }
      return;
    case CommandKind::kAmtorDelay:
      s.amtor_delay = !s.amtor_delay;
      return;
    case CommandKind::kKill:
      if (!IsAmtorMode(s.mode)) return;
      tx_.Reset();
      return ToStandby(now_us);
    case CommandKind::kWru:
      s.wru = !s.wru;
      return;
    case CommandKind::kStatus:
      return output_.Push(now_us, StatusText(s, amtor_, selfec_target_));
    case CommandKind::kFox: {
      std::string text = std::string("\r\n") + kFoxText;
      if (!s.station_call.empty()) text += " DE " + s.station_call;
      return QueueTestText(now_us, text + "\r\n", false);
    }
    case CommandKind::kRy: {
      std::string text = "\r\n";
      // 34 pairs make a line of 68 characters between the two line ends.
      for (int i = 0; i < 34; ++i) text += "RY";
      return QueueTestText(now_us, text + "\r\n", false);
    }
    case CommandKind::kCwId:
      // The identification needs a stored call. The last argument has its text converted for CW
      // even when the unit is in ASCII or Baudot.
      if (IsAmtorMode(s.mode) || s.station_call.empty()) return;
      return QueueTestText(now_us, "DE " + s.station_call + "\r\n", true);
    case CommandKind::kFec:
      if (s.mode == UnitMode::kAmtor) StartFec(now_us);
      return;
    case CommandKind::kArqCall:
      if (s.mode == UnitMode::kAmtor) StartArqCall(now_us, command.text);
      return;
    case CommandKind::kSelFecCall:
      if (s.mode == UnitMode::kAmtor && command.text.size() == 4) {
        StartFec(now_us);
        // StartFec refuses while a call or a link is up, so the target is stored only if FEC is
        // really on; TuneAir then hands it to the air as the selcall.
        if (amtor_ == AmtorState::kFec) selfec_target_ = command.text;
      }
      return;
    case CommandKind::kSelcalToggle:
      s.selcal_on = !s.selcal_on;
      return;
  }
}

void Unit::SelectMode(uint64_t now_us, char digit) {
  // A mode change stops whatever was going on: the over, the link, the buffer.
  tx_.Reset();
  echo_.Reset();
  settings_.mode = ModeOfDigit(digit);
  // The byte being handled has already been parsed, so the parser's new setting counts from the
  // next byte on.
  parser_.SetAmtor(IsAmtorMode(settings_.mode));
  ToStandby(now_us);
}

void Unit::Switch(char digit) {
  switch (digit) {
    case '1':
      settings_.k1 = !settings_.k1;
      return;
    case '3':
      settings_.us_on_space = !settings_.us_on_space;
      return;
    case '5':
      settings_.anti_noise = false;
      return;
    default:
      settings_.anti_noise = true;
      return;
  }
}

void Unit::TakeText(uint64_t now_us, char c) {
  if (!IsTransmitMode(settings_.mode)) return;  // a receive-only mode keys nothing
  char on_air = 0;
  if (!OnAirChar(AirModeOf(settings_.mode), static_cast<uint8_t>(c), on_air)) return;
  tx_.Accept(now_us, on_air);  // a full buffer loses the character
}

void Unit::StartFec(uint64_t now_us) {
  // A call still waiting for its answer is refused as well. FEC already running is let through, so
  // a SEL-FEC call can change its target without going to standby first.
  if (amtor_ != AmtorState::kStandby && amtor_ != AmtorState::kFec) return;  // linked
  amtor_ = AmtorState::kFec;
  UpdatePacing(now_us);
}

// A call may start from standby or FEC, or replace one still unanswered, which then gets a fresh
// timeout. The state and the deadline are set even with no air attached.
void Unit::StartArqCall(uint64_t now_us, const std::string& code) {
  if (amtor_ == AmtorState::kIss || amtor_ == AmtorState::kIrs) return;  // already linked
  if (code.size() != 4) return;                                          // nobody to call
  amtor_ = AmtorState::kCalling;
  selfec_target_.clear();
  call_end_us_ = now_us + kArqCallTimeoutUs;
  UpdatePacing(now_us);
  if (air_ != nullptr) air_->ArqCall(code);
}

void Unit::ToStandby(uint64_t now_us, bool at_once) {
  // When FollowAirLink comes here because the air dropped the link itself, ArqState is already
  // kStandby and no stop is sent back.
  if (air_ != nullptr && air_->ArqState() != ArqLink::kStandby) air_->ArqStop(at_once);
  amtor_ = AmtorState::kStandby;
  // The largest time value means that no call is waiting for an answer.
  call_end_us_ = UINT64_MAX;
  selfec_target_.clear();
  UpdatePacing(now_us);
}

// The unit's mode must be a transmit mode even when cw picks the CW conversion. Characters with no
// on-air form are left out, and the rest is queued as one string instead of one character at a
// time as in TakeText.
void Unit::QueueTestText(uint64_t now_us, const std::string& text, bool cw) {
  if (!IsTransmitMode(settings_.mode)) return;
  const AirMode mode = cw ? AirMode::kCw : AirModeOf(settings_.mode);
  std::string on_air;
  for (char c : text) {
    char out = 0;
    if (OnAirChar(mode, static_cast<uint8_t>(c), out)) on_air += out;
  }
  tx_.QueueOwnText(now_us, on_air, cw);
}

}  // namespace tono
