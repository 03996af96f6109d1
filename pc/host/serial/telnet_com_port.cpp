#include "pc/host/serial/telnet_com_port.h"

namespace pc::host {
namespace {

using namespace telnet;

constexpr uint8_t kOptionCodes[] = {kBinary, kSuppressGoAhead, kComPortOption};

void AppendVerb(uint8_t verb, uint8_t option, std::string& to_peer) {
  to_peer.push_back(static_cast<char>(kIac));
  to_peer.push_back(static_cast<char>(verb));
  to_peer.push_back(static_cast<char>(option));
}

void AppendEscaped(uint8_t byte, std::string& to_peer) {
  to_peer.push_back(static_cast<char>(byte));
  if (byte == kIac) to_peer.push_back(static_cast<char>(kIac));
}

}  // namespace

uint8_t ParityCode(Parity parity) {
  switch (parity) {
    case Parity::kNone:
      return kParityNone;
    case Parity::kOdd:
      return kParityOdd;
    case Parity::kEven:
      return kParityEven;
    case Parity::kMark:
      return kParityMark;
    case Parity::kSpace:
      return kParitySpace;
  }
  return kParityNone;
}

int TelnetComPort::IndexOf(uint8_t option) {
  for (int i = 0; i < kOptions; ++i) {
    if (kOptionCodes[i] == option) return i;
  }
  return -1;
}

// Both ends do BINARY and SUPPRESS-GO-AHEAD; only the client does COM-PORT-OPTION.
bool TelnetComPort::WantsLocal(int index) const {
  return index == kBin || index == kSga || (index == kCom && role_ == Role::kClient);
}

bool TelnetComPort::WantsRemote(int index) const {
  return index == kBin || index == kSga || (index == kCom && role_ == Role::kServer);
}

void TelnetComPort::Open(std::string& to_peer) {
  const Role role = role_;
  *this = TelnetComPort(role);
  for (int i = 0; i < kOptions; ++i) {
    if (WantsLocal(i)) {
      AppendVerb(kWill, kOptionCodes[i], to_peer);
      asked_local_[i] = true;
    }
    if (WantsRemote(i)) {
      AppendVerb(kDo, kOptionCodes[i], to_peer);
      asked_remote_[i] = true;
    }
  }
}

void TelnetComPort::Negotiate(uint8_t verb, uint8_t option, std::string& to_peer,
                              std::vector<ComPortEvent>& events) {
  const int i = IndexOf(option);
  const bool local_verb = verb == kDo || verb == kDont;
  const bool yes = verb == kDo || verb == kWill;
  if (i < 0 || !(local_verb ? WantsLocal(i) : WantsRemote(i))) {
    // Not ours to do: refused, and a withdrawal needs no answer.
    if (yes) AppendVerb(local_verb ? kWont : kDont, option, to_peer);
    return;
  }
  bool& enabled = local_verb ? local_[i] : remote_[i];
  bool& asked = local_verb ? asked_local_[i] : asked_remote_[i];
  const bool was = enabled;
  const bool was_asked = asked;
  if (yes != enabled) {
    enabled = yes;
    if (!asked)
      AppendVerb(local_verb ? (yes ? kWill : kWont) : (yes ? kDo : kDont), option, to_peer);
  }
  asked = false;
  if (i != kCom) return;
  if (enabled != was) {
    events.push_back(
        {yes ? ComPortEvent::Kind::kComPortAgreed : ComPortEvent::Kind::kComPortRefused});
  } else if (!yes && was_asked) {
    events.push_back({ComPortEvent::Kind::kComPortRefused});
  }
}

void TelnetComPort::EndSubnegotiation(std::vector<ComPortEvent>& events) {
  if (sb_overflow_ || sb_size_ < 2 || sb_[0] != kComPortOption) return;
  uint8_t code = sb_[1];
  if (role_ == Role::kClient) {
    if (code < kServerAnswerOffset) return;
    code = static_cast<uint8_t>(code - kServerAnswerOffset);
  }
  if (code > static_cast<uint8_t>(ComPortCommand::kPurgeData)) return;
  const auto command = static_cast<ComPortCommand>(code);
  const size_t size = sb_size_ - 2;
  const uint8_t* v = sb_ + 2;
  ComPortEvent event{ComPortEvent::Kind::kCommand, command, 0, 0};
  if (command == ComPortCommand::kSignature) {
    // Free text; only its presence is told, never its bytes.
    event.value_size = static_cast<uint8_t>(size);
  } else if (command == ComPortCommand::kSetBaudrate) {
    if (size != 4) return;
    event.value = uint32_t{v[0]} << 24 | uint32_t{v[1]} << 16 | uint32_t{v[2]} << 8 | v[3];
    event.value_size = 4;
  } else if (command == ComPortCommand::kFlowcontrolSuspend ||
             command == ComPortCommand::kFlowcontrolResume) {
    if (size != 0) return;
  } else {
    if (size > 1) return;
    if (size == 1) {
      event.value = v[0];
      event.value_size = 1;
    }
  }
  events.push_back(event);
}

void TelnetComPort::Feed(const uint8_t* bytes, size_t count, std::string& data,
                         std::string& to_peer, std::vector<ComPortEvent>& events) {
  for (size_t k = 0; k < count; ++k) {
    const uint8_t b = bytes[k];
    switch (state_) {
      case State::kData:
        if (b == kIac) {
          state_ = State::kIac;
        } else {
          data.push_back(static_cast<char>(b));
        }
        break;
      case State::kIac:
        state_ = State::kData;
        if (b == kIac) {
          data.push_back(static_cast<char>(b));
        } else if (b >= kWill && b <= kDont) {
          verb_ = b;
          state_ = State::kVerb;
        } else if (b == kSb) {
          sb_size_ = 0;
          sb_overflow_ = false;
          state_ = State::kSb;
        }
        // Any other command (NOP, GA, a stray SE ...) carries nothing for the line.
        break;
      case State::kVerb:
        state_ = State::kData;
        Negotiate(verb_, b, to_peer, events);
        break;
      case State::kSb:
      case State::kSbIac:
        if (state_ == State::kSb && b == kIac) {
          state_ = State::kSbIac;
          break;
        }
        if (state_ == State::kSbIac && b != kIac) {
          // IAC SE ends it; any other command cuts it short, and is taken as itself.
          state_ = State::kData;
          if (b == kSe) {
            EndSubnegotiation(events);
          } else {
            state_ = State::kIac;
            --k;
          }
          break;
        }
        state_ = State::kSb;
        if (sb_size_ < kMaxSubnegotiation) {
          sb_[sb_size_++] = b;
        } else {
          sb_overflow_ = true;
        }
        break;
    }
  }
}

void TelnetComPort::AppendData(const uint8_t* bytes, size_t count, std::string& to_peer) {
  for (size_t k = 0; k < count; ++k) AppendEscaped(bytes[k], to_peer);
}

void TelnetComPort::AppendCommand(ComPortCommand command, uint32_t value, uint8_t value_size,
                                  std::string& to_peer) const {
  to_peer.push_back(static_cast<char>(kIac));
  to_peer.push_back(static_cast<char>(kSb));
  to_peer.push_back(static_cast<char>(kComPortOption));
  const uint8_t code = static_cast<uint8_t>(command);
  to_peer.push_back(static_cast<char>(role_ == Role::kServer ? code + kServerAnswerOffset : code));
  for (int shift = (value_size - 1) * 8; shift >= 0 && value_size > 0; shift -= 8) {
    AppendEscaped(static_cast<uint8_t>(value >> shift), to_peer);
  }
  to_peer.push_back(static_cast<char>(kIac));
  to_peer.push_back(static_cast<char>(kSe));
}

}  // namespace pc::host
