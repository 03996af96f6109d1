// The transmitter's push-to-talk: a serial port's RTS or DTR line, Hamlib's rigctld
// over TCP ("T 1" / "T 0", answered "RPRT 0"), or nothing (VOX keys on the audio).
// Opening checks that the way works; every call is bounded in time, so a rig daemon
// that stops answering is an error to report, never a hang.
#pragma once

#include <memory>
#include <string>

namespace tono::ptt {

class Ptt {
 public:
  virtual ~Ptt() = default;
  // false and the reason when the transmitter could not be keyed or unkeyed.
  virtual bool Set(bool on, std::string& error) = 0;
};

// how: "none", "rts:DEVICE", "dtr:DEVICE" or "rig:HOST:PORT". nullptr and the reason
// when it is malformed or cannot be opened.
std::unique_ptr<Ptt> OpenPtt(const std::string& how, std::string& error);

}  // namespace tono::ptt
