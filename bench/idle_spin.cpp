// The smallest program that idles as the package's programs do: it sets up COM1 through
// the BIOS (1200 bit/s, 8N1), hooks no interrupt and spins on the BIOS key test until
// 'q' is pressed. Run it beside a terminal program on an idle line to see what idling
// on the virtual PC costs (bench/side_by_side.py idle ...): CPU share and wake-ups.
#include <cstdint>

#include "pc/bios/bios.h"
#include "pc/bios/regs.h"
#include "pc/host/run/run.h"

namespace {

constexpr uint8_t kInitPort = 0x00, kReadKey = 0x00, kTestKey = 0x01;
constexpr uint8_t k1200Baud8N1 = 0x83;  // speed code 100, no parity, 1 stop, 8 data bits
constexpr uint16_t kCom1 = 0;

int IdleSpinMain() {
  pc::Regs init;
  init.set_ah(kInitPort);
  init.set_al(k1200Baud8N1);
  init.dx = kCom1;
  pc::bios::Int14(init);
  for (;;) {
    pc::Regs test;
    test.set_ah(kTestKey);
    pc::bios::Int16(test);
    if (test.zero()) continue;
    pc::Regs read;
    read.set_ah(kReadKey);
    pc::bios::Int16(read);
    if (read.al() == 'q' || read.al() == 'Q') return 0;
  }
}

}  // namespace

int main() {
  return pc::host::RunHostProgram(IdleSpinMain);
}
