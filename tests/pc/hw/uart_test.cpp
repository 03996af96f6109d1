#include "pc/hw/uart.h"

#include <gtest/gtest.h>

#include <tuple>

#include "tests/pc/boot/pc_fixture.h"

namespace pc::test {
namespace {

constexpr uint64_t kCharTime1200Us = 8333;  // 10 bits at 1200 bit/s

class UartTest : public PcTest {
 protected:
  uint8_t Iir() { return InReg(kCom1, kUartIir); }
  uint8_t Lsr() { return InReg(kCom1, kUartLsr); }
  uint8_t Msr() { return InReg(kCom1, kUartMsr); }
  Uart8250& uart() { return devices().uart[0]; }
};

TEST_F(UartTest, PowerOnRegistersPassTheProbesPresenceTests) {
  EXPECT_EQ(InReg(kCom1, kUartIer), 0x00);
  EXPECT_EQ(Iir(), kIirNoInterrupt);
  EXPECT_EQ(InReg(kCom1, kUartLcr), 0x00);
  EXPECT_EQ(InReg(kCom1, kUartMcr), 0x00);
  EXPECT_EQ(Lsr(), kLsrThre | kLsrTemt);
  // Unused bits read 0, whatever is written.
  OutReg(kCom1, kUartIer, 0xFF);
  OutReg(kCom1, kUartMcr, 0xFF);
  EXPECT_EQ(InReg(kCom1, kUartIer), 0x0F);
  EXPECT_EQ(InReg(kCom1, kUartMcr), 0x1F);
  EXPECT_EQ(Iir() & 0x30, 0);
  OutReg(kCom1, kUartScr, 0xA5);
  EXPECT_EQ(InReg(kCom1, kUartScr), 0xA5);
  // COM2 has no chip: its ports float.
  EXPECT_EQ(In(0x2F9), 0xFF);
  EXPECT_EQ(In(0x2FA), 0xFF);
}

TEST_F(UartTest, DivisorLatchSharesOffsetsZeroAndOne) {
  OutReg(kCom1, kUartIer, 0x01);
  OutReg(kCom1, kUartLcr, kLcrDlab | 0x03);
  OutReg(kCom1, kUartRbr, 0x60);
  OutReg(kCom1, kUartIer, 0x00);
  EXPECT_EQ(InReg(kCom1, kUartRbr), 0x60);
  EXPECT_EQ(InReg(kCom1, kUartIer), 0x00);
  OutReg(kCom1, kUartLcr, 0x03);
  EXPECT_EQ(InReg(kCom1, kUartIer), 0x01);  // IER kept behind the latch
  EXPECT_EQ(uart().divisor(), 96);
  // The line hears one finished setting, not the half-written divisor.
  ASSERT_FALSE(line_.configured.empty());
  EXPECT_EQ(line_.configured.back(), (LineSettings{1200, 8, Parity::kNone, 1}));
  const size_t calls = line_.configured.size();
  OutReg(kCom1, kUartLcr, 0x03);
  EXPECT_EQ(line_.configured.size(), calls);
}

TEST_F(UartTest, FramingAndCharacterTimeFollowDivisorAndLcr) {
  struct Case {
    uint16_t divisor;
    uint8_t lcr;
    LineSettings settings;
    uint64_t char_time_us;
  };
  const Case cases[] = {
      {96, 0x03, {1200, 8, Parity::kNone, 1}, 8333},    // 10 bits
      {12, 0x1A, {9600, 7, Parity::kEven, 1}, 1042},    // 10 bits
      {1047, 0x07, {110, 8, Parity::kNone, 2}, 99974},  // 11 bits
      {384, 0x04, {300, 5, Parity::kNone, 2}, 25000},   // 7.5 bits: 1.5 stop bits
      {96, 0x0B, {1200, 8, Parity::kOdd, 1}, 9167},     // 11 bits
      {96, 0x2B, {1200, 8, Parity::kMark, 1}, 9167},
      {96, 0x3B, {1200, 8, Parity::kSpace, 1}, 9167},
  };
  for (const Case& c : cases) {
    OutReg(kCom1, kUartLcr, kLcrDlab);
    OutReg(kCom1, kUartRbr, static_cast<uint8_t>(c.divisor));
    OutReg(kCom1, kUartIer, static_cast<uint8_t>(c.divisor >> 8));
    OutReg(kCom1, kUartLcr, c.lcr);
    EXPECT_EQ(line_.configured.back(), c.settings) << "LCR " << int(c.lcr);
    EXPECT_EQ(uart().CharTimeUs(), c.char_time_us) << "LCR " << int(c.lcr);
  }
}

TEST_F(UartTest, BackToBackBytesLeaveOneCharacterTimeApart) {
  Program1200(kCom1);
  OutReg(kCom1, kUartThr, 'A');
  const uint64_t t0 = Now();
  OutReg(kCom1, kUartThr, 'B');
  // 'A' went straight into the shifter; 'B' waits in the holding register.
  EXPECT_EQ(Lsr() & (kLsrThre | kLsrTemt), 0);
  machine().Delay(kCharTime1200Us);
  ASSERT_EQ(line_.sent.size(), 1u);
  EXPECT_EQ(line_.sent[0].at_us, t0 + kCharTime1200Us);
  EXPECT_EQ(Lsr() & (kLsrThre | kLsrTemt), kLsrThre);  // 'B' is shifting now
  machine().Delay(kCharTime1200Us);
  ASSERT_EQ(line_.sent.size(), 2u);
  EXPECT_EQ(line_.sent[1].at_us, t0 + 2 * kCharTime1200Us);
  EXPECT_EQ(line_.sent[1].byte, 'B');
  EXPECT_EQ(Lsr() & (kLsrThre | kLsrTemt), kLsrThre | kLsrTemt);
}

TEST_F(UartTest, ReceiverTakesOneByteAtOnceThenOnePerCharacterTime) {
  Program1200(kCom1);
  line_.Arrive(Now(), 'x');
  line_.Arrive(Now(), 'y');
  machine().Reschedule();
  ASSERT_TRUE(Lsr() & kLsrDataReady);
  const uint64_t first_us = Now();
  EXPECT_EQ(InReg(kCom1, kUartRbr), 'x');
  EXPECT_FALSE(Lsr() & kLsrDataReady);
  machine().Delay(kCharTime1200Us - 10);
  EXPECT_FALSE(Lsr() & kLsrDataReady);
  machine().Delay(20);
  EXPECT_TRUE(Lsr() & kLsrDataReady);
  EXPECT_GE(Now(), first_us + kCharTime1200Us);
  EXPECT_EQ(InReg(kCom1, kUartRbr), 'y');
}

TEST_F(UartTest, LateLooksAtAStreamDoNotSlowTheLineDown) {
  // A busy host wakes a little after each byte is due; the bytes still come one per
  // character time, counted from when each was due, not from when it was taken.
  Program1200(kCom1);
  for (char c = 'a'; c <= 'k'; ++c) line_.Arrive(Now(), static_cast<uint8_t>(c));
  machine().Reschedule();
  ASSERT_TRUE(Lsr() & kLsrDataReady);
  const uint64_t first_us = Now();
  EXPECT_EQ(InReg(kCom1, kUartRbr), 'a');
  constexpr uint64_t kLateUs = 2000;
  for (char c = 'b'; c <= 'k'; ++c) {
    clock_.Spend(uart().NextEventUs() + kLateUs - Now());  // time passes unobserved
    ASSERT_TRUE(Lsr() & kLsrDataReady) << c;
    EXPECT_EQ(InReg(kCom1, kUartRbr), c);
  }
  EXPECT_LE(Now(), first_us + 10 * kCharTime1200Us + kLateUs + 100);
}

TEST_F(UartTest, UnreadByteIsOverwrittenWithOverrun) {
  Program1200(kCom1);
  line_.Arrive(Now(), '1');
  line_.Arrive(Now(), '2');
  machine().Reschedule();
  // The waiting byte is held while the first is unread for a few character times...
  machine().Delay(3 * kCharTime1200Us);
  EXPECT_EQ(Lsr(), kLsrDataReady | kLsrThre | kLsrTemt);
  // ...and overruns it when the program still has not read it.
  machine().Delay(2 * kCharTime1200Us);
  EXPECT_EQ(Lsr(), kLsrDataReady | kLsrOverrun | kLsrThre | kLsrTemt);
  EXPECT_EQ(Lsr() & kLsrOverrun, 0);  // cleared by the read
  EXPECT_EQ(InReg(kCom1, kUartRbr), '2');
}

TEST_F(UartTest, LineErrorsShowInLsrAndOutrankReceivedData) {
  struct Case {
    bool parity, framing, brk;
    uint8_t lsr_bits;
    uint8_t rbr;
  };
  const Case cases[] = {
      {true, false, false, kLsrParity, 'p'},
      {false, true, false, kLsrFraming, 'p'},
      {false, false, true, kLsrBreak, 0},
  };
  Program1200(kCom1);
  OutReg(kCom1, kUartIer, kIerRxData | kIerLineStatus);
  for (const Case& c : cases) {
    RxByte b;
    b.value = 'p';
    b.parity_error = c.parity;
    b.framing_error = c.framing;
    b.break_detected = c.brk;
    line_.Arrive(Now(), b);
    machine().Reschedule();
    machine().Delay(kCharTime1200Us);
    EXPECT_EQ(Iir(), kIirLineStatus);
    EXPECT_EQ(Lsr(), kLsrDataReady | c.lsr_bits | kLsrThre | kLsrTemt);
    EXPECT_EQ(Iir(), kIirRxData);
    EXPECT_EQ(InReg(kCom1, kUartRbr), c.rbr);
    EXPECT_EQ(Iir(), kIirNoInterrupt);
  }
}

TEST_F(UartTest, IirReportsCausesInPriorityOrderAndEachReadClearsItsOwn) {
  Program1200(kCom1);
  RxByte bad;
  bad.value = 'q';
  bad.parity_error = true;
  line_.Arrive(Now(), bad);
  machine().Reschedule();
  machine().Delay(10);
  line_.modem.cts = true;
  OutReg(kCom1, kUartIer, 0x0F);  // THR is empty: transmitter-empty raised too
  EXPECT_EQ(Iir(), kIirLineStatus);
  Lsr();
  EXPECT_EQ(Iir(), kIirRxData);
  InReg(kCom1, kUartRbr);
  EXPECT_EQ(Iir(), kIirThre);  // this read answers for it
  EXPECT_EQ(Iir(), kIirModemStatus);
  EXPECT_EQ(Msr(), kMsrCts | kMsrDcts);
  EXPECT_EQ(Iir(), kIirNoInterrupt);
}

TEST_F(UartTest, TransmitterEmptyComesBackWhenTheHoldingRegisterEmpties) {
  Program1200(kCom1);
  OutReg(kCom1, kUartIer, kIerThre);
  EXPECT_EQ(Iir(), kIirThre);
  EXPECT_EQ(Iir(), kIirNoInterrupt);
  OutReg(kCom1, kUartThr, 'a');  // into the shifter: the holding register is free again
  EXPECT_EQ(Iir(), kIirThre);
  OutReg(kCom1, kUartThr, 'b');  // waits behind 'a'
  EXPECT_EQ(Iir(), kIirNoInterrupt);
  machine().Delay(kCharTime1200Us);
  EXPECT_EQ(Iir(), kIirThre);
  // Disabling the interrupt drops it; enabling it with THR empty raises it again.
  OutReg(kCom1, kUartIer, 0);
  EXPECT_EQ(Iir(), kIirNoInterrupt);
  OutReg(kCom1, kUartIer, kIerThre);
  EXPECT_EQ(Iir(), kIirThre);
}

TEST_F(UartTest, ModemStatusDeltasAreLatchedUntilRead) {
  struct Case {
    void (*change)(ModemLines&);
    uint8_t delta;
  };
  const Case cases[] = {
      {[](ModemLines& m) { m.cts = !m.cts; }, kMsrDcts},
      {[](ModemLines& m) { m.dsr = !m.dsr; }, kMsrDdsr},
      {[](ModemLines& m) { m.dcd = !m.dcd; }, kMsrDdcd},
  };
  // With the modem-status interrupt on, the UART watches the lines between reads of MSR;
  // without it they are looked at when MSR is read.
  OutReg(kCom1, kUartIer, kIerModemStatus);
  for (const Case& c : cases) {
    // The far end changes a line and tells the machine, as a line does between
    // port accesses; then changes it back. The delta stays latched.
    c.change(line_.modem);
    machine().Reschedule();
    machine().Service();
    c.change(line_.modem);
    machine().Reschedule();
    machine().Service();
    EXPECT_EQ(Msr() & 0x0F, c.delta);
    EXPECT_EQ(Msr() & 0x0F, 0);
  }
  OutReg(kCom1, kUartIer, 0);
  // Ring indicator: only its trailing edge counts.
  line_.modem.ri = true;
  EXPECT_EQ(Msr(), kMsrRi);
  line_.modem.ri = false;
  EXPECT_EQ(Msr(), kMsrTeri);
  // With its interrupt enabled, a change is the lowest-priority cause.
  OutReg(kCom1, kUartIer, kIerModemStatus);
  line_.modem.dcd = true;
  EXPECT_EQ(Iir(), kIirModemStatus);
  EXPECT_EQ(Msr(), kMsrDcd | kMsrDdcd);
  EXPECT_EQ(Iir(), kIirNoInterrupt);
}

TEST_F(UartTest, ControlLinesReachTheLineOnlyWhenTheyChange) {
  line_.controls.clear();
  OutReg(kCom1, kUartMcr, kMcrDtr | kMcrOut2);
  OutReg(kCom1, kUartMcr, kMcrDtr | kMcrOut2);
  OutReg(kCom1, kUartMcr, kMcrDtr | kMcrRts | kMcrOut2);
  OutReg(kCom1, kUartMcr, 0);
  const std::vector<std::pair<bool, bool>> expected = {{true, false}, {true, true}, {false, false}};
  EXPECT_EQ(line_.controls, expected);
}

TEST_F(UartTest, LoopbackEchoesInsideTheChipAndKeepsTheIrqQuiet) {
  Program1200(kCom1);
  UnmaskIrq(4);
  OutReg(kCom1, kUartIer, kIerRxData);
  OutReg(kCom1, kUartMcr, kMcrLoop | kMcrDtr | kMcrRts | kMcrOut2);
  EXPECT_EQ(line_.controls.back(), std::make_pair(false, false));  // pins held off
  EXPECT_EQ(Msr() & 0xF0, kMsrCts | kMsrDsr | kMsrDcd);
  OutReg(kCom1, kUartThr, 'L');
  machine().Delay(kCharTime1200Us);
  EXPECT_TRUE(line_.sent.empty());
  EXPECT_EQ(Iir(), kIirRxData);
  EXPECT_EQ(devices().pic.master_requests() & 0x10, 0);
  EXPECT_EQ(InReg(kCom1, kUartRbr), 'L');
}

// A line that always claims to have a byte ready but never gives one.
class StuckLine : public ScriptedLine {
 public:
  bool Receive(uint64_t, RxByte&) override { return false; }
  uint64_t NextEventUs() const override { return 0; }
};

TEST(UartTiming, NextEventIsAlwaysAfterNow) {
  StuckLine stuck;
  Uart8250 uart;
  uart.Reset(0x3F8, 4, nullptr);
  uart.AttachLine(&stuck);
  for (uint64_t now : {0ull, 1ull, 5000ull, 123456ull}) {
    uart.Advance(now);
    EXPECT_GT(uart.NextEventUs(), now);
  }
  // A byte that is there but must wait for the receiver comes when the receiver is free.
  ScriptedLine line;
  uart.Reset(0x3F8, 4, nullptr);
  uart.AttachLine(&line);
  line.Arrive(0, 'a');
  line.Arrive(0, 'b');
  uart.Advance(100);
  // While 'a' is unread, 'b' waits until it would overrun it.
  EXPECT_EQ(uart.NextEventUs(), 100 + 4 * uart.CharTimeUs());
}

// THRE on IER write, through OUT2 and the PIC, before the next instruction.
int thre_interrupts = 0;
uint16_t thre_probe_base = 0;

void ProbeStyleHandler() {
  for (;;) {
    const uint8_t iir = In(static_cast<uint16_t>(thre_probe_base + kUartIir));
    if (iir & kIirNoInterrupt) break;
    if ((iir & 0x0F) == kIirThre) {
      ++thre_interrupts;
      Out(static_cast<uint16_t>(thre_probe_base + kUartIer), 0);
    }
  }
  Out(0x20, 0x20);
}

class ThreInterruptTest : public PcTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ThreInterruptTest, IerWriteRaisesItAtOnceOnlyThroughOut2) {
  const bool out2 = GetParam();
  thre_interrupts = 0;
  thre_probe_base = kCom1;
  SetVector(0x0C, ProbeStyleHandler);
  UnmaskIrq(4);
  OutReg(kCom1, kUartLcr, 0);
  OutReg(kCom1, kUartMcr, out2 ? kMcrOut2 : 0);
  OutReg(kCom1, kUartIer, kIerThre);
  EXPECT_EQ(thre_interrupts, out2 ? 1 : 0);
  if (!out2) {
    // OUT2 is a gate, not a latch: opening it lets the waiting request through.
    OutReg(kCom1, kUartMcr, kMcrOut2);
    EXPECT_EQ(thre_interrupts, 1);
  }
  EXPECT_EQ(devices().pic.master_in_service(), 0);
}

INSTANTIATE_TEST_SUITE_P(Out2, ThreInterruptTest, ::testing::Bool());

TEST_F(PcTest, PortsSharingAnIrqEachRaiseIt) {
  ScriptedLine com3_line;
  config_.com[2] = &com3_line;
  Boot();
  SetVector(0x0C, ProbeStyleHandler);
  UnmaskIrq(4);
  thre_interrupts = 0;
  // COM3 has its interrupt waiting behind a closed OUT2 while COM1 fires.
  OutReg(kCom3, kUartIer, kIerThre);
  thre_probe_base = kCom1;
  OutReg(kCom1, kUartMcr, kMcrOut2);
  OutReg(kCom1, kUartIer, kIerThre);
  EXPECT_EQ(thre_interrupts, 1);
  OutReg(kCom1, kUartMcr, 0);
  thre_probe_base = kCom3;
  OutReg(kCom3, kUartMcr, kMcrOut2);
  EXPECT_EQ(thre_interrupts, 2);
}

}  // namespace
}  // namespace pc::test
