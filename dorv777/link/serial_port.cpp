// The TONO port driver: BIOS set-up, the 8259 hook, the receive interrupt and polled
// sending.
#include "dorv777/link/serial_port.h"

#include "dorv777/link/tono_commands.h"
#include "dorv777/station/settings.h"
#include "pc/bios/bios.h"
#include "pc/bios/regs.h"
#include "pc/board/config.h"
#include "pc/hw/uart.h"
#include "pc/rt/console.h"
#include "pc/rt/exit.h"

namespace dorv {
namespace {

SerialPortState g_serial_port;

// The 8259 master as this driver reaches it.
constexpr uint16_t kPicCommandPort = 0x20;
constexpr uint16_t kPicMaskPort = 0x21;
constexpr uint8_t kPicNonSpecificEoi = 0x20;

// The master's IRQs 0-7 take vectors 08h-0Fh.
constexpr uint8_t kMasterVectorBase = 0x08;

constexpr uint8_t kLsrLineErrors = pc::kLsrOverrun | pc::kLsrParity | pc::kLsrFraming;

// Exit code for hardware the program cannot run without.
constexpr int kExitAborted = 255;

// A UART that never empties its holding register would hang the program; no real
// character time comes near this.
constexpr uint64_t kTxStallLimit_us = 1'000'000;

constexpr uint8_t kLf = 10;

struct SpeedEntry {
  uint16_t speed_bps;
  uint8_t bios_code;  // bits 7-5 of the init byte
  uint16_t drain_delay_ms;
};
constexpr SpeedEntry kSpeedTable[] = {
    {110, 0b000, 300}, {150, 0b001, 220}, {300, 0b010, 110}, {600, 0b011, 55},
    {1200, 0b100, 28}, {2400, 0b101, 14}, {4800, 0b110, 7},  {9600, 0b111, 4},
};

// The IRQ the port's card is set to: IRQ4 for COM1 and COM3 and IRQ3 for COM2 and COM4
// as shipped, or the line the machine was set up with, the one COMPROBE reports.
uint8_t PortIrq(uint8_t port) {
  return static_cast<uint8_t>(pc::config().com_irq[port - 1]);
}
uint8_t IrqVector(uint8_t port) {
  return static_cast<uint8_t>(kMasterVectorBase + PortIrq(port));
}
uint8_t IrqMaskBit(uint8_t port) {
  return static_cast<uint8_t>(1u << PortIrq(port));
}

uint16_t Reg(uint16_t offset) {
  return static_cast<uint16_t>(g_serial_port.PortBase + offset);
}

uint16_t StepRing(uint16_t index) {
  return index == kRxRingLast ? 0 : static_cast<uint16_t>(index + 1);
}

void FillRingAndRewind() {
  RxRing.fill(kLf);
  g_serial_port.RxWrapped = false;
  g_serial_port.RxTail = 0;
  g_serial_port.RxHead = 0;
  // The handler's line state starts afresh with the ring, so its line count matches
  // the receive window's column.
  g_serial_port.RxColumn = 1;
  g_serial_port.PrevRxChar = 0;
}

void SetMcrBit(uint8_t bit, bool on) {
  if (!g_serial_port.PortOpen) return;
  const uint8_t mcr = pc::In(Reg(pc::kUartMcr));
  pc::Out(Reg(pc::kUartMcr), static_cast<uint8_t>(on ? mcr | bit : mcr & ~bit));
}

// One store of the handler: at RxHead, which then advances; a full ring loses its
// oldest unread byte, never the new one.
void StoreRx(uint8_t byte) {
  SerialPortState& s = g_serial_port;
  RxRing[s.RxHead] = byte;
  if (s.RxHead == kRxRingLast) s.RxWrapped = true;
  s.RxHead = StepRing(s.RxHead);
  if (s.RxHead == s.RxTail) s.RxTail = StepRing(s.RxTail);
}

bool InRxFilterSet(uint8_t c) {
  return c == kLf || (c >= 32 && c <= 126);
}

bool IsAmtorMode(uint8_t mode) {
  return mode == kAmtor || mode == kAmtorL;
}

}  // namespace

std::array<uint8_t, kRxRingSize> RxRing = [] {
  std::array<uint8_t, kRxRingSize> ring{};
  ring.fill(kLf);
  return ring;
}();

SerialPortState& serial_port() {
  return g_serial_port;
}

void ResetSerialPort() {
  g_serial_port = {};
  RxRing.fill(kLf);
}

void OpenTonoPort(uint8_t port, uint16_t speed_bps, uint8_t parity, uint8_t data_bits,
                  uint8_t stop_bits) {
  // Only COM1-COM4 have a word in the data area; any other number is a port that is
  // not there.
  const uint16_t base =
      port >= 1 && port <= 4 ? pc::bios::DataAreaWord(static_cast<uint16_t>(2 * (port - 1))) : 0;
  if ((base >> 8) == 0) pc::rt::Halt(kExitAborted);

  const SpeedEntry* speed = nullptr;
  for (const SpeedEntry& e : kSpeedTable) {
    if (e.speed_bps == speed_bps) speed = &e;
  }
  if (speed == nullptr) return;

  SerialPortState& s = g_serial_port;
  s.PortNumber = port;
  s.PortBase = base;
  s.DrainDelay = speed->drain_delay_ms;

  uint8_t parity_bits = 0b00;  // none
  if (parity == 0) parity_bits = 0b01;
  if (parity == 1) parity_bits = 0b11;
  const uint8_t stop_bit = stop_bits == 2 ? 1 : 0;
  const uint8_t data_code = data_bits == 7 ? 0b10 : 0b11;
  const uint8_t init =
      static_cast<uint8_t>(speed->bios_code << 5 | parity_bits << 3 | stop_bit << 2 | data_code);
  pc::Regs r;
  r.ax = init;  // AH 00h: initialise
  r.dx = static_cast<uint16_t>(port - 1);
  pc::bios::Int14(r);

  s.PortOpen = true;
  pc::Out(Reg(pc::kUartMcr), 0);
  SetRxInterrupt(false);
  HookRxInterrupt(true);
  SetOut2(true);
  FillRingAndRewind();
}

void CloseTonoPort() {
  if (!g_serial_port.PortOpen) return;
  SetRts(false);
  SetRxInterrupt(false);
  SetDtr(false);
  SetOut2(false);
  HookRxInterrupt(false);
  g_serial_port.PortOpen = false;
}

void SetOut2(bool on) {
  SetMcrBit(pc::kMcrOut2, on);
}
void SetRts(bool on) {
  SetMcrBit(pc::kMcrRts, on);
}
void SetDtr(bool on) {
  SetMcrBit(pc::kMcrDtr, on);
}

void SetRxInterrupt(bool on) {
  if (!g_serial_port.PortOpen) return;
  if (on) {
    if (g_serial_port.IrqInstalled) pc::Out(Reg(pc::kUartIer), pc::kIerRxData);
    return;
  }
  // Let what the unit is still sending arrive before the interrupt goes quiet.
  pc::rt::Delay(g_serial_port.DrainDelay);
  pc::Out(Reg(pc::kUartIer), 0);
}

void HookRxInterrupt(bool on) {
  SerialPortState& s = g_serial_port;
  if (!s.PortOpen || on == s.IrqInstalled) return;
  const uint8_t vector = IrqVector(s.PortNumber);
  const uint8_t mask_bit = IrqMaskBit(s.PortNumber);
  if (on) {
    s.IrqInstalled = true;
    s.SavedVector = pc::GetVector(vector);
    pc::SetVector(vector, RxInterruptHandler);
    pc::Out(kPicMaskPort, static_cast<uint8_t>(pc::In(kPicMaskPort) & ~mask_bit));
  } else {
    pc::Out(kPicMaskPort, static_cast<uint8_t>(pc::In(kPicMaskPort) | mask_bit));
    pc::SetVector(vector, s.SavedVector);
    s.IrqInstalled = false;
  }
}

void ResetRxRing() {
  if (!g_serial_port.PortOpen) return;
  SetRts(false);
  SetRxInterrupt(false);
  FillRingAndRewind();
  SetRxInterrupt(true);
  SetRts(true);
}

bool ClearToSend() {
  if (!g_serial_port.PortOpen) return false;
  return (pc::In(Reg(pc::kUartMsr)) & pc::kMsrCts) != 0;
}

bool TxHoldingEmpty() {
  if (!g_serial_port.PortOpen) return false;
  return (pc::In(Reg(pc::kUartLsr)) & pc::kLsrThre) != 0;
}

bool RxAvailable() {
  if (!g_serial_port.PortOpen) return false;
  return g_serial_port.RxTail != g_serial_port.RxHead;
}

uint8_t ReadRxChar() {
  if (!RxAvailable()) return 0;
  // The handler moves RxTail too when the ring is full; keep it out while we do.
  const uint16_t flags = pc::SaveFlags();
  pc::DisableInterrupts();
  SerialPortState& s = g_serial_port;
  const uint8_t byte = RxRing[s.RxTail];
  s.RxTail = StepRing(s.RxTail);
  pc::RestoreFlags(flags);
  return byte;
}

void DiscardRxChars() {
  for (int i = 0; i < 4; ++i) (void)ReadRxChar();
}

void SendTonoByte(uint8_t byte) {
  if (!g_serial_port.PortOpen) return;
  const uint64_t start_us = pc::machine().NowUs();
  while (!TxHoldingEmpty()) {
    if (pc::machine().NowUs() - start_us > kTxStallLimit_us) return;
  }
  pc::Out(Reg(pc::kUartThr), byte);
}

void SendTonoString(std::string_view text) {
  const std::string_view sent = text.substr(0, kMaxTonoString);
  for (const char c : sent) SendTonoByte(static_cast<uint8_t>(c));
}

void RxInterruptHandler() {
  pc::EnableInterrupts();
  SerialPortState& s = g_serial_port;
  const uint8_t lsr = pc::In(Reg(pc::kUartLsr));
  const uint8_t c = pc::In(Reg(pc::kUartRbr));
  if ((lsr & kLsrLineErrors) == 0 && InRxFilterSet(c)) {
    if (c == kLf) s.RxColumn = 1;
    if (s.RxColumn == kRxLineLength + 1) {
      StoreRx(kLf);
      s.RxColumn = 1;
    }
    StoreRx(static_cast<uint8_t>(c | s.OwnTextMark));
    if (c != kLf) ++s.RxColumn;
    // An AMTOR change-over: the other side sends from here on.
    if (IsAmtorMode(Settings().TonoMode) && c == '?' && s.PrevRxChar == '+') {
      StoreRx(kLf);
      s.RxColumn = 1;
      s.OwnTextMark = static_cast<uint8_t>(s.OwnTextMark ^ kOwnTextBit);
    }
    s.PrevRxChar = c;
  }
  pc::DisableInterrupts();
  pc::Out(kPicCommandPort, kPicNonSpecificEoi);
}

}  // namespace dorv
