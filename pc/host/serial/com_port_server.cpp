#include "pc/host/serial/com_port_server.h"

namespace pc::host {
namespace {

constexpr uint8_t kDeltaCts = 0x01, kDeltaDsr = 0x02, kTrailingRi = 0x04, kDeltaCd = 0x08;
constexpr char kSignature[] = "tono-sim";

}  // namespace

void ComPortServer::Start(std::string& to_client) {
  dtr_ = rts_ = false;
  mask_ = 0xFF;
  sent_ = false;
  codec_.Open(to_client);
}

uint8_t ComPortServer::State(const ModemLines& lines) const {
  return static_cast<uint8_t>((lines.cts ? kModemCts : 0) | (lines.dsr ? kModemDsr : 0) |
                              (lines.ri ? kModemRi : 0) | (lines.dcd ? kModemCd : 0));
}

void ComPortServer::SendModemState(uint8_t changed, std::string& to_client) {
  codec_.AppendCommand(ComPortCommand::kNotifyModemstate,
                       static_cast<uint8_t>((State(lines_) | changed) & mask_), 1, to_client);
  sent_ = true;
}

void ComPortServer::UpdateModem(const ModemLines& lines, std::string& to_client) {
  const uint8_t before = State(lines_);
  const uint8_t now = State(lines);
  lines_ = lines;
  if (!codec_.com_port_agreed()) return;
  const uint8_t differ = before ^ now;
  if (sent_ && (differ & mask_) == 0) return;
  uint8_t changed = 0;
  if ((differ & kModemCts) != 0) changed |= kDeltaCts;
  if ((differ & kModemDsr) != 0) changed |= kDeltaDsr;
  if ((differ & kModemCd) != 0) changed |= kDeltaCd;
  if ((before & kModemRi) != 0 && (now & kModemRi) == 0) changed |= kTrailingRi;
  SendModemState(sent_ ? changed : 0, to_client);
}

void ComPortServer::OnCommand(const ComPortEvent& event, std::string& to_client) {
  const auto answer = [&](uint32_t value, uint8_t size) {
    codec_.AppendCommand(event.command, value, size, to_client);
  };
  switch (event.command) {
    case ComPortCommand::kSignature:
      if (event.value_size == 0) {
        codec_.AppendCommand(ComPortCommand::kSignature, 0, 0, to_client);
        // The signature's text goes inside the subnegotiation, before its IAC SE.
        to_client.insert(to_client.size() - 2, kSignature);
      }
      break;
    case ComPortCommand::kSetBaudrate:
      answer(line_.baud, 4);
      break;
    case ComPortCommand::kSetDatasize:
      answer(line_.data_bits, 1);
      break;
    case ComPortCommand::kSetParity:
      answer(ParityCode(line_.parity), 1);
      break;
    case ComPortCommand::kSetStopsize:
      answer(StopsizeCode(line_.stop_bits), 1);
      break;
    case ComPortCommand::kSetControl:
      switch (event.value) {
        case kControlDtrOn:
        case kControlDtrOff:
          dtr_ = event.value == kControlDtrOn;
          answer(event.value, 1);
          break;
        case kControlRtsOn:
        case kControlRtsOff:
          rts_ = event.value == kControlRtsOn;
          answer(event.value, 1);
          break;
        case 7:  // what DTR is
          answer(dtr_ ? kControlDtrOn : kControlDtrOff, 1);
          break;
        case 10:  // what RTS is
          answer(rts_ ? kControlRtsOn : kControlRtsOff, 1);
          break;
        default:
          // Flow control is none, whatever is asked; there is no break to send.
          answer(kControlNoFlowControl, 1);
          break;
      }
      break;
    case ComPortCommand::kSetModemstateMask:
      if (event.value_size == 1) mask_ = static_cast<uint8_t>(event.value);
      answer(mask_, 1);
      SendModemState(0, to_client);
      break;
    case ComPortCommand::kNotifyModemstate:
      SendModemState(0, to_client);
      break;
    case ComPortCommand::kSetLinestateMask:
    case ComPortCommand::kPurgeData:
      answer(event.value, 1);
      break;
    default:
      break;
  }
}

void ComPortServer::Feed(const uint8_t* bytes, size_t count, std::string& data,
                         std::string& to_client) {
  events_.clear();
  codec_.Feed(bytes, count, data, to_client, events_);
  for (const ComPortEvent& event : events_) {
    if (event.kind == ComPortEvent::Kind::kComPortAgreed) {
      SendModemState(0, to_client);
    } else if (event.kind == ComPortEvent::Kind::kCommand) {
      OnCommand(event, to_client);
    }
  }
}

}  // namespace pc::host
