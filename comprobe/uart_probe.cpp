/*
 * Works on one UART and one IRQ line through port reads and writes, with g_probe carrying what the
 * steps share. A test hooks the vector, opens the line and triggers the UART; ProbeIsr then
 * reports through IrqSeen. PortBase must be set first, since the handler uses it too.
 */
#include "comprobe/uart_probe.h"

#include "pc/hw/uart.h"

namespace comprobe {
namespace {

ProbeState g_probe;

constexpr uint16_t kMasterCommandPort = 0x20, kMasterMaskPort = 0x21;
constexpr uint16_t kSlaveCommandPort = 0xA0, kSlaveMaskPort = 0xA1;
constexpr uint8_t kNonSpecificEoi = 0x20;
constexpr uint8_t kMasterVectorBase = 0x08, kSlaveVectorBase = 0x68;  // + IRQ 8-15
constexpr uint8_t kCascadeBit = 0x04;                                 // IRQ 2 on the master
constexpr int kFirstSlaveIrq = 8;

// Bits that read 0 on an 8250-family UART after power-up or a reset.
constexpr uint8_t kIerUnusedBits = 0xF0, kIirUnusedBits = 0x30, kMcrUnusedBits = 0xE0;
constexpr uint8_t kIirCauseMask = 0x0F, kIirCharacterTimeout = 0x0C;
constexpr uint8_t kDivisor1200Low = 0x60, kDivisor1200High = 0x00;  // 96 from 1.8432 MHz
constexpr uint8_t kLcr8N1 = 0x03;

uint16_t Reg(uint16_t offset) {
  return static_cast<uint16_t>(g_probe.PortBase + offset);
}

// IRQ 4 gives 08h + 4 = 0Ch. The slave's base already has the 8 taken off: IRQ 8 gives 68h + 8 =
// 70h.
uint8_t VectorOf(int irq) {
  return static_cast<uint8_t>(irq < kFirstSlaveIrq ? kMasterVectorBase + irq
                                                   : kSlaveVectorBase + irq);
}

// The mask port and bit of an IRQ line.
uint16_t MaskPort(int irq) {
  return irq < kFirstSlaveIrq ? kMasterMaskPort : kSlaveMaskPort;
}
uint8_t MaskBit(int irq) {
  return static_cast<uint8_t>(1u << (irq < kFirstSlaveIrq ? irq : irq - kFirstSlaveIrq));
}

}  // namespace

ProbeState& probe() {
  return g_probe;
}

// Only reads, so it comes first. An address that reads FFh fails at once, as FFh & F0h is not 0.
bool CheckUartRegisters(uint16_t base) {
  return (pc::In(static_cast<uint16_t>(base + pc::kUartIer)) & kIerUnusedBits) == 0 &&
         (pc::In(static_cast<uint16_t>(base + pc::kUartIir)) & kIirUnusedBits) == 0 &&
         (pc::In(static_cast<uint16_t>(base + pc::kUartMcr)) & kMcrUnusedBits) == 0;
}

// Catches an address with a fixed value such as 05h: it passes the unused-bit tests but does not
// read back 0. The old value is put back either way.
bool CheckUartIer(uint16_t base) {
  const uint16_t ier = static_cast<uint16_t>(base + pc::kUartIer);
  const uint8_t old = pc::In(ier);
  pc::Out(ier, 0);
  const uint8_t read_back = pc::In(ier);
  pc::Out(ier, old);
  return read_back == 0;
}

bool UartPresent(uint16_t base) {
  return CheckUartRegisters(base) && CheckUartIer(base);
}

void ResetUart() {
  pc::Out(Reg(pc::kUartIer), 0);
  pc::Out(Reg(pc::kUartMcr), 0);
  pc::Out(Reg(pc::kUartLcr), 0);
}

// While DLAB is set, the RBR and IER offsets reach the divisor latch: 0060h is 96, and 115200 / 96
// = 1200. Writing 8N1 clears DLAB again.
void InitUart1200() {
  const uint16_t flags = pc::SaveFlags();
  pc::DisableInterrupts();
  pc::Out(Reg(pc::kUartLcr), pc::kLcrDlab);
  pc::Out(Reg(pc::kUartRbr), kDivisor1200Low);
  pc::Out(Reg(pc::kUartIer), kDivisor1200High);
  pc::RestoreFlags(flags);
  pc::Out(Reg(pc::kUartLcr), kLcr8N1);
}

// The UART raises its transmitter-empty interrupt as soon as IER bit 1 is set while the
// holding register is empty and OUT2 lets the interrupt out.
void TriggerThreInterrupt() {
  // Clears DLAB; otherwise the last write would go to the divisor latch and enable nothing.
  pc::Out(Reg(pc::kUartLcr), 0);
  pc::Out(Reg(pc::kUartMcr), pc::kMcrOut2);
  pc::Out(Reg(pc::kUartIer), pc::kIerThre);
}

// There is one slot for the old vector, so unhook before hooking again or the first vector is
// lost.
void HookIrq(int irq) {
  g_probe.SavedVector = pc::GetVector(VectorOf(irq));
  pc::SetVector(VectorOf(irq), ProbeIsr);
}

void UnhookIrq(int irq) {
  pc::SetVector(VectorOf(irq), g_probe.SavedVector);
}

void UnmaskIrq(int irq) {
  const uint16_t flags = pc::SaveFlags();
  pc::DisableInterrupts();
  const uint16_t port = MaskPort(irq);
  pc::Out(port, static_cast<uint8_t>(pc::In(port) & ~MaskBit(irq)));
  // A slave line reaches the CPU through the master's IRQ 2, so that must be open as well.
  if (irq >= kFirstSlaveIrq) {
    pc::Out(kMasterMaskPort, static_cast<uint8_t>(pc::In(kMasterMaskPort) & ~kCascadeBit));
  }
  pc::RestoreFlags(flags);
  g_probe.SlaveIrq = irq >= kFirstSlaveIrq;
}

void MaskIrq(int irq) {
  const uint16_t flags = pc::SaveFlags();
  pc::DisableInterrupts();
  const uint16_t port = MaskPort(irq);
  pc::Out(port, static_cast<uint8_t>(pc::In(port) | MaskBit(irq)));
  pc::RestoreFlags(flags);
}

// Loops until nothing is pending: the 8259 takes interrupts on a rising edge, and a cause left
// standing would hold the line high.
void ProbeIsr() {
  for (;;) {
    const uint8_t iir = pc::In(Reg(pc::kUartIir));
    if ((iir & pc::kIirNoInterrupt) != 0) break;
    // Drops the FIFO bits: C2h becomes 02h, the transmitter-empty cause.
    switch (iir & kIirCauseMask) {
      case pc::kIirLineStatus:
        g_probe.LastRead = pc::In(Reg(pc::kUartLsr));
        break;
      case pc::kIirRxData:
      case kIirCharacterTimeout:
        g_probe.LastRead = pc::In(Reg(pc::kUartRbr));
        break;
      case pc::kIirThre:
        g_probe.IrqSeen = true;
        pc::Out(Reg(pc::kUartIer), 0);
        break;
      case pc::kIirModemStatus:
        g_probe.LastRead = pc::In(Reg(pc::kUartMsr));
        break;
      default:
        break;
    }
  }
  // A slave interrupt is in service on both controllers, so each needs its own EOI.
  if (g_probe.SlaveIrq) pc::Out(kSlaveCommandPort, kNonSpecificEoi);
  pc::Out(kMasterCommandPort, kNonSpecificEoi);
}

}  // namespace comprobe
