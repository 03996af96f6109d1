// COMPROBE's hardware work on one port and one IRQ: the UART presence tests, putting a
// UART in a known state, making it raise a transmitter-empty interrupt, and hooking,
// unmasking and masking an IRQ line on the 8259s with the probe's own handler.
//
// ProbeIsr empties the interrupting UART's causes and sets IrqSeen when the cause was
// the transmitter-empty interrupt; it ends the interrupt on the controllers.
#pragma once

#include <array>
#include <cstdint>

#include "pc/machine/machine.h"

namespace comprobe {

inline constexpr std::array<uint16_t, 4> ComBaseTable = {0x3F8, 0x2F8, 0x3E8, 0x2E8};

struct ProbeState {
  uint16_t PortBase = 0;  // the port under test
  bool IrqSeen = false;   // set only by ProbeIsr
  bool SlaveIrq = false;  // the IRQ under test is on the slave controller
  pc::InterruptHandler SavedVector = nullptr;
  uint8_t LastRead = 0;  // what ProbeIsr read to clear a cause; not used
};
ProbeState& probe();

bool CheckUartRegisters(uint16_t base);
bool CheckUartIer(uint16_t base);
// Both presence tests, the second only when the first passed.
bool UartPresent(uint16_t base);

void ResetUart();
void InitUart1200();
void TriggerThreInterrupt();

void HookIrq(int irq);
void UnhookIrq(int irq);
void UnmaskIrq(int irq);
void MaskIrq(int irq);

void ProbeIsr();

}  // namespace comprobe
