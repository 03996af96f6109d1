#include "pc/bios/bios.h"
#include "pc/hw/uart.h"
#include "pc/machine/machine.h"

namespace pc::bios {
namespace {

constexpr uint8_t kInitialise = 0x00, kStatus = 0x03;
constexpr int kPorts = 4;
constexpr uint8_t kLineTimeout = 0x80;
// Divisors for the speed codes 0-7 (110 to 9600 bit/s) from the 1.8432 MHz clock.
constexpr uint16_t kSpeedDivisors[8] = {1047, 768, 384, 192, 96, 48, 24, 12};
constexpr uint8_t kSpeedShift = 5;
// The parameter's parity, stop and word-length bits are the LCR's own bits 4-0.
constexpr uint8_t kFramingMask = 0x1F;

void ReturnStatus(Regs& r, uint16_t base) {
  r.set_ah(In(static_cast<uint16_t>(base + kUartLsr)));
  r.set_al(In(static_cast<uint16_t>(base + kUartMsr)));
}

}  // namespace

void Int14(Regs& r) {
  machine().Service();
  const uint16_t base =
      r.dx < kPorts ? DataAreaWord(static_cast<uint16_t>(kDataAreaComBase + 2 * r.dx)) : 0;
  if (r.ah() != kInitialise && r.ah() != kStatus) return;
  if (base == 0) {
    // No such port: the BIOS reports a time-out rather than a line status it never read.
    r.ax = static_cast<uint16_t>(kLineTimeout << 8);
    return;
  }
  if (r.ah() == kInitialise) {
    const uint16_t divisor = kSpeedDivisors[r.al() >> kSpeedShift];
    Out(static_cast<uint16_t>(base + kUartLcr), kLcrDlab);
    Out(static_cast<uint16_t>(base + kUartRbr), static_cast<uint8_t>(divisor));
    Out(static_cast<uint16_t>(base + kUartIer), static_cast<uint8_t>(divisor >> 8));
    Out(static_cast<uint16_t>(base + kUartLcr), static_cast<uint8_t>(r.al() & kFramingMask));
    Out(static_cast<uint16_t>(base + kUartIer), 0);
  }
  ReturnStatus(r, base);
}

}  // namespace pc::bios
