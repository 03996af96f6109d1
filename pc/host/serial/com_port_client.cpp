#include "pc/host/serial/com_port_client.h"

#include <algorithm>
#include <utility>

namespace pc::host {
namespace {

const char* ParityName(uint32_t code) {
  switch (code) {
    case kParityNone:
      return "no";
    case kParityOdd:
      return "odd";
    case kParityEven:
      return "even";
    case kParityMark:
      return "mark";
    case kParitySpace:
      return "space";
    default:
      return "unknown";
  }
}

const char* StopsizeName(uint32_t code) {
  switch (code) {
    case kStopsize1:
      return "1";
    case kStopsize2:
      return "2";
    case kStopsize15:
      return "1.5";
    default:
      return "unknown";
  }
}

}  // namespace

std::string ComPortClient::Wanted() const {
  static constexpr char kParityLetter[] = {'N', 'O', 'E', 'M', 'S'};
  return std::to_string(settings_.baud) + " " + std::to_string(settings_.data_bits) +
         kParityLetter[static_cast<int>(settings_.parity)] + std::to_string(settings_.stop_bits);
}

void ComPortClient::Start(uint64_t now_us, std::string& to_server) {
  now_us_ = now_us;
  for (Asked& a : asked_) a = {};
  waiting_ = false;
  modem_state_ = 0;
  no_modem_lines_ = false;
  refused_told_ = false;
  negotiating_ = true;
  negotiation_deadline_us_ = kNever;
  codec_.Open(to_server);
}

void ComPortClient::Ask(Setting setting, uint32_t value, std::string& to_server) {
  Asked& a = asked_[setting];
  a.value = value;
  ++a.outstanding;
  switch (setting) {
    case kBaud:
      codec_.AppendCommand(ComPortCommand::kSetBaudrate, value, 4, to_server);
      break;
    case kDataSize:
      codec_.AppendCommand(ComPortCommand::kSetDatasize, value, 1, to_server);
      break;
    case kParity:
      codec_.AppendCommand(ComPortCommand::kSetParity, value, 1, to_server);
      break;
    case kStopSize:
      codec_.AppendCommand(ComPortCommand::kSetStopsize, value, 1, to_server);
      break;
    case kDtr:
    case kRts:
      codec_.AppendCommand(ComPortCommand::kSetControl, value, 1, to_server);
      break;
    case kSettings:
      break;
  }
  if (!waiting_) settings_sent_us_ = now_us_;
  waiting_ = true;
}

void ComPortClient::SendSettings(bool whole, std::string& to_server) {
  if (!codec_.com_port_agreed()) return;
  const auto ask_if = [&](Setting s, uint32_t value) {
    if (whole || asked_[s].value != value) Ask(s, value, to_server);
  };
  // A divisor of 0 gives no speed: the UART as it powers up, not yet set by the
  // program, whose framing (5 data bits) is no setting either. The far end keeps what
  // it has until the program sets a speed.
  if (settings_.baud != 0) {
    ask_if(kBaud, settings_.baud);
    ask_if(kDataSize, settings_.data_bits);
    ask_if(kParity, ParityCode(settings_.parity));
    ask_if(kStopSize, StopsizeCode(settings_.stop_bits));
  }
  if (whole) {
    codec_.AppendCommand(ComPortCommand::kSetControl, kControlNoFlowControl, 1, to_server);
  }
  ask_if(kDtr, dtr_ ? kControlDtrOn : kControlDtrOff);
  ask_if(kRts, rts_ ? kControlRtsOn : kControlRtsOff);
  if (whole) {
    codec_.AppendCommand(ComPortCommand::kSetLinestateMask, 0, 1, to_server);
    codec_.AppendCommand(ComPortCommand::kSetModemstateMask, kModemMask, 1, to_server);
  }
}

void ComPortClient::Configure(const LineSettings& settings, std::string& to_server) {
  settings_ = settings;
  SendSettings(false, to_server);
}

void ComPortClient::SetControl(bool dtr, bool rts, std::string& to_server) {
  dtr_ = dtr;
  rts_ = rts;
  SendSettings(false, to_server);
}

void ComPortClient::Problem(Setting setting, const std::string& text) {
  if (setting != kSettings) {
    if (asked_[setting].told) return;
    asked_[setting].told = true;
  }
  reports_.push_back({text, true});
}

void ComPortClient::Answered(Setting setting, uint32_t value) {
  Asked& a = asked_[setting];
  if (a.outstanding > 0) --a.outstanding;
  a.answered = true;
  // Only the answer to the last request says what the port is set to now.
  if (a.outstanding > 0 || value == a.value) return;
  std::string got;
  switch (setting) {
    case kBaud:
      got = std::to_string(value) + " bit/s";
      break;
    case kDataSize:
      got = std::to_string(value) + " data bits";
      break;
    case kParity:
      got = std::string(ParityName(value)) + " parity";
      break;
    case kStopSize:
      got = std::string(StopsizeName(value)) + " stop bits";
      break;
    default:
      got = "the control lines otherwise";
      break;
  }
  Problem(setting, "refused " + Wanted() + " (it set " + got + ")");
}

void ComPortClient::OnEvent(const ComPortEvent& event, std::string& to_server) {
  if (event.kind != ComPortEvent::Kind::kCommand) negotiating_ = false;
  if (event.kind == ComPortEvent::Kind::kComPortAgreed) {
    SendSettings(true, to_server);
    return;
  }
  if (event.kind == ComPortEvent::Kind::kComPortRefused) {
    if (!refused_told_) {
      reports_.push_back({"does not speak RFC 2217 (it refused COM-PORT-OPTION)", true});
    }
    refused_told_ = true;
    return;
  }
  if (event.value_size == 0) return;
  switch (event.command) {
    case ComPortCommand::kSetBaudrate:
      Answered(kBaud, event.value);
      break;
    case ComPortCommand::kSetDatasize:
      Answered(kDataSize, event.value);
      break;
    case ComPortCommand::kSetParity:
      Answered(kParity, event.value);
      break;
    case ComPortCommand::kSetStopsize:
      Answered(kStopSize, event.value);
      break;
    case ComPortCommand::kSetControl:
      if (event.value == kControlDtrOn || event.value == kControlDtrOff) {
        Answered(kDtr, event.value);
      } else if (event.value == kControlRtsOn || event.value == kControlRtsOff) {
        Answered(kRts, event.value);
      }
      break;
    case ComPortCommand::kNotifyModemstate:
      modem_state_ = static_cast<uint8_t>(event.value);
      break;
    default:
      break;
  }
}

void ComPortClient::Feed(uint64_t now_us, const uint8_t* bytes, size_t count, std::string& data,
                         std::string& to_server) {
  now_us_ = now_us;
  events_.clear();
  codec_.Feed(bytes, count, data, to_server, events_);
  for (const ComPortEvent& event : events_) OnEvent(event, to_server);
}

uint64_t ComPortClient::NextCheckUs() const {
  uint64_t next = waiting_ ? settings_sent_us_ + kAnswerWaitUs : kNever;
  if (negotiating_)
    next = std::min(next, negotiation_deadline_us_ == kNever ? now_us_ : negotiation_deadline_us_);
  return next;
}

void ComPortClient::Tick(uint64_t now_us) {
  now_us_ = now_us;
  if (negotiating_ && negotiation_deadline_us_ == kNever) {
    negotiation_deadline_us_ = now_us + kAnswerWaitUs;
  } else if (negotiating_ && now_us >= negotiation_deadline_us_) {
    negotiating_ = false;
    reports_.push_back({"does not speak RFC 2217 (no answer to COM-PORT-OPTION)", true});
  }
  if (!waiting_ || now_us < settings_sent_us_ + kAnswerWaitUs) return;
  waiting_ = false;
  bool unanswered = false;
  for (int s = kBaud; s <= kStopSize; ++s) {
    if (asked_[s].outstanding > 0 && !asked_[s].answered) unanswered = true;
  }
  const bool lines_unanswered = asked_[kDtr].outstanding > 0 && asked_[kRts].outstanding > 0 &&
                                !asked_[kDtr].answered && !asked_[kRts].answered;
  if (unanswered) {
    Problem(kSettings, "did not confirm " + Wanted());
  } else if (lines_unanswered && !no_modem_lines_) {
    no_modem_lines_ = true;
    reports_.push_back(
        {"has no modem lines (DTR and RTS not confirmed): CTS, DSR and DCD "
         "read as on, and sending is held back only by the network",
         false});
  }
  for (Asked& a : asked_) a.outstanding = 0;
}

ModemLines ComPortClient::Modem() const {
  if (no_modem_lines_) return {true, true, false, true};
  return {(modem_state_ & kModemCts) != 0, (modem_state_ & kModemDsr) != 0,
          (modem_state_ & kModemRi) != 0, (modem_state_ & kModemCd) != 0};
}

bool ComPortClient::TakeReport(Report& report) {
  if (reports_.empty()) return false;
  report = std::move(reports_.front());
  reports_.pop_front();
  return true;
}

}  // namespace pc::host
