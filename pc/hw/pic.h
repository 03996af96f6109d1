// The 8259A programmable interrupt controller: a master at ports 20h/21h and a slave at
// A0h/A1h cascaded on the master's IRQ 2. Each keeps its mask (IMR), request (IRR) and
// in-service (ISR) registers with fixed priorities (IRQ 0 highest), takes non-specific
// EOI (OCW2 20h) and answers IRR/ISR reads (OCW3 0Ah/0Bh). ICW1-ICW4 are accepted and
// set the vector base; the BIOS leaves the master at 08h and the slave at 70h.
//
// An IRQ line can be driven by several devices (COM1 and COM3 share IRQ 4, each gated by
// its own OUT2): SetIrqSource keeps one level per device and the line is their OR.
#pragma once

#include <array>
#include <cstdint>

#include "pc/machine/machine.h"

namespace pc {

// OCW and ICW bits of the command port (20h / A0h).
inline constexpr uint8_t kPicIcw1 = 0x10, kPicIcw1NeedIcw4 = 0x01, kPicIcw1Single = 0x02;
inline constexpr uint8_t kPicOcw3 = 0x08, kPicOcw3ReadRegister = 0x02, kPicOcw3ReadIsr = 0x01;
inline constexpr uint8_t kPicOcw2EoiMask = 0xE0, kPicNonSpecificEoi = 0x20, kPicSpecificEoi = 0x60,
                         kPicRotateNonSpecificEoi = 0xA0, kPicRotateSpecificEoi = 0xE0,
                         kPicEoiLevelMask = 0x07;
inline constexpr uint8_t kPicIcw4AutoEoi = 0x02;
inline constexpr int kPicCascadeIrq = 2;

class Pic8259 : public PortDevice, public InterruptController {
 public:
  // The state the BIOS leaves: bases 08h/70h, timer, keyboard, cascade and floppy
  // unmasked on the master, the slave masked, nothing requested or in service.
  void Reset();
  // An IRQ line 0..15 goes up or down. Requests are edge-triggered: a rising edge sets
  // the request bit, which stays until acknowledged.
  void SetIrqLine(int irq, bool level);
  // One device's drive of an IRQ line; the line is up while any of its devices drives it.
  void SetIrqSource(int irq, const void* source, bool level);

  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;
  bool InterruptPending() const override;
  int Acknowledge() override;

  uint8_t master_mask() const;
  uint8_t slave_mask() const;
  uint8_t master_in_service() const;
  uint8_t slave_in_service() const;
  uint8_t master_requests() const;
  uint8_t slave_requests() const;
  uint8_t master_vector_base() const;
  uint8_t slave_vector_base() const;

 private:
  struct Chip {
    uint8_t imr = 0xFF;
    uint8_t irr = 0;
    uint8_t isr = 0;
    uint8_t vector_base = 0x08;
    uint8_t line_levels = 0;  // for edge detection
    bool read_isr = false;    // OCW3: the command port reads ISR instead of IRR
    bool auto_eoi = false;
    int icw_expected = 0;  // 2, 3 or 4 while an ICW sequence is under way; 0 otherwise
    bool single = false;
    bool need_icw4 = false;
  };
  struct Source {
    const void* who = nullptr;
    int irq = -1;
    bool level = false;
  };

  static int HighestRequest(const Chip& chip, uint8_t requests);
  static void CommandWrite(Chip& chip, uint8_t value);
  static void DataWrite(Chip& chip, uint8_t value);
  static void EndOfInterrupt(Chip& chip, uint8_t value);
  static uint8_t CommandRead(const Chip& chip, uint8_t requests);
  bool SlaveInterrupt() const;
  uint8_t MasterRequests() const;
  void DriveLine(int irq, bool level);
  bool LineLevel(int irq) const;

  Chip master_{};
  Chip slave_{};
  uint16_t direct_levels_ = 0;  // lines driven through SetIrqLine
  std::array<Source, 16> sources_{};
};

}  // namespace pc
