#include "pc/bios/bios.h"
#include "pc/board/devices.h"

namespace pc::bios {
namespace {

constexpr uint8_t kPrint = 0x00, kInitialise = 0x01, kStatus = 0x02;
constexpr uint16_t kPrinters = 2;

}  // namespace

void Int17(Regs& r) {
  machine().Service();
  if (r.dx >= kPrinters) {
    // No such printer port: the BIOS answers with a time-out, never with "ready".
    r.set_ah(kPrnTimeout | kPrnIoError);
    return;
  }
  PrinterPort& port = devices().lpt[r.dx];
  switch (r.ah()) {
    case kPrint:
      r.set_ah(port.PrintChar(r.al()));
      return;
    case kInitialise:
      r.set_ah(port.Initialise());
      return;
    case kStatus:
      r.set_ah(port.Status());
      return;
    default:
      return;
  }
}

}  // namespace pc::bios
