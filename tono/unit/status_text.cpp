/*
 * Builds the status answer as one string from the settings and the AMTOR state. Small helpers turn
 * single fields into words, and StatusText appends their results in a fixed order; nothing is kept
 * between calls.
 */
#include "tono/unit/status_text.h"

namespace tono {
namespace {

const char* OnOff(bool on) {
  return on ? "ON" : "OFF";
}

std::string OrDashes(const std::string& s) {
  return s.empty() ? "----" : s;
}

// 4545 -> "45.45", 4500 -> "45", 4550 -> "45.5".
std::string Baud(uint32_t centibaud) {
  std::string text = std::to_string(centibaud / 100);
  const uint32_t rest = centibaud % 100;
  if (rest != 0) {
    text += '.';
    // The tenths digit is written even when it is 0: 4505 gives rest 5 and "45.05", not "45.5".
    text += static_cast<char>('0' + rest / 10);
    if (rest % 10 != 0) text += static_cast<char>('0' + rest % 10);
  }
  return text;
}

std::string SpeedText(const UnitSettings& s) {
  switch (AirModeOf(s.mode)) {
    case AirMode::kCw:
      return "20 WPM";
    case AirMode::kAmtor:
      return "100 BD";
    case AirMode::kRtty:
    case AirMode::kAscii:
      break;
  }
  return Baud(BaudotSpeedCentibaud(s)) + " BD" + (s.speed_auto ? " AUTO" : "");
}

std::string ShiftText(char tone_digit) {
  static constexpr const char* kShifts[] = {"170", "425", "850"};
  // Digits 1 to 3 are the low tones and 4 to 6 the high ones, with the same three shifts: '5'
  // gives d = 4 and 4 % 3 = 1, so "SHIFT 425 HIGH". Anything outside 1 to 6 reads as '1'.
  const int d = tone_digit >= '1' && tone_digit <= '6' ? tone_digit - '1' : 0;
  return std::string("SHIFT ") + kShifts[d % 3] + (d < 3 ? " LOW" : " HIGH");
}

const char* AmtorText(AmtorState state) {
  switch (state) {
    case AmtorState::kStandby:
      return "WAIT";
    case AmtorState::kFec:
      return "FEC";
    case AmtorState::kCalling:
      return "CALLING";
    case AmtorState::kIss:
      return "ISS";
    case AmtorState::kIrs:
      return "IRS";
  }
  return "WAIT";
}

}  // namespace

std::string StatusText(const UnitSettings& s, AmtorState amtor, const std::string& selfec_target) {
  std::string text;
  // The pieces are views, some of temporary strings that end with the full expression of the call,
  // so they are copied into text at once.
  const auto add = [&text](std::initializer_list<std::string_view> pieces) {
    for (const std::string_view piece : pieces) text.append(piece);
  };
  add({"\r\nTHETA-777 MODE ", ModeName(s.mode), " ", SpeedText(s), " ", ShiftText(s.tone_digit),
       " RX ", s.rx_inverted ? "INV" : "NOR", " TX ", s.tx_inverted ? "INV" : "NOR", "\r\n"});
  add({"CALL ", s.station_call.empty() ? std::string_view("--------") : s.station_call, " ARQ ",
       OrDashes(s.arq_code), " SELFEC ", OrDashes(s.selfec_code), " SELCAL ", OnOff(s.selcal_on),
       " ", OrDashes(s.selcal_on_code), "/", OrDashes(s.selcal_off_code), "\r\n"});
  add({"ANTI-NOISE ", OnOff(s.anti_noise), " USOS ", OnOff(s.us_on_space), " WRU ", OnOff(s.wru),
       " CASE ", s.lower_case ? "LOWER" : "UPPER", " K1 ", OnOff(s.k1), " L",
       std::string_view(&s.line_digit, 1), "\r\n"});
  add({"AMTOR ", AmtorText(amtor)});
  // A target passed in with any other state is not shown.
  if (amtor == AmtorState::kFec && !selfec_target.empty()) add({" TO ", selfec_target});
  add({" DELAY ", OnOff(s.amtor_delay), " DIDDLE ", OnOff(s.diddle), " BIT-INV ", s.bit_pattern,
       "\r\n"});
  return text;
}

}  // namespace tono
