/*
 * Drives the emulated BIOS and mouse services the way a DOS program issues interrupts: a test
 * fills a register block, calls the service as a plain function, and compares the returned
 * registers with the state of the virtual devices behind it. The fixture has already booted a
 * machine with a scripted line on COM1, so a test that needs another adapter, printer or mouse
 * setting changes config_ and boots again before its calls. Requests usually start from a cleared
 * Regs, because results overwrite arguments in the same block.
 */
#include "pc/bios/bios.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/hw/uart.h"
#include "tests/pc/boot/pc_fixture.h"

namespace pc::test {
namespace {

using bios::DataAreaWord;

TEST_F(PcTest, VideoAdapterQueriesAnswerByAdapter) {
  struct Case {
    Adapter adapter;
    bool vga_1c, vga_12, ega_info;
  };
  const Case cases[] = {{Adapter::kVga, true, true, true},
                        {Adapter::kEga, false, false, true},
                        {Adapter::kCga, false, false, false},
                        {Adapter::kMda, false, false, false}};
  for (const Case& c : cases) {
    config_.adapter = c.adapter;
    Boot();
    Regs r;
    r.ax = 0x1C00;
    // AL must come back as 1Ch for the state-save service to count as present; AL goes in as 0, so
    // an adapter that ignores the call cannot pass by accident.
    r.cx = 7;
    bios::Int10(r);
    EXPECT_EQ(r.al() == 0x1C, c.vga_1c) << int(c.adapter);
    r = {};
    r.ax = 0x1200;
    r.bx = 0x0032;
    bios::Int10(r);
    EXPECT_EQ(r.al() == 0x12, c.vga_12) << int(c.adapter);
    r = {};
    r.ax = 0x1200;
    r.bx = 0x0010;
    // FFFFh is a marker: the EGA information call returns its feature and switch bits in CX, so an
    // unchanged value means nobody answered.
    r.cx = 0xFFFF;
    bios::Int10(r);
    EXPECT_EQ(r.cx != 0xFFFF, c.ega_info) << int(c.adapter);
  }
}

TEST_F(PcTest, VideoModeAndCursorServices) {
  Regs r;
  r.ax = 0x0F00;
  bios::Int10(r);
  EXPECT_EQ(r.al(), 3);
  EXPECT_EQ(r.ah(), 80);
  EXPECT_EQ(r.bh(), 0);
  r = {};
  r.ax = 0x0100;
  // Bit 5 of the start line hides the cursor; the shape has to read back unchanged, that bit
  // included.
  r.cx = 0x2000;
  bios::Int10(r);
  r = {};
  r.ax = 0x0200;
  r.dx = 0x0C27;  // row 12, column 39
  bios::Int10(r);
  r = {};
  r.ax = 0x0300;
  bios::Int10(r);
  EXPECT_EQ(r.cx, 0x2000);
  EXPECT_EQ(r.dx, 0x0C27);
  // A visible cell in the old text segment, so that the mode change has something to leave behind;
  // afterwards the first cell must be a blank (20h) with attribute 07h.
  devices().video.WriteWord(0xB800, 0, 0x1F41);
  r = {};
  r.ax = 0x0007;  // mode 7 on a VGA: monochrome, cleared
  bios::Int10(r);
  EXPECT_EQ(devices().video.segment(), 0xB000);
  EXPECT_EQ(devices().video.cells()[0], 0x0720);
  r = {};
  r.ax = 0x0300;
  bios::Int10(r);
  // Setting the mode also homes the cursor, which stood at row 12, column 39.
  EXPECT_EQ(r.dx, 0);
}

TEST_F(PcTest, SerialInitialiseProgramsTheUartAndReturnsItsStatus) {
  line_.modem.cts = true;
  Boot();
  // Interrupts are enabled first so that the 0x00 read back below proves that the service turned
  // them off.
  OutReg(kCom1, kUartIer, 0x01);
  Regs r;
  r.ax = 0x0083;  // 1200 bit/s, no parity, 1 stop bit, 8 data bits
  r.dx = 0;
  bios::Int14(r);
  const Uart8250& uart = devices().uart[0];
  // The divisor is 115200 / rate: 115200 / 1200 = 96 here, 115200 / 9600 = 12 for the second
  // setting.
  EXPECT_EQ(uart.divisor(), 96);
  EXPECT_EQ(InReg(kCom1, kUartLcr), 0x03);
  EXPECT_EQ(InReg(kCom1, kUartIer), 0x00);
  EXPECT_EQ(line_.configured.back(), (LineSettings{1200, 8, Parity::kNone, 1}));
  EXPECT_EQ(r.ah(), kLsrThre | kLsrTemt);
  // CTS was up before the boot, so only its level may show; a change bit beside it would fail this
  // exact comparison.
  EXPECT_EQ(r.al(), kMsrCts);
  // The other parameter fields, each into its LCR bits.
  r = {};
  r.ax = 0x00FE;  // 9600 bit/s, even parity, 2 stop bits, 7 data bits
  bios::Int14(r);
  EXPECT_EQ(uart.divisor(), 12);
  EXPECT_EQ(line_.configured.back(), (LineSettings{9600, 7, Parity::kEven, 2}));
  // A port missing from the data area is no success.
  r = {};
  r.ax = 0x0083;
  r.dx = 1;
  bios::Int14(r);
  EXPECT_EQ(r.ah(), 0x80);
}

TEST_F(PcTest, KeyTestLeavesTheKeyAndReadTakesIt) {
  Regs r;
  r.ax = 0x0100;
  bios::Int16(r);
  EXPECT_TRUE(r.zero());
  // High byte scan code, low byte character: 1E61h is "a", while 3B00h is F1, whose character byte
  // is zero and which must still count as a key.
  devices().keyboard.Push(0x1E61);
  devices().keyboard.Push(0x3B00);
  r = {};
  r.ax = 0x0100;
  bios::Int16(r);
  EXPECT_FALSE(r.zero());
  EXPECT_EQ(r.ax, 0x1E61);
  r = {};
  bios::Int16(r);
  EXPECT_EQ(r.ax, 0x1E61);
  r = {};
  bios::Int16(r);
  EXPECT_EQ(r.ax, 0x3B00);
  EXPECT_TRUE(devices().keyboard.Empty());
}

bool irq_during_wait = false;
void NoteIrq5() {
  irq_during_wait = true;
  // Ends the interrupt at the master controller; without it IRQ 5 would stay in service and hold
  // back itself and the lines of lower priority.
  Out(0x20, 0x20);
}

TEST_F(PcTest, KeyReadWaitsWithInterruptsOnAndGivesTheCallersFlagBack) {
  irq_during_wait = false;
  // The master's lines start at vector 08h, so IRQ 5 arrives at 08h + 5 = 0Dh.
  SetVector(0x0D, NoteIrq5);
  UnmaskIrq(5);
  clock_.SetLimit(Now() + 1000);
  int waits = 0;
  clock_.on_limit = [&] {
    // The user is slow: an interrupt first, the key later.
    if (++waits == 1) {
      devices().pic.SetIrqLine(5, true);
    } else {
      devices().keyboard.Push(0x1C0D);
    }
    clock_.SetLimit(clock_.limit() + 1000);
  };
  // With interrupts off on entry, the handler can run only if the read itself turns them on while
  // it waits; the last check then shows that the caller's setting was put back.
  DisableInterrupts();
  Regs r;
  bios::Int16(r);
  EXPECT_EQ(r.ax, 0x1C0D);
  EXPECT_TRUE(irq_during_wait);
  EXPECT_FALSE(machine().InterruptsEnabled());
  EnableInterrupts();
}

class FixedPrinter : public PrinterSink {
 public:
  uint8_t Status() override { return status; }
  bool Print(uint8_t byte) override {
    if (!accept) return false;
    printed.push_back(static_cast<char>(byte));
    return true;
  }
  uint8_t status = kPrnNotBusy | kPrnSelected;
  bool accept = true;
  std::string printed;
};

TEST_F(PcTest, PrinterServicesReportStatusAndTimeOut) {
  FixedPrinter printer;
  config_.lpt[0] = &printer;
  Boot();
  struct Case {
    uint8_t sink_status;
    bool accept;
    uint8_t print_ah;
    bool printed;
  };
  // The timeout bit is added exactly when the byte was not taken, either because the printer is
  // busy or because the sink refuses it. Out of paper alone does not stop a byte that the sink
  // accepts.
  const Case cases[] = {
      {kPrnNotBusy | kPrnSelected, true, kPrnNotBusy | kPrnSelected, true},
      {kPrnSelected, true, kPrnSelected | kPrnTimeout, false},  // busy
      {kPrnNotBusy | kPrnSelected, false, kPrnNotBusy | kPrnSelected | kPrnTimeout, false},
      {kPrnNotBusy | kPrnSelected | kPrnOutOfPaper, true,
       kPrnNotBusy | kPrnSelected | kPrnOutOfPaper, true},
  };
  for (const Case& c : cases) {
    printer.status = c.sink_status;
    printer.accept = c.accept;
    printer.printed.clear();
    Regs r;
    r.ax = 0x0200;
    bios::Int17(r);
    EXPECT_EQ(r.ah(), c.sink_status);
    r = {};
    r.ax = 0x0041;
    bios::Int17(r);
    EXPECT_EQ(r.ah(), c.print_ah);
    EXPECT_EQ(printer.printed, c.printed ? "A" : "");
  }
  // LPT2 has nothing attached: off line, and printing times out.
  Regs r;
  r.ax = 0x0200;
  r.dx = 1;
  bios::Int17(r);
  EXPECT_EQ(r.ah() & (kPrnSelected | kPrnOutOfPaper), 0);
  // The block is not cleared here: DX has to go on selecting LPT2.
  r.ax = 0x0041;
  bios::Int17(r);
  EXPECT_TRUE(r.ah() & kPrnTimeout);
}

TEST_F(PcTest, MouseDriverCalls) {
  Mouse& mouse = devices().mouse;
  Regs r;
  bios::Int33(r);
  EXPECT_EQ(r.ax, 0xFFFF);
  EXPECT_EQ(r.bx, 2);
  // Motion adds up between reads: 25 - 5 = 20 across and -7 - 1 = -8 down. Reading the counters
  // also clears them, hence the zeros on the second read.
  mouse.Move(25, -7);
  mouse.Move(-5, -1);
  mouse.SetButtons(3);
  r = {};
  r.ax = 3;
  bios::Int33(r);
  EXPECT_EQ(r.bx, 3);
  r = {};
  r.ax = 0x0B;
  bios::Int33(r);
  EXPECT_EQ(static_cast<int16_t>(r.cx), 20);
  EXPECT_EQ(static_cast<int16_t>(r.dx), -8);
  r = {};
  r.ax = 0x0B;
  bios::Int33(r);
  EXPECT_EQ(r.cx, 0);
  EXPECT_EQ(r.dx, 0);
  // Far more motion than 16 bits hold reads as the largest count, never wrapped.
  for (int i = 0; i < 20; ++i) mouse.Move(5000, 0);
  r = {};
  r.ax = 0x0B;
  bios::Int33(r);
  // 20 moves of 5000 make 100000, which cut to 16 bits would read as -31072.
  EXPECT_EQ(static_cast<int16_t>(r.cx), INT16_MAX);
}

TEST_F(PcTest, WithoutAMouseOnlyTheResetAnswers) {
  config_.mouse = false;
  Boot();
  Regs r;
  r.ax = 0;
  r.bx = 0x1234;
  bios::Int33(r);
  EXPECT_EQ(r.ax, 0);
  r = {};
  r.ax = 0x0B;
  // A marker that the motion call would overwrite if a driver were there.
  r.cx = 0x5555;
  bios::Int33(r);
  EXPECT_EQ(r.ax, 0x0B);
  EXPECT_EQ(r.cx, 0x5555);
}

TEST_F(PcTest, DefaultIrqHandlersEndStrayInterrupts) {
  for (uint8_t v = 0x08; v <= 0x0F; ++v) EXPECT_NE(GetVector(v), nullptr);
  for (uint8_t v = 0x70; v <= 0x77; ++v) EXPECT_NE(GetVector(v), nullptr);
  EXPECT_EQ(GetVector(0x10), nullptr);
  EXPECT_EQ(GetVector(0x21), nullptr);
  Out(0x21, 0x00);
  Out(0xA1, 0x00);
  devices().pic.SetIrqLine(5, true);
  // IRQ 10 reaches the processor through the slave and the master's cascade line, so its handler
  // must end it at both controllers; one missed end leaves a bit in service.
  devices().pic.SetIrqLine(10, true);
  machine().Service();
  EXPECT_EQ(devices().pic.master_in_service(), 0);
  EXPECT_EQ(devices().pic.slave_in_service(), 0);
  EXPECT_EQ(devices().pic.master_requests(), 0);
}

}  // namespace
}  // namespace pc::test
