// A virtual PC on virtual time for the device and BIOS tests, and a scripted serial
// line: bytes arrive at given times, sent bytes are kept with their times, the modem
// lines are set by the test.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <utility>
#include <vector>

#include "pc/boot/pc.h"
#include "pc/hw/serial_line.h"
#include "pc/machine/virtual_clock.h"

namespace pc::test {

class ScriptedLine : public SerialLine {
 public:
  struct Sent {
    uint64_t at_us;
    uint8_t byte;
  };

  void Arrive(uint64_t at_us, uint8_t value) {
    RxByte b;
    b.value = value;
    Arrive(at_us, b);
  }
  void Arrive(uint64_t at_us, const RxByte& byte) { incoming.emplace_back(at_us, byte); }

  void Configure(const LineSettings& s) override { configured.push_back(s); }
  void SetControl(bool dtr, bool rts) override { controls.emplace_back(dtr, rts); }
  ModemLines Modem() const override { return modem; }
  bool Receive(uint64_t now_us, RxByte& out) override {
    if (incoming.empty() || incoming.front().first > now_us) return false;
    out = incoming.front().second;
    incoming.pop_front();
    return true;
  }
  void Transmit(uint64_t now_us, uint8_t byte) override { sent.push_back({now_us, byte}); }
  uint64_t NextEventUs() const override {
    return incoming.empty() ? kNever : incoming.front().first;
  }

  ModemLines modem;
  std::deque<std::pair<uint64_t, RxByte>> incoming;
  std::vector<Sent> sent;
  std::vector<LineSettings> configured;
  std::vector<std::pair<bool, bool>> controls;
};

class PcTest : public ::testing::Test {
 protected:
  static constexpr uint16_t kCom1 = 0x3F8, kCom3 = 0x3E8;

  // COM1 on the scripted line unless the test boots otherwise.
  void SetUp() override {
    config_.com[0] = &line_;
    Boot();
  }
  void Boot() { BootPc(&clock_, config_); }

  uint64_t Now() { return clock_.NowUs(); }
  static uint16_t Reg(uint16_t base, uint16_t offset) {
    return static_cast<uint16_t>(base + offset);
  }
  static uint8_t InReg(uint16_t base, uint16_t offset) { return In(Reg(base, offset)); }
  static void OutReg(uint16_t base, uint16_t offset, uint8_t value) {
    Out(Reg(base, offset), value);
  }
  // 1200 bit/s, 8 data bits, no parity, 1 stop bit, as the programs set it.
  static void Program1200(uint16_t base) {
    OutReg(base, 3, 0x80);
    OutReg(base, 0, 96);
    OutReg(base, 1, 0);
    OutReg(base, 3, 0x03);
  }
  static void UnmaskIrq(int irq) { Out(0x21, static_cast<uint8_t>(In(0x21) & ~(1u << irq))); }

  VirtualClock clock_;
  ScriptedLine line_;
  PcConfig config_;
};

}  // namespace pc::test
