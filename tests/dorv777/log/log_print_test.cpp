// The log print run as the program: what reaches the printer, its headings and page
// numbers, the halt question, printer faults (and a fault of the host's printer that
// clears), and a missing log.
#include "dorv777/log/log_print.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dorv777/log/printer.h"
#include "dorv777/station/config_block_data.h"
#include "dorv777/station/directories.h"
#include "dorv777/station/mouse.h"
#include "dorv777/station/program_flags.h"
#include "dorv777/station/settings.h"
#include "dorv777/station/waiting.h"
#include "pc/rt/console.h"
#include "tests/dorv777/core_test_support.h"
#include "tests/dorv777/log/log_test_support.h"
#include "tests/dorv777/program_under_test.h"

namespace {

using harness::key::Char;

bool print_done = false;
bool echo_page_started = false;
std::string station_call;

harness::Options WithPrinter() {
  harness::Options options;
  options.printer = true;
  return options;
}

void StartPrint(harness::Pc& pc, std::string call = "DL1ABC") {
  print_done = false;
  station_call = std::move(call);
  dorv777_test::StartBody(pc, [] {
    dorv::FindStartAndDataDirs();
    dorv::Settings().StationCall = station_call;
    dorv::printer_output().PrinterUsed = echo_page_started;
    for (uint8_t row = 1; row <= 24; ++row) {
      pc::rt::GotoXY(1, row);
      pc::rt::Write(std::string(80, '.'));
    }
    dorv::PrintLog();
    print_done = true;
    for (;;) {
      dorv::PumpUntilInput();
      dorv::ReadInputCode(false);
    }
  });
  pc.RunMs(300);
}

// The page heading for 1 January 1991, 12:00 UTC, with CR LF line ends.
std::string Heading(int page, const std::string& call = "DL1ABC") {
  std::string h = "STATION LOG FOR " + call + " - Printed on 01/01/1991 at 1200 UTC";
  h += std::string(68 - h.size(), ' ');
  return h + "Page 0" + std::to_string(page) + "\r\n\r\n";
}

// The box's message line: screen row 20, columns 29-51, as raw characters.
std::string BoxMessage(const harness::Pc& pc) {
  return pc.ScreenBytes().substr(19 * 80 + 28, 23);
}

constexpr uint8_t kReady = pc::kPrnNotBusy | pc::kPrnSelected;

class LogPrintTest : public ::testing::Test {
 protected:
  LogPrintTest() : pc_(WithPrinter()) {
    dorv::Cfg().PrinterPort = 1;
    dorv::Cfg().PrinterEndOfLine = dorv::kEolCrLf;
    dorv::Cfg().PrinterPageLength = 6;
    pc_.WriteFile("DORV.LOG", "A1\r\nA2\r\nA3\r\nA4\r\nA5\r\nA6\r\n");
  }
  coretest::ConfigBlockGuard guard_;
  harness::Pc pc_;
};

TEST_F(LogPrintTest, HeadingsPageNumbersAndFormFeeds) {
  StartPrint(pc_);
  ASSERT_TRUE(print_done);
  // Page length 6: the heading and its blank line, then three lines a page; the line
  // feed ending a page becomes CR and form feed. The file's own CRs pass through.
  EXPECT_EQ(pc_.printer().bytes(),
            Heading(1) + "A1\r\r\nA2\r\r\nA3\r\r\nA4\r\r\f" + Heading(2) + "A5\r\r\nA6\r\r\n\r\f");
  EXPECT_FALSE(dorv::LogPrinting());
  EXPECT_EQ(pc_.Row(20), std::string(80, '.')) << "the box is gone";
}

TEST_F(LogPrintTest, NoStationCallAndNoPaging) {
  dorv::Cfg().PrinterPageLength = 0;
  dorv::Cfg().PrinterEndOfLine = dorv::kEolLf;
  pc_.WriteFile("DORV.LOG", "A1\r\nA2\r\n");
  StartPrint(pc_, "");
  ASSERT_TRUE(print_done);
  std::string heading = "STATION LOG FOR  - Printed on 01/01/1991 at 1200 UTC";
  heading += std::string(68 - heading.size(), ' ') + "Page 01\n\n";
  EXPECT_EQ(pc_.printer().bytes(), heading + "A1\r\nA2\r\n") << "no form feed is ever sent";
}

TEST_F(LogPrintTest, APageTheEchoStartedIsEjectedFirst) {
  echo_page_started = true;
  StartPrint(pc_);
  echo_page_started = false;
  ASSERT_TRUE(print_done);
  EXPECT_EQ(pc_.printer().bytes().substr(0, 2 + Heading(1).size()), "\r\f" + Heading(1));
}

TEST(LogPrintFaultTest, EachPrinterFaultAsksWhetherToTerminate) {
  struct Case {
    uint8_t status;
    const char* message;
  };
  const std::vector<Case> cases = {
      {pc::kPrnNotBusy, "PRINTER OFF LINE"},
      {pc::kPrnNotBusy | pc::kPrnSelected | pc::kPrnOutOfPaper, "NO PRINTER PAPER"},
      {pc::kPrnNotBusy | pc::kPrnSelected | pc::kPrnIoError, "PRINTER HARDWARE ERROR"}};
  for (const Case& c : cases) {
    for (bool terminate : {false, true}) {
      harness::Pc pc(WithPrinter());
      coretest::ConfigBlockGuard guard;
      dorv::Cfg().PrinterPageLength = 0;
      pc.WriteFile("DORV.LOG", "A1\r\n");
      pc.printer().SetStatus(c.status);
      StartPrint(pc);
      EXPECT_NE(BoxMessage(pc).find(c.message), std::string::npos) << BoxMessage(pc);
      EXPECT_NE(pc.Row(25).find("Terminate Log Printing (Y/N)? "), std::string::npos) << pc.Row(25);
      EXPECT_GE(coretest::ErrorBeepsSince(pc, 0), 1) << c.message;
      if (terminate) {
        pc.Type("y");
        pc.RunMs(100);
        EXPECT_TRUE(print_done) << c.message;
        EXPECT_EQ(pc.printer().bytes(), "") << c.message;
      } else {
        pc.Type("n");
        EXPECT_TRUE(pc.RunUntil([&] { return BoxMessage(pc).find(c.message) != std::string::npos; },
                                1'000'000))
            << "asked again while it lasts";
        pc.RunMs(300);
        pc.printer().SetStatus(kReady);
        pc.Type("n");
        EXPECT_TRUE(pc.RunUntil([] { return print_done; }, 1'000'000)) << c.message;
        EXPECT_EQ(pc.printer().bytes(), Heading(1) + "A1\r\r\n") << c.message;
      }
      EXPECT_FALSE(dorv::LogPrinting());
    }
  }
}

// The host's printer on a file that cannot grow (its size limit stands for a full
// disk): "NO PRINTER PAPER" and the question, asked again while the disk stays full;
// once there is room, N goes on and the whole log is printed, nothing lost or twice.
TEST(LogPrintHostFaultTest, AFullDiskThatHasRoomAgainPrintsOn) {
  struct SizeLimit {
    SizeLimit() { ::getrlimit(RLIMIT_FSIZE, &saved); }
    ~SizeLimit() { Lift(); }
    void Set(rlim_t bytes) {
      rlimit limit = saved;
      limit.rlim_cur = bytes;
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    void Lift() { ::setrlimit(RLIMIT_FSIZE, &saved); }
    rlimit saved{};
  };
  std::signal(SIGXFSZ, SIG_IGN);
  const std::string printed = ::testing::TempDir() + "dorv_lpt_" + std::to_string(::getpid());
  std::filesystem::remove(printed);
  logtest::HostPrinterPc host(printed);
  harness::Pc& pc = host.pc;
  pc.WriteFile("DORV.LOG", "A1\r\nA2\r\n");
  SizeLimit limit;
  limit.Set(40);  // full in the middle of the heading
  StartPrint(pc);
  EXPECT_NE(BoxMessage(pc).find("NO PRINTER PAPER"), std::string::npos) << BoxMessage(pc);
  EXPECT_NE(pc.Row(25).find("Terminate Log Printing (Y/N)? "), std::string::npos) << pc.Row(25);
  pc.Type("n");
  pc.RunMs(3000);
  EXPECT_NE(BoxMessage(pc).find("NO PRINTER PAPER"), std::string::npos) << "still full";
  EXPECT_FALSE(print_done);
  limit.Lift();
  pc.Type("n");
  EXPECT_TRUE(pc.RunUntil([] { return print_done; }, 5'000'000)) << pc.ScreenText();
  std::ifstream in(printed, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(bytes, Heading(1) + "A1\r\r\nA2\r\r\n");
  std::filesystem::remove(printed);
}

TEST_F(LogPrintTest, AKeyHaltsWithoutABeepAndNGoesOn) {
  pc_.printer().SetStatus(pc::kPrnSelected);  // busy: the print waits, reception goes on
  StartPrint(pc_);
  EXPECT_FALSE(print_done);
  EXPECT_NE(BoxMessage(pc_).find("Press Any Key to Halt"), std::string::npos) << BoxMessage(pc_);
  EXPECT_SCREEN_DUMP(pc_, "dumps/log_print_box.txt");
  const std::size_t tones = pc_.tones().size();
  pc_.Type("x");
  pc_.RunMs(300);
  EXPECT_NE(BoxMessage(pc_).find("PRINTING HALTED"), std::string::npos) << BoxMessage(pc_);
  EXPECT_EQ(coretest::ErrorBeepsSince(pc_, tones), 0);
  pc_.Type("n");
  pc_.RunMs(100);
  EXPECT_NE(BoxMessage(pc_).find("Press Any Key to Halt"), std::string::npos);
  pc_.printer().SetStatus(kReady);
  pc_.RunMs(300);
  EXPECT_TRUE(print_done);
  EXPECT_EQ(pc_.printer().bytes().substr(0, Heading(1).size()), Heading(1));
}

TEST_F(LogPrintTest, NoLogFile) {
  std::filesystem::remove(pc_.drive_c() + "/DORV.LOG");
  StartPrint(pc_);
  EXPECT_NE(BoxMessage(pc_).find("Unable to open DORV.LOG"), std::string::npos) << BoxMessage(pc_);
  EXPECT_NE(pc_.Row(25).find("Press Any Key to Exit"), std::string::npos);
  pc_.Type("x");
  pc_.RunMs(50);
  EXPECT_TRUE(print_done);
  EXPECT_EQ(pc_.printer().bytes(), "");
}

}  // namespace
