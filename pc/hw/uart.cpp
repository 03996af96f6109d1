#include "pc/hw/uart.h"

#include <algorithm>

namespace pc {
namespace {

constexpr uint8_t kIerWritableMask = 0x0F;
constexpr uint8_t kMcrWritableMask = 0x1F;
constexpr uint32_t kDivisorZeroActsAs = 65536;
constexpr uint32_t kMaxBaudDivisorClockHz = kUartClockHz / 16;
// How long an unread received byte is kept before a waiting one overruns it.
constexpr uint64_t kOverrunAfterChars = 4;

}  // namespace

void Uart8250::Reset(uint16_t base, int irq, Pic8259* pic) {
  // Every register to its power-on value; the line stays detached until AttachLine.
  *this = Uart8250{};
  base_ = base;
  irq_ = irq;
  pic_ = pic;
  if (pic_ != nullptr) pic_->SetIrqSource(irq_, this, false);
}

void Uart8250::AttachLine(SerialLine* line) {
  line_ = line;
  settings_sent_ = false;
  control_sent_ = false;
  if (line_ == nullptr) return;
  UpdateLineSettings();
  UpdateControlLines();
  // The lines as they stand when the cable is plugged in are no change.
  modem_ = CurrentModemLines();
}

SerialLine* Uart8250::line() const {
  return line_;
}
uint16_t Uart8250::base() const {
  return base_;
}

uint16_t Uart8250::divisor() const {
  return static_cast<uint16_t>(dll_ | (dlm_ << 8));
}

LineSettings Uart8250::Settings() const {
  LineSettings s;
  const uint32_t d = divisor();
  s.baud = d == 0 ? 0 : (kMaxBaudDivisorClockHz + d / 2) / d;
  s.data_bits = static_cast<uint8_t>(5 + (lcr_ & kLcrWordLengthMask));
  s.stop_bits = (lcr_ & kLcrTwoStopBits) ? 2 : 1;
  if (!(lcr_ & kLcrParityEnable)) {
    s.parity = Parity::kNone;
  } else if (lcr_ & kLcrStickParity) {
    s.parity = (lcr_ & kLcrEvenParity) ? Parity::kSpace : Parity::kMark;
  } else {
    s.parity = (lcr_ & kLcrEvenParity) ? Parity::kEven : Parity::kOdd;
  }
  return s;
}

uint64_t Uart8250::CharTimeUs() const {
  const uint32_t d = divisor() == 0 ? kDivisorZeroActsAs : divisor();
  const uint32_t data_bits = 5 + (lcr_ & kLcrWordLengthMask);
  const uint32_t parity_bits = (lcr_ & kLcrParityEnable) ? 1 : 0;
  // In half bits: two stop bits are one and a half with five data bits.
  uint32_t stop_half_bits = 2;
  if (lcr_ & kLcrTwoStopBits) stop_half_bits = data_bits == 5 ? 3 : 4;
  const uint64_t half_bits = 2 * (1 + data_bits + parity_bits) + stop_half_bits;
  // One bit is 16 clocks per divisor step: half_bits * 8 * d / 1.8432 MHz.
  const uint64_t clocks = half_bits * 8 * d;
  return std::max<uint64_t>(1, (clocks * 1'000'000 + kUartClockHz / 2) / kUartClockHz);
}

ModemLines Uart8250::CurrentModemLines() const {
  if (Loopback()) {
    // Loopback wires the MCR outputs back to the inputs.
    ModemLines m;
    m.cts = (mcr_ & kMcrRts) != 0;
    m.dsr = (mcr_ & kMcrDtr) != 0;
    m.ri = (mcr_ & kMcrOut1) != 0;
    m.dcd = (mcr_ & kMcrOut2) != 0;
    return m;
  }
  return line_ != nullptr ? line_->Modem() : ModemLines{};
}

void Uart8250::PollModemLines() {
  const ModemLines now = CurrentModemLines();
  if (now.cts != modem_.cts) msr_deltas_ |= kMsrDcts;
  if (now.dsr != modem_.dsr) msr_deltas_ |= kMsrDdsr;
  if (modem_.ri && !now.ri) msr_deltas_ |= kMsrTeri;  // trailing edge only
  if (now.dcd != modem_.dcd) msr_deltas_ |= kMsrDdcd;
  modem_ = now;
}

uint8_t Uart8250::PendingInterrupt() const {
  if ((ier_ & kIerLineStatus) && lsr_errors_ != 0) return kIirLineStatus;
  if ((ier_ & kIerRxData) && data_ready_) return kIirRxData;
  if ((ier_ & kIerThre) && thre_pending_) return kIirThre;
  if ((ier_ & kIerModemStatus) && msr_deltas_ != 0) return kIirModemStatus;
  return kIirNoInterrupt;
}

void Uart8250::UpdateIrq() {
  // OUT2 enables the driver onto the bus's IRQ line; in loopback the OUT2 pin is held
  // inactive, so a PC sees no interrupts from a UART in loopback mode.
  const bool level = PendingInterrupt() != kIirNoInterrupt && (mcr_ & kMcrOut2) != 0 && !Loopback();
  if (level == irq_level_) return;
  irq_level_ = level;
  if (pic_ != nullptr) pic_->SetIrqSource(irq_, this, level);
}

void Uart8250::UpdateLineSettings() {
  // Only a closed divisor latch is a finished setting; the line is told once per change.
  if (line_ == nullptr || (lcr_ & kLcrDlab)) return;
  const LineSettings s = Settings();
  if (settings_sent_ && s == configured_) return;
  configured_ = s;
  settings_sent_ = true;
  line_->Configure(s);
}

void Uart8250::UpdateControlLines() {
  const bool dtr = !Loopback() && (mcr_ & kMcrDtr) != 0;
  const bool rts = !Loopback() && (mcr_ & kMcrRts) != 0;
  if (line_ == nullptr) return;
  if (control_sent_ && dtr == dtr_out_ && rts == rts_out_) return;
  dtr_out_ = dtr;
  rts_out_ = rts;
  control_sent_ = true;
  line_->SetControl(dtr, rts);
}

void Uart8250::StoreReceived(const RxByte& byte) {
  if (data_ready_) lsr_errors_ |= kLsrOverrun;  // the unread byte is lost
  const uint8_t data_bits = static_cast<uint8_t>(5 + (lcr_ & kLcrWordLengthMask));
  rbr_ = static_cast<uint8_t>(byte.value & ((1u << data_bits) - 1));
  if (byte.parity_error) lsr_errors_ |= kLsrParity;
  if (byte.framing_error) lsr_errors_ |= kLsrFraming;
  if (byte.break_detected) {
    lsr_errors_ |= kLsrBreak;
    rbr_ = 0;
  }
  data_ready_ = true;
}

void Uart8250::StartShifting(uint8_t byte, uint64_t start_us) {
  shifting_ = true;
  shift_byte_ = byte;
  shift_done_us_ = start_us + CharTimeUs();
}

void Uart8250::FinishShifting() {
  const uint64_t done_us = shift_done_us_;
  shifting_ = false;
  if (Loopback()) {
    RxByte echoed;
    echoed.value = shift_byte_;
    StoreReceived(echoed);
  } else if (line_ != nullptr) {
    line_->Transmit(done_us, shift_byte_);
  }
  if (thr_full_) {
    // The holding register moves into the shifter: empty again, and it says so.
    thr_full_ = false;
    StartShifting(thr_, done_us);
    thre_pending_ = true;
  }
}

void Uart8250::Advance(uint64_t now_us) {
  now_us_ = std::max(now_us_, now_us);
  while (shifting_ && shift_done_us_ <= now_us_) FinishShifting();
  if (line_ != nullptr) {
    line_->Advance(now_us_);
    // A byte waiting on the line is not taken over an unread one until that has waited
    // a few character times: the host may be late to run the program, and a late run
    // must not cost a byte. A program that does not read at all still gets overruns.
    const bool rbr_free =
        !data_ready_ || now_us_ - data_ready_since_us_ >= kOverrunAfterChars * CharTimeUs();
    if (!Loopback() && now_us_ >= next_rx_us_ && rbr_free) {
      RxByte byte;
      if (line_->Receive(now_us_, byte)) {
        StoreReceived(byte);
        data_ready_since_us_ = now_us_;
        // In a stream the next byte is due one character time after this one was due,
        // not after we got round to taking it: a late look must not slow the line down.
        // A byte after a pause starts the count afresh. In a stream the receiver runs a
        // sixteenth fast, well within what a UART's start-bit sampling tolerates, so
        // that a sender at exactly the nominal rate, with a host's timing jitter, never
        // builds up a lag behind it.
        const uint64_t char_us = CharTimeUs();
        const uint64_t due = next_rx_us_;
        const bool in_stream = due != 0 && now_us_ >= due && now_us_ - due < char_us;
        next_rx_us_ = in_stream ? due + char_us - char_us / 16 : now_us_ + char_us;
      }
    }
  }
  // The modem lines are looked at when the program reads MSR, and between reads only
  // while it asked for modem-status interrupts: a host line costs a system call to ask.
  if ((ier_ & kIerModemStatus) != 0) PollModemLines();
  UpdateIrq();
}

uint64_t Uart8250::NextEventUs() const {
  uint64_t next = shifting_ ? shift_done_us_ : kNever;
  if (line_ != nullptr) {
    uint64_t line_next = line_->NextEventUs();
    if (line_next != kNever && line_next <= now_us_) {
      // Something is waiting on the line now: it can come in once the receiver is free
      // again; never a time already past, which would keep virtual time from moving.
      line_next = next_rx_us_ > now_us_ ? next_rx_us_ : now_us_ + CharTimeUs();
      if (data_ready_) {
        line_next = std::max(line_next, data_ready_since_us_ + kOverrunAfterChars * CharTimeUs());
      }
    }
    next = std::min(next, line_next);
  }
  return next;
}

void Uart8250::WriteThr(uint8_t value) {
  thre_pending_ = false;
  if (!shifting_) {
    // An idle shifter takes the byte at once, which empties the holding register again.
    StartShifting(value, now_us_);
    thre_pending_ = true;
    return;
  }
  thr_ = value;  // a byte already waiting here is overwritten, as on the chip
  thr_full_ = true;
}

uint8_t Uart8250::ReadRegister(uint16_t offset) {
  const bool dlab = (lcr_ & kLcrDlab) != 0;
  switch (offset) {
    case kUartRbr:
      if (dlab) return dll_;
      data_ready_ = false;
      return rbr_;
    case kUartIer:
      return dlab ? dlm_ : ier_;
    case kUartIir: {
      const uint8_t id = PendingInterrupt();
      // Reading IIR answers for the transmitter-empty interrupt it reports.
      if (id == kIirThre) thre_pending_ = false;
      return id;
    }
    case kUartLcr:
      return lcr_;
    case kUartMcr:
      return mcr_;
    case kUartLsr: {
      uint8_t lsr = lsr_errors_;
      if (data_ready_) lsr |= kLsrDataReady;
      if (!thr_full_) lsr |= kLsrThre;
      if (!thr_full_ && !shifting_) lsr |= kLsrTemt;
      lsr_errors_ = 0;
      return lsr;
    }
    case kUartMsr: {
      PollModemLines();
      uint8_t msr = msr_deltas_;
      if (modem_.cts) msr |= kMsrCts;
      if (modem_.dsr) msr |= kMsrDsr;
      if (modem_.ri) msr |= kMsrRi;
      if (modem_.dcd) msr |= kMsrDcd;
      msr_deltas_ = 0;
      return msr;
    }
    case kUartScr:
      return scr_;
    default:
      return 0xFF;
  }
}

void Uart8250::WriteRegister(uint16_t offset, uint8_t value) {
  const bool dlab = (lcr_ & kLcrDlab) != 0;
  switch (offset) {
    case kUartThr:
      if (dlab) {
        dll_ = value;
      } else {
        WriteThr(value);
      }
      break;
    case kUartIer:
      if (dlab) {
        dlm_ = value;
        break;
      }
      ier_ = static_cast<uint8_t>(value & kIerWritableMask);
      // Enabling the transmitter-empty interrupt while the holding register is empty
      // raises it at once (how a port probe finds the IRQ line); disabling it drops it.
      if (ier_ & kIerThre) {
        if (!thr_full_) thre_pending_ = true;
      } else {
        thre_pending_ = false;
      }
      break;
    case kUartLcr:
      lcr_ = value;
      UpdateLineSettings();
      break;
    case kUartMcr:
      mcr_ = static_cast<uint8_t>(value & kMcrWritableMask);
      UpdateControlLines();
      PollModemLines();
      break;
    case kUartScr:
      scr_ = value;
      break;
    default:
      // IIR (a FIFO control register only on later chips), LSR and MSR take no writes.
      break;
  }
}

uint8_t Uart8250::In(uint16_t port) {
  const uint8_t value = ReadRegister(static_cast<uint16_t>(port - base_));
  UpdateIrq();
  return value;
}

void Uart8250::Out(uint16_t port, uint8_t value) {
  WriteRegister(static_cast<uint16_t>(port - base_), value);
  UpdateIrq();
}

}  // namespace pc
