// The 8250/16450 UART of a serial port: receive buffer / transmitter holding register,
// IER, IIR with its priorities (line status, received data, transmitter empty, modem
// status), LCR with the divisor latch, MCR (DTR, RTS, OUT1, OUT2, loop), LSR, MSR with
// delta bits, scratch register. At most one character moves each way per character
// time at the programmed speed; a byte arriving on an idle line is taken at once. The
// interrupt output reaches the PIC only while OUT2 is set. Writing IER with bit 1 set
// while the holding register is empty raises the transmitter-empty interrupt at once.
#pragma once

#include <cstdint>

#include "pc/hw/pic.h"
#include "pc/hw/serial_line.h"

namespace pc {

// Register offsets and bits.
inline constexpr uint16_t kUartRbr = 0, kUartThr = 0, kUartIer = 1, kUartIir = 2, kUartLcr = 3,
                          kUartMcr = 4, kUartLsr = 5, kUartMsr = 6, kUartScr = 7;
inline constexpr uint8_t kIerRxData = 0x01, kIerThre = 0x02, kIerLineStatus = 0x04,
                         kIerModemStatus = 0x08;
inline constexpr uint8_t kIirNoInterrupt = 0x01, kIirModemStatus = 0x00, kIirThre = 0x02,
                         kIirRxData = 0x04, kIirLineStatus = 0x06;
inline constexpr uint8_t kLcrWordLengthMask = 0x03, kLcrTwoStopBits = 0x04, kLcrParityEnable = 0x08,
                         kLcrEvenParity = 0x10, kLcrStickParity = 0x20, kLcrBreak = 0x40,
                         kLcrDlab = 0x80;
inline constexpr uint8_t kMcrDtr = 0x01, kMcrRts = 0x02, kMcrOut1 = 0x04, kMcrOut2 = 0x08,
                         kMcrLoop = 0x10;
inline constexpr uint8_t kLsrDataReady = 0x01, kLsrOverrun = 0x02, kLsrParity = 0x04,
                         kLsrFraming = 0x08, kLsrBreak = 0x10, kLsrThre = 0x20, kLsrTemt = 0x40;
inline constexpr uint8_t kMsrDcts = 0x01, kMsrDdsr = 0x02, kMsrTeri = 0x04, kMsrDdcd = 0x08,
                         kMsrCts = 0x10, kMsrDsr = 0x20, kMsrRi = 0x40, kMsrDcd = 0x80;
inline constexpr uint32_t kUartClockHz = 1'843'200;

class Uart8250 : public PortDevice {
 public:
  // A UART at base whose interrupt output is wired to irq of pic.
  void Reset(uint16_t base, int irq, Pic8259* pic);
  // The far end of the cable; nullptr means nothing attached.
  void AttachLine(SerialLine* line);
  SerialLine* line() const;
  uint16_t base() const;

  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;
  void Advance(uint64_t now_us) override;
  uint64_t NextEventUs() const override;

  // One character time (start, data, parity, stop bits) at the programmed speed.
  uint64_t CharTimeUs() const;
  // Speed and framing as the divisor latch and LCR program them.
  LineSettings Settings() const;
  uint16_t divisor() const;

 private:
  uint8_t ReadRegister(uint16_t offset);
  void WriteRegister(uint16_t offset, uint8_t value);
  void WriteThr(uint8_t value);
  void StartShifting(uint8_t byte, uint64_t start_us);
  void FinishShifting();
  void StoreReceived(const RxByte& byte);
  void PollModemLines();
  ModemLines CurrentModemLines() const;
  uint8_t PendingInterrupt() const;
  void UpdateIrq();
  void UpdateLineSettings();
  void UpdateControlLines();
  bool Loopback() const { return (mcr_ & kMcrLoop) != 0; }

  uint16_t base_ = 0;
  int irq_ = -1;
  Pic8259* pic_ = nullptr;
  SerialLine* line_ = nullptr;

  uint8_t dll_ = 0, dlm_ = 0, ier_ = 0, lcr_ = 0, mcr_ = 0, scr_ = 0;
  uint8_t rbr_ = 0;
  uint8_t lsr_errors_ = 0;  // OE, PE, FE, BI until LSR is read
  bool data_ready_ = false;
  uint8_t thr_ = 0;
  bool thr_full_ = false;
  bool shifting_ = false;
  uint8_t shift_byte_ = 0;
  uint64_t shift_done_us_ = 0;
  bool thre_pending_ = false;  // the transmitter-empty interrupt is waiting
  ModemLines modem_{};
  uint8_t msr_deltas_ = 0;
  uint64_t now_us_ = 0;
  uint64_t next_rx_us_ = 0;           // the receiver takes no byte before this time
  uint64_t data_ready_since_us_ = 0;  // when the unread byte in RBR came in
  LineSettings configured_{};
  bool settings_sent_ = false;
  bool dtr_out_ = false, rts_out_ = false, control_sent_ = false;
  bool irq_level_ = false;
};

}  // namespace pc
