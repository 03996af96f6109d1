/*
 * Device line changes become latched requests, which the CPU side polls with InterruptPending and
 * takes with Acknowledge as a vector number. SetIrqLine and SetIrqSource merge their drivers into
 * one level per line, and DriveLine latches a request on its rising edge. Port writes set masks
 * and vector bases and end service. A level in service blocks itself and the lower priorities on
 * its chip until its EOI, and slave requests reach the CPU through the master's cascade level.
 */
#include "pc/hw/pic.h"

#include <bit>

namespace pc {
namespace {

constexpr uint16_t kMasterCommand = 0x20, kMasterData = 0x21, kSlaveCommand = 0xA0,
                   kSlaveData = 0xA1;
constexpr uint8_t kBiosMasterMask = 0xB8;  // IRQ 0, 1, 2 and 6 open
constexpr uint8_t kBiosSlaveMask = 0xFF;
constexpr int kSpuriousLevel = 7;

uint8_t Bit(int n) {
  return static_cast<uint8_t>(1u << n);
}

}  // namespace

// Forgets the drivers and line levels too, so a device that still holds its line up must drive it
// again to be seen.
void Pic8259::Reset() {
  master_ = Chip{};
  slave_ = Chip{};
  master_.imr = kBiosMasterMask;
  master_.vector_base = 0x08;
  slave_.imr = kBiosSlaveMask;
  slave_.vector_base = 0x70;
  direct_levels_ = 0;
  sources_ = {};
}

bool Pic8259::LineLevel(int irq) const {
  if ((direct_levels_ >> irq) & 1u) return true;
  for (const Source& s : sources_) {
    if (s.who != nullptr && s.irq == irq && s.level) return true;
  }
  return false;
}

// Only a change from down to up latches a request, so a second device joining a shared line that
// is already up adds none. A falling line leaves the latched request in place.
void Pic8259::DriveLine(int irq, bool level) {
  Chip& chip = irq < 8 ? master_ : slave_;
  const int n = irq & 7;
  const bool was = (chip.line_levels & Bit(n)) != 0;
  if (level && !was) chip.irr = static_cast<uint8_t>(chip.irr | Bit(n));
  chip.line_levels =
      static_cast<uint8_t>(level ? chip.line_levels | Bit(n) : chip.line_levels & ~Bit(n));
}

void Pic8259::SetIrqLine(int irq, bool level) {
  if (irq < 0 || irq > 15) return;
  direct_levels_ =
      static_cast<uint16_t>(level ? direct_levels_ | (1u << irq) : direct_levels_ & ~(1u << irq));
  // The merged level goes to the edge detector, not the argument: lowering the direct drive must
  // not drop a line that a source still holds up.
  DriveLine(irq, LineLevel(irq));
}

// A device owns one slot, found by its pointer, and keeps it when its level drops. Calling with
// another IRQ therefore moves the device instead of adding a second drive.
void Pic8259::SetIrqSource(int irq, const void* source, bool level) {
  if (irq < 0 || irq > 15 || source == nullptr) return;
  Source* slot = nullptr;
  for (Source& s : sources_) {
    if (s.who == source) {
      slot = &s;
      break;
    }
  }
  if (slot == nullptr) {
    for (Source& s : sources_) {
      if (s.who == nullptr) {
        slot = &s;
        break;
      }
    }
  }
  if (slot == nullptr) return;  // more drivers than any PC has
  const int old_irq = slot->irq;
  *slot = Source{source, irq, level};
  // The slot must already hold the new IRQ here, or the old line would still count this device and
  // stay up. A fresh slot has old_irq -1 and no line to release.
  if (old_irq >= 0 && old_irq != irq) DriveLine(old_irq, LineLevel(old_irq));
  DriveLine(irq, LineLevel(irq));
}

// The level to serve next, or -1: a request is served only when no level of the same or
// a higher priority is in service (fixed priority, fully nested).
int Pic8259::HighestRequest(const Chip& chip, uint8_t requests) {
  // Asked at every service point, nearly always with nothing requested: no loop.
  const unsigned open = static_cast<uint8_t>(requests & ~chip.imr);
  if (open == 0) return -1;
  const int level = std::countr_zero(open);
  // Mask of this level and those above it in priority: level 1 gives (2 << 1) - 1 = 3, so IRQ 0 or
  // 1 in service holds it back while IRQ 4 in service does not.
  const unsigned same_or_higher = (2u << level) - 1;
  return (chip.isr & same_or_higher) != 0 ? -1 : level;
}

bool Pic8259::SlaveInterrupt() const {
  return HighestRequest(slave_, slave_.irr) >= 0;
}

// The cascade bit is worked out afresh from the slave and not latched, so masking the slave's
// request withdraws it from the master as well.
uint8_t Pic8259::MasterRequests() const {
  return static_cast<uint8_t>(master_.irr | (SlaveInterrupt() ? Bit(kPicCascadeIrq) : 0));
}

bool Pic8259::InterruptPending() const {
  return HighestRequest(master_, MasterRequests()) >= 0;
}

int Pic8259::Acknowledge() {
  const int level = HighestRequest(master_, MasterRequests());
  if (level < 0) return -1;
  if (level == kPicCascadeIrq && SlaveInterrupt()) {
    const int slave_level = HighestRequest(slave_, slave_.irr);
    // The cascade level goes into service on the master along with the slave's own level, so
    // without automatic EOI both chips need one. IRQ 14 is slave level 6 and, with base 70h,
    // returns 76h.
    if (!master_.auto_eoi) master_.isr = static_cast<uint8_t>(master_.isr | Bit(level));
    if (slave_level < 0) return slave_.vector_base + kSpuriousLevel;
    slave_.irr = static_cast<uint8_t>(slave_.irr & ~Bit(slave_level));
    if (!slave_.auto_eoi) slave_.isr = static_cast<uint8_t>(slave_.isr | Bit(slave_level));
    return slave_.vector_base + slave_level;
  }
  master_.irr = static_cast<uint8_t>(master_.irr & ~Bit(level));
  // With automatic EOI the level is never marked in service, so it blocks nothing and needs no
  // EOI.
  if (!master_.auto_eoi) master_.isr = static_cast<uint8_t>(master_.isr | Bit(level));
  return master_.vector_base + level;
}

void Pic8259::EndOfInterrupt(Chip& chip, uint8_t value) {
  const uint8_t command = static_cast<uint8_t>(value & kPicOcw2EoiMask);
  if (command == kPicNonSpecificEoi || command == kPicRotateNonSpecificEoi) {
    // Rotation is not modelled: priorities stay fixed.
    for (int n = 0; n < 8; ++n) {
      // The lowest set bit is the level begun last, since a level enters service only when none at
      // or above its priority is there: ISR 05h becomes 04h.
      if (chip.isr & Bit(n)) {
        chip.isr = static_cast<uint8_t>(chip.isr & ~Bit(n));
        return;
      }
    }
  } else if (command == kPicSpecificEoi || command == kPicRotateSpecificEoi) {
    chip.isr = static_cast<uint8_t>(chip.isr & ~Bit(value & kPicEoiLevelMask));
  }
}

// Bit 4 is tested before bit 3, and what has neither is an OCW2 command such as 20h. ICW1 restarts
// the sequence even when one is half done.
void Pic8259::CommandWrite(Chip& chip, uint8_t value) {
  if (value & kPicIcw1) {
    // ICW1 starts initialisation: mask, requests and in-service are cleared and the
    // edge detectors re-armed.
    chip.imr = 0;
    chip.irr = 0;
    chip.isr = 0;
    chip.line_levels = 0;
    chip.read_isr = false;
    chip.auto_eoi = false;
    chip.single = (value & kPicIcw1Single) != 0;
    chip.need_icw4 = (value & kPicIcw1NeedIcw4) != 0;
    chip.icw_expected = 2;
    return;
  }
  if (value & kPicOcw3) {
    // Without the read-register bit the earlier choice of IRR or ISR stands.
    if (value & kPicOcw3ReadRegister) chip.read_isr = (value & kPicOcw3ReadIsr) != 0;
    return;
  }
  EndOfInterrupt(chip, value);
}

// The same port takes ICW2 to ICW4 and then the mask, told apart by icw_expected. After ICW1 11h
// it steps 2, 3, 4, 0; a single chip skips 3.
void Pic8259::DataWrite(Chip& chip, uint8_t value) {
  switch (chip.icw_expected) {
    case 2:
      // The low three bits are left clear because Acknowledge adds the level there.
      chip.vector_base = static_cast<uint8_t>(value & 0xF8);
      chip.icw_expected = !chip.single ? 3 : (chip.need_icw4 ? 4 : 0);
      return;
    case 3:
      chip.icw_expected = chip.need_icw4 ? 4 : 0;
      return;
    case 4:
      chip.auto_eoi = (value & kPicIcw4AutoEoi) != 0;
      chip.icw_expected = 0;
      return;
    default:
      chip.imr = value;
  }
}

uint8_t Pic8259::CommandRead(const Chip& chip, uint8_t requests) {
  return chip.read_isr ? chip.isr : requests;
}

uint8_t Pic8259::In(uint16_t port) {
  switch (port) {
    case kMasterCommand:
      return CommandRead(master_, MasterRequests());
    case kMasterData:
      return master_.imr;
    case kSlaveCommand:
      return CommandRead(slave_, slave_.irr);
    case kSlaveData:
      return slave_.imr;
    default:
      return 0xFF;
  }
}

void Pic8259::Out(uint16_t port, uint8_t value) {
  switch (port) {
    case kMasterCommand:
      CommandWrite(master_, value);
      break;
    case kMasterData:
      DataWrite(master_, value);
      break;
    case kSlaveCommand:
      CommandWrite(slave_, value);
      break;
    case kSlaveData:
      DataWrite(slave_, value);
      break;
    default:
      break;
  }
}

uint8_t Pic8259::master_mask() const {
  return master_.imr;
}
uint8_t Pic8259::slave_mask() const {
  return slave_.imr;
}
uint8_t Pic8259::master_in_service() const {
  return master_.isr;
}
uint8_t Pic8259::slave_in_service() const {
  return slave_.isr;
}
uint8_t Pic8259::master_requests() const {
  return MasterRequests();
}
uint8_t Pic8259::slave_requests() const {
  return slave_.irr;
}
uint8_t Pic8259::master_vector_base() const {
  return master_.vector_base;
}
uint8_t Pic8259::slave_vector_base() const {
  return slave_.vector_base;
}

}  // namespace pc
