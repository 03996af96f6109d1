/*
 * Goes over the four base addresses twice. The first pass notes which hold a UART and quiets each
 * of those, so that none of them interrupts while another is tested. The second makes each one
 * interrupt on IRQ 2 to 7 in turn. The register helpers work on probe().PortBase, so it is set
 * before they run.
 */
#include "comprobe/comprobe.h"

#include <string>

#include "comprobe/uart_probe.h"
#include "pc/board/config.h"
#include "pc/rt/files.h"

namespace comprobe {
namespace {

constexpr uint16_t kMasterMaskPort = 0x21;
constexpr int kFirstIrq = 2, kLastIrq = 7;

std::string ComPortName(size_t index) {
  return "COM" + std::to_string(index + 1);
}

// Tries each IRQ in turn; true when at least one answered.
bool ProbePort() {
  ProbeState& p = probe();
  bool answered = false;
  for (int irq = kFirstIrq; irq <= kLastIrq; ++irq) {
    p.IrqSeen = false;
    HookIrq(irq);
    UnmaskIrq(irq);
    TriggerThreInterrupt();
    if (p.IrqSeen) {
      pc::rt::WriteStdout("uses IRQ " + std::to_string(irq) + "\r\n");
      answered = true;
    }
    // Masked before the old vector returns, so that a late interrupt on this line cannot run that
    // handler.
    MaskIrq(irq);
    UnhookIrq(irq);
    ResetUart();
  }
  return answered;
}

}  // namespace

int ComprobeMain() {
  probe() = {};
  const uint8_t SavedPicMask = pc::In(kMasterMaskPort);
  std::array<bool, ComBaseTable.size()> present{};
  for (size_t i = 0; i < ComBaseTable.size(); ++i) {
    present[i] = UartPresent(ComBaseTable[i]);
    if (!present[i]) continue;
    probe().PortBase = ComBaseTable[i];
    ResetUart();
    InitUart1200();
  }
  for (size_t i = 0; i < ComBaseTable.size(); ++i) {
    if (!present[i]) continue;
    probe().PortBase = ComBaseTable[i];
    pc::rt::WriteStdout("Found " + ComPortName(i) + ", testing...");
    if (!ProbePort()) pc::rt::WriteStdout("ERROR - didn't find any attached IRQs\r\n");
  }
  // MaskIrq leaves each tried line masked, whatever it was before; the saved bits come back here.
  pc::Out(kMasterMaskPort, SavedPicMask);

  // Which host device each port is, so the user knows which cable is which.
  for (size_t i = 0; i < ComBaseTable.size(); ++i) {
    const std::string& name = pc::config().com_name[i];
    if (present[i] && !name.empty()) pc::rt::WriteStdout(ComPortName(i) + " = " + name + "\r\n");
  }
  return 0;
}

}  // namespace comprobe
