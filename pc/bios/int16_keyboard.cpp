#include "pc/bios/bios.h"
#include "pc/board/devices.h"

namespace pc::bios {
namespace {

constexpr uint8_t kReadKey = 0x00, kTestKey = 0x01, kShiftFlags = 0x02;
constexpr uint8_t kExtendedFunctions = 0x10;

}  // namespace

void Int16(Regs& r) {
  machine().Service();
  Keyboard& keyboard = devices().keyboard;
  uint8_t function = r.ah();
  if (function >= kExtendedFunctions && function <= kExtendedFunctions + kShiftFlags) {
    function = static_cast<uint8_t>(function - kExtendedFunctions);
  }
  uint16_t key = 0;
  switch (function) {
    case kReadKey: {
      // The BIOS waits with interrupts on (its STI), and the caller's flags come back
      // with its IRET.
      const uint16_t flags = machine().SaveFlags();
      if (!machine().InterruptsEnabled()) machine().EnableInterrupts();
      while (!keyboard.Pop(key)) machine().WaitForEvent();
      machine().KeyTestFoundKey();
      machine().RestoreFlags(flags);
      r.ax = key;
      return;
    }
    case kTestKey:
      // The answer is what the buffer held when asked; a key that arrives while the
      // machine idles is there for the next test.
      if (keyboard.Peek(key)) {
        machine().KeyTestFoundKey();
        r.ax = key;
        r.set_zero(false);
      } else {
        machine().IdleKeyTest();
        r.set_zero(true);
      }
      return;
    case kShiftFlags:
      r.set_al(0);
      return;
    default:
      return;
  }
}

bool LastKeyPasted() {
  return devices().keyboard.LastPasted();
}

void DropPastedKeys() {
  devices().keyboard.DropPaste();
  machine().Reschedule();
}

}  // namespace pc::bios
