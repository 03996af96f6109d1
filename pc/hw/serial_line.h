// The line side of a UART: what is on the other end of the serial cable. A host tty, the
// built-in unit stand-in, a test script, or nothing. The UART drives it: it hands each
// byte over when the byte has left its shift register, takes received bytes at most one
// per character time, and reads the modem lines into its status register.
#pragma once

#include <cstdint>

#include "pc/machine/machine.h"

namespace pc {

enum class Parity : uint8_t { kNone, kOdd, kEven, kMark, kSpace };

struct LineSettings {
  uint32_t baud = 0;  // 0 while the divisor is 0
  uint8_t data_bits = 8;
  Parity parity = Parity::kNone;
  uint8_t stop_bits = 1;
  bool operator==(const LineSettings&) const = default;
};

// The modem lines the PC reads.
struct ModemLines {
  bool cts = false;
  bool dsr = false;
  bool ri = false;
  bool dcd = false;
  bool operator==(const ModemLines&) const = default;
};

struct RxByte {
  uint8_t value = 0;
  bool parity_error = false;
  bool framing_error = false;
  bool break_detected = false;
};

class SerialLine {
 public:
  virtual ~SerialLine() = default;
  // Speed and framing, from the divisor latch and LCR, whenever they change.
  virtual void Configure(const LineSettings& settings) { (void)settings; }
  // DTR and RTS, from MCR, whenever they change.
  virtual void SetControl(bool dtr, bool rts) {
    (void)dtr;
    (void)rts;
  }
  // The modem lines as the line drives them now.
  virtual ModemLines Modem() const = 0;
  // Takes the next byte that has reached the UART by now_us; false when none has.
  virtual bool Receive(uint64_t now_us, RxByte& out) = 0;
  // A byte has left the UART's shift register at now_us.
  virtual void Transmit(uint64_t now_us, uint8_t byte) = 0;
  // Brings the far end up to time now_us.
  virtual void Advance(uint64_t now_us) { (void)now_us; }
  // When a byte may next be received or a modem line may next change on its own.
  virtual uint64_t NextEventUs() const { return kNever; }
};

// A port with nothing attached: no modem lines, nothing received, sent bytes vanish.
class NoLine : public SerialLine {
 public:
  ModemLines Modem() const override { return {}; }
  bool Receive(uint64_t, RxByte&) override { return false; }
  void Transmit(uint64_t, uint8_t) override {}
};

}  // namespace pc
