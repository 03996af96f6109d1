// Telnet with the COM-PORT-OPTION (RFC 2217), the way ser2net shares a serial port over
// the network: the codec both ends use, pure (bytes in, line data, replies and events
// out) and incremental, so a command may be split across reads.
//
// Open gives the negotiation that starts a connection: the client offers COM-PORT-OPTION
// (WILL 44), each side asks for BINARY both ways and SUPPRESS-GO-AHEAD; the server asks
// the client for COM-PORT-OPTION (DO 44). An option is answered only when the answer
// changes its state, so two ends never loop; an option nobody here speaks is refused.
//
// Feed takes the peer's bytes: data for the line (IAC IAC is one FFh) goes to data,
// what the codec answers by itself (negotiation) to to_peer, and what the peer said to
// events: COM-PORT-OPTION agreed or refused, and each COM-PORT command, numbered as the
// client sends it (a server's answer has its 100 taken off). A subnegotiation longer
// than kMaxSubnegotiation, or of a size its command does not have, is dropped whole;
// nothing of a Telnet command ever reaches data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/hw/serial_line.h"

namespace pc::host {

namespace telnet {
inline constexpr uint8_t kIac = 255;
inline constexpr uint8_t kDont = 254;
inline constexpr uint8_t kDo = 253;
inline constexpr uint8_t kWont = 252;
inline constexpr uint8_t kWill = 251;
inline constexpr uint8_t kSb = 250;
inline constexpr uint8_t kSe = 240;
inline constexpr uint8_t kBinary = 0;
inline constexpr uint8_t kEcho = 1;
inline constexpr uint8_t kSuppressGoAhead = 3;
inline constexpr uint8_t kComPortOption = 44;
}  // namespace telnet

// COM-PORT-OPTION commands as the client sends them; the server answers with 100 added.
enum class ComPortCommand : uint8_t {
  kSignature = 0,
  kSetBaudrate = 1,
  kSetDatasize = 2,
  kSetParity = 3,
  kSetStopsize = 4,
  kSetControl = 5,
  kNotifyLinestate = 6,
  kNotifyModemstate = 7,
  kFlowcontrolSuspend = 8,
  kFlowcontrolResume = 9,
  kSetLinestateMask = 10,
  kSetModemstateMask = 11,
  kPurgeData = 12,
};
inline constexpr uint8_t kServerAnswerOffset = 100;

// SET-PARITY and SET-STOPSIZE values (0 asks for the current one).
inline constexpr uint8_t kParityNone = 1, kParityOdd = 2, kParityEven = 3, kParityMark = 4,
                         kParitySpace = 5;
inline constexpr uint8_t kStopsize1 = 1, kStopsize2 = 2, kStopsize15 = 3;
// A line's parity and stop bits as SET-PARITY and SET-STOPSIZE give them.
uint8_t ParityCode(Parity parity);
inline uint8_t StopsizeCode(uint8_t stop_bits) {
  return stop_bits >= 2 ? kStopsize2 : kStopsize1;
}
// SET-CONTROL values used here.
inline constexpr uint8_t kControlNoFlowControl = 1;
inline constexpr uint8_t kControlDtrOn = 8, kControlDtrOff = 9;
inline constexpr uint8_t kControlRtsOn = 11, kControlRtsOff = 12;
// NOTIFY-MODEMSTATE bits.
inline constexpr uint8_t kModemCd = 0x80, kModemRi = 0x40, kModemDsr = 0x20, kModemCts = 0x10;

struct ComPortEvent {
  enum class Kind : uint8_t { kComPortAgreed, kComPortRefused, kCommand };
  Kind kind = Kind::kCommand;
  ComPortCommand command = ComPortCommand::kSignature;
  uint32_t value = 0;      // the baud rate, or the command's one value byte
  uint8_t value_size = 0;  // 0: a bare command (a request for the current value)
  bool operator==(const ComPortEvent&) const = default;
};

class TelnetComPort {
 public:
  enum class Role : uint8_t { kClient, kServer };
  static constexpr size_t kMaxSubnegotiation = 64;

  explicit TelnetComPort(Role role) : role_(role) {}

  // The negotiation that opens a connection; also forgets the last one.
  void Open(std::string& to_peer);
  void Feed(const uint8_t* bytes, size_t count, std::string& data, std::string& to_peer,
            std::vector<ComPortEvent>& events);
  // Line data for the peer, each FFh doubled.
  static void AppendData(const uint8_t* bytes, size_t count, std::string& to_peer);
  // A COM-PORT-OPTION command with value_size value bytes (4 for a baud rate, else 0 or
  // 1), FFh doubled; a server's is sent as the answer to command.
  void AppendCommand(ComPortCommand command, uint32_t value, uint8_t value_size,
                     std::string& to_peer) const;

  bool com_port_agreed() const { return role_ == Role::kClient ? local_[kCom] : remote_[kCom]; }
  Role role() const { return role_; }

 private:
  // The options this codec keeps state for, by index.
  static constexpr int kBin = 0, kSga = 1, kCom = 2, kOptions = 3;
  static int IndexOf(uint8_t option);
  bool WantsLocal(int index) const;
  bool WantsRemote(int index) const;
  void Negotiate(uint8_t verb, uint8_t option, std::string& to_peer,
                 std::vector<ComPortEvent>& events);
  void EndSubnegotiation(std::vector<ComPortEvent>& events);

  enum class State : uint8_t { kData, kIac, kVerb, kSb, kSbIac };
  Role role_;
  State state_ = State::kData;
  uint8_t verb_ = 0;
  bool local_[kOptions] = {};   // we do it (we said WILL and heard DO)
  bool remote_[kOptions] = {};  // the peer does it
  bool asked_local_[kOptions] = {};
  bool asked_remote_[kOptions] = {};
  uint8_t sb_[kMaxSubnegotiation] = {};
  size_t sb_size_ = 0;
  bool sb_overflow_ = false;
};

}  // namespace pc::host
