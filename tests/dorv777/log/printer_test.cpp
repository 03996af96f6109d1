// The echo of received text to the printer: line ends, page length, the switch, a
// printer that is busy or does not take a byte, and a fault of the host's printer that
// clears.
#include "dorv777/log/printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "dorv777/station/config_block_data.h"
#include "dorv777/station/printer_switch.h"
#include "dorv777/station/program_flags.h"
#include "dorv777/station/waiting.h"
#include "tests/dorv777/core_test_support.h"
#include "tests/dorv777/log/log_test_support.h"

namespace {

harness::Options WithPrinter() {
  harness::Options options;
  options.printer = true;
  return options;
}

class PrinterEchoTest : public ::testing::Test {
 protected:
  PrinterEchoTest() : pc_(WithPrinter()) {}
  void Start(uint8_t end_of_line, uint8_t page_length) {
    dorv::Cfg().PrinterPort = 1;
    dorv::Cfg().PrinterEndOfLine = end_of_line;
    dorv::Cfg().PrinterPageLength = page_length;
    logtest::StartCommandLoop(pc_);
  }
  void SwitchPrinter() {
    pc_.Alt('p');
    pc_.RunMs(20);
  }
  void ReceiveAndPrint(std::string_view text) {
    logtest::Receive(text);
    pc_.RunMs(200);
  }
  coretest::ConfigBlockGuard guard_;
  harness::Pc pc_;
};

TEST(PrinterLineEndTest, LineEndsAsConfigured) {
  struct Case {
    uint8_t end_of_line;
    std::string printed;
  };
  const std::vector<Case> cases = {{dorv::kEolCr, "CQ DE K9XYZ\rK\r"},
                                   {dorv::kEolLf, "CQ DE K9XYZ\nK\n"},
                                   {dorv::kEolCrLf, "CQ DE K9XYZ\r\nK\r\n"}};
  for (const Case& c : cases) {
    harness::Pc pc(WithPrinter());
    coretest::ConfigBlockGuard guard;
    dorv::Cfg().PrinterEndOfLine = c.end_of_line;
    dorv::Cfg().PrinterPageLength = 0;
    logtest::StartCommandLoop(pc);
    pc.Alt('p');
    pc.RunMs(20);
    logtest::Receive("CQ DE K9XYZ\nK\n");
    pc.RunMs(200);
    EXPECT_EQ(pc.printer().bytes(), c.printed) << int(c.end_of_line);
  }
}

TEST_F(PrinterEchoTest, PrintsOnlyWhatArrivesOnceSwitchedOnAndShowsPtr) {
  Start(dorv::kEolCrLf, 0);
  logtest::Receive("OLD TEXT\n");
  pc_.RunMs(100);
  EXPECT_EQ(logtest::PrinterField(pc_), "---");
  SwitchPrinter();
  EXPECT_EQ(logtest::PrinterField(pc_), "Ptr");
  ReceiveAndPrint("NEW\n");
  EXPECT_EQ(pc_.printer().bytes(), "NEW\r\n");
  SwitchPrinter();
  EXPECT_EQ(logtest::PrinterField(pc_), "---");
  ReceiveAndPrint("LATER\n");
  EXPECT_EQ(pc_.printer().bytes(), "NEW\r\n") << "page length 0: switching off sends nothing";
  EXPECT_EQ(pc_.printer().jobs_ended(), 2) << "a fresh start on, the job's end off";
}

TEST_F(PrinterEchoTest, APageLengthReplacesTheLineEndByAFormFeed) {
  Start(dorv::kEolCrLf, 3);
  SwitchPrinter();
  ReceiveAndPrint("L1\nL2\nL3\nL4\nL5\nL6\nL7\n");
  EXPECT_EQ(pc_.printer().bytes(), "L1\r\nL2\r\nL3\r\fL4\r\nL5\r\nL6\r\fL7\r\n");
}

TEST_F(PrinterEchoTest, SwitchingOffEjectsAStartedPage) {
  Start(dorv::kEolCrLf, 60);
  SwitchPrinter();
  ReceiveAndPrint("ONE LINE\n");
  SwitchPrinter();
  pc_.RunMs(20);
  EXPECT_EQ(pc_.printer().bytes(), "ONE LINE\r\n\r\f");
  EXPECT_EQ(pc_.printer().jobs_ended(), 1) << "only the start: the form feed ends the job";
  SwitchPrinter();
  SwitchPrinter();
  pc_.RunMs(20);
  EXPECT_EQ(pc_.printer().bytes(), "ONE LINE\r\n\r\f") << "nothing printed: no page to eject";
}

TEST_F(PrinterEchoTest, TextReceivedWhileThePrinterIsBusyArrivesComplete) {
  Start(dorv::kEolCrLf, 0);
  SwitchPrinter();
  pc_.printer().SetStatus(pc::kPrnSelected);  // busy
  ReceiveAndPrint("RYRYRY DE K9XYZ\n");
  EXPECT_EQ(pc_.printer().bytes(), "");
  pc_.printer().SetStatus(pc::kPrnNotBusy | pc::kPrnSelected);
  pc_.printer().SetAccepting(false);  // ready, but every byte times out
  pc_.RunMs(200);
  EXPECT_EQ(pc_.printer().bytes(), "");
  pc_.printer().SetAccepting(true);
  pc_.RunMs(200);
  EXPECT_EQ(pc_.printer().bytes(), "RYRYRY DE K9XYZ\r\n");
}

// The host's printer on a FIFO whose reader goes away (off line) and comes back: the
// text received meanwhile waits in the ring and is printed once the FIFO is read again.
TEST(PrinterEchoHostFaultTest, AFaultThatClearsLosesNothing) {
  std::signal(SIGPIPE, SIG_IGN);  // as the programs run: a closed pipe is a write error
  const std::string fifo = ::testing::TempDir() + "dorv_echo_" + std::to_string(::getpid());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto open_reader = [&] { return ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK); };
  const auto drain = [](int fd) {
    std::string got;
    char buffer[256];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) got.append(buffer, n);
    return got;
  };
  int reader = open_reader();
  ASSERT_GE(reader, 0);
  logtest::HostPrinterPc host(fifo);
  harness::Pc& pc = host.pc;
  logtest::StartCommandLoop(pc);
  pc.Alt('p');
  pc.RunMs(20);
  logtest::Receive("LINE ONE\n");
  pc.RunMs(200);
  EXPECT_EQ(drain(reader), "LINE ONE\r\n");

  ::close(reader);  // the printer goes off line
  logtest::Receive("LINE TWO\n");
  pc.RunMs(3000);
  reader = open_reader();
  ASSERT_GE(reader, 0);
  logtest::Receive("LINE THREE\n");
  pc.RunMs(3000);
  EXPECT_EQ(drain(reader), "LINE TWO\r\nLINE THREE\r\n");
  EXPECT_EQ(logtest::PrinterField(pc), "Ptr") << "the echo stayed on";
  ::close(reader);
  ::unlink(fifo.c_str());
}

// The echo goes on while a message waits its seconds (TimedWait), unless a log print
// holds the print pump.
TEST(PrinterEchoWhileWaitingTest, TimedWaitPrintsUnlessTheLogIsPrinting) {
  for (bool log_printing : {false, true}) {
    harness::Pc pc(WithPrinter());
    coretest::ConfigBlockGuard guard;
    dorv::Cfg().PrinterPageLength = 0;
    dorv::Cfg().PrinterEndOfLine = dorv::kEolLf;
    static bool hold;
    hold = log_printing;
    dorv777_test::StartBody(pc, [] {
      dorv::TogglePrinter();
      dorv::LogPrinting() = hold;
      dorv::TimedWait(5);
      for (;;) dorv::TimedWait(1);
    });
    pc.RunMs(100);
    logtest::Receive("QRZ\n");
    pc.RunMs(500);
    EXPECT_EQ(pc.printer().bytes(), log_printing ? "" : "QRZ\n") << log_printing;
  }
}

TEST(PrinterStatusTest, TheStatusByteInTheOrderOfTheTable) {
  using dorv::PrinterState;
  struct Case {
    uint8_t status;
    PrinterState state;
  };
  const Case cases[] = {
      {0x90, PrinterState::kReady},         {0xD0, PrinterState::kReady},
      {0xB0, PrinterState::kNoPaper},       {0x38, PrinterState::kNoPaper},
      {0x80, PrinterState::kOffLine},       {0x88, PrinterState::kOffLine},
      {0x98, PrinterState::kHardwareError}, {0x18, PrinterState::kHardwareError},
      {0x10, PrinterState::kBusy},          {0x00, PrinterState::kOffLine},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dorv::PrinterStateOf(c.status), c.state) << std::hex << int(c.status);
}

}  // namespace
