#include "pc/boot/pc.h"

#include "pc/bios/bios.h"
#include "pc/dos/dos_state.h"
#include "pc/rt/exit.h"

namespace pc {
namespace {

constexpr uint16_t kUartPorts = 8;
constexpr uint16_t kMasterPicPort = 0x20, kSlavePicPort = 0xA0, kPicPorts = 2;
constexpr uint16_t kVideoFirstPort = 0x3B0, kVideoPorts = 0x30;  // 3B0h-3DFh
constexpr uint16_t kTimer2Port = 0x42, kTimerControlPort = 0x43, kSystemControlPort = 0x61;
constexpr std::array<uint16_t, 2> kLptBase = {0x378, 0x278};
constexpr int kEquipmentSerialShift = 9, kEquipmentPrinterShift = 14;
constexpr uint16_t kEquipmentColour80 = 0x0020, kEquipmentMono80 = 0x0030;

void FillDataArea(const PcConfig& config) {
  bios::ResetDataArea();
  uint16_t serial_ports = 0, printers = 0;
  for (size_t i = 0; i < kComBase.size(); ++i) {
    const bool present = config.com[i] != nullptr;
    bios::SetDataAreaWord(static_cast<uint16_t>(bios::kDataAreaComBase + 2 * i),
                          present ? kComBase[i] : 0);
    if (present) ++serial_ports;
  }
  for (size_t i = 0; i < kLptBase.size(); ++i) {
    const bool present = config.lpt[i] != nullptr;
    bios::SetDataAreaWord(static_cast<uint16_t>(bios::kDataAreaLptBase + 2 * i),
                          present ? kLptBase[i] : 0);
    if (present) ++printers;
  }
  const uint16_t video_bits =
      config.adapter == Adapter::kMda ? kEquipmentMono80 : kEquipmentColour80;
  bios::SetDataAreaWord(bios::kDataAreaEquipment,
                        static_cast<uint16_t>(video_bits | (serial_ports << kEquipmentSerialShift) |
                                              (printers << kEquipmentPrinterShift)));
}

}  // namespace

void BootPc(Clock* clock, const PcConfig& config) {
  SetConfig(config);
  Machine& m = machine();
  m.Reset(clock);
  Devices& d = devices();

  d.pic.Reset();
  m.MapPorts(kMasterPicPort, kPicPorts, &d.pic);
  m.MapPorts(kSlavePicPort, kPicPorts, &d.pic);
  m.SetInterruptController(&d.pic);

  for (size_t i = 0; i < d.uart.size(); ++i) {
    Uart8250& uart = d.uart[i];
    uart.Reset(kComBase[i], config.com_irq[i], &d.pic);
    d.uart_present[i] = config.com[i] != nullptr;
    if (!d.uart_present[i]) continue;  // no chip: its ports read FFh
    uart.AttachLine(config.com[i]);
    m.MapPorts(kComBase[i], kUartPorts, &uart);
    m.AddDevice(&uart);
  }

  d.video.Reset(config.adapter);
  m.MapPorts(kVideoFirstPort, kVideoPorts, &d.video);
  m.AddDevice(&d.video);

  d.keyboard.Reset();
  d.speaker.Reset();
  m.MapPorts(kTimer2Port, 1, &d.speaker);
  m.MapPorts(kTimerControlPort, 1, &d.speaker);
  m.MapPorts(kSystemControlPort, 1, &d.speaker);
  m.AddDevice(&d.speaker);

  for (size_t i = 0; i < d.lpt.size(); ++i) d.lpt[i].Reset(config.lpt[i]);
  d.mouse.Reset(config.mouse);

  FillDataArea(config);
  bios::InstallDefaultVectors();

  dos::ResetDos(config);
  rt::ResetRuntime();
}

}  // namespace pc
