// The host printer: a file appended to, a command's print jobs, and the faults the
// port reports from what the host says, and how they clear when the host can take the
// bytes again. The machine runs on virtual time, which the tests move past the time a
// fault is held. Children are waited for with waitpid, never by sleeping.
#include "pc/host/run/printer_sink.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "pc/machine/machine.h"
#include "pc/machine/virtual_clock.h"

namespace {

namespace fs = std::filesystem;

constexpr uint8_t kReady = pc::kPrnNotBusy | pc::kPrnSelected;

class HostPrinterTest : public ::testing::Test {
 protected:
  HostPrinterTest() {
    pc::machine().Reset(&clock_);
    std::signal(SIGPIPE, SIG_IGN);  // as the programs run: a closed pipe is a write error
    dir_ = fs::temp_directory_path() / ("dorv_printer_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  ~HostPrinterTest() override { fs::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void PrintAll(pc::host::HostPrinterSink& sink, std::string_view bytes) {
    for (char c : bytes) ASSERT_TRUE(sink.Print(static_cast<uint8_t>(c)));
  }
  // Waits for every command the sink started to end (those it reaped itself are gone).
  static void WaitForCommands() {
    while (::waitpid(-1, nullptr, 0) > 0) {
    }
  }
  // The time a fault is held passes.
  void FaultTimePasses() { clock_.Spend(pc::host::HostPrinterSink::kRetryAfterUs); }
  pc::VirtualClock clock_;
  fs::path dir_;
};

TEST_F(HostPrinterTest, AFileIsAppendedTo) {
  const std::string file = Path("printer.txt");
  std::ofstream(file) << "old\n";
  pc::host::HostPrinterSink sink;
  std::string why;
  ASSERT_TRUE(sink.Open(file, why)) << why;
  EXPECT_EQ(sink.Status(), kReady);
  PrintAll(sink, "NEW\r\n\f");
  sink.EndJob();
  EXPECT_EQ(Contents(file), "old\nNEW\r\n\f");
}

// The file's size limit stands for a full disk: the write fails with EFBIG as it would
// with ENOSPC.
TEST_F(HostPrinterTest, AFullDiskIsOutOfPaperUntilItHasRoomAgain) {
  const std::string file = Path("full.txt");
  pc::host::HostPrinterSink sink;
  std::string why;
  ASSERT_TRUE(sink.Open(file, why)) << why;
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit full = saved;
  full.rlim_cur = 2;
  ::setrlimit(RLIMIT_FSIZE, &full);
  const bool a = sink.Print('A'), b = sink.Print('B'), c = sink.Print('C');
  const uint8_t status = sink.Status();
  const bool d_at_once = sink.Print('D');
  FaultTimePasses();
  const uint8_t status_later = sink.Status();
  const bool d_still_full = sink.Print('D');
  const uint8_t status_still_full = sink.Status();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_TRUE(a && b);
  EXPECT_FALSE(c);
  EXPECT_EQ(status, kReady | pc::kPrnOutOfPaper);
  EXPECT_FALSE(d_at_once) << "the fault is held for a while";
  EXPECT_EQ(status_later, kReady) << "then the disk is tried again";
  EXPECT_FALSE(d_still_full);
  EXPECT_EQ(status_still_full, kReady | pc::kPrnOutOfPaper) << "still full";
  EXPECT_FALSE(sink.Print('D'));
  FaultTimePasses();
  EXPECT_EQ(sink.Status(), kReady) << "room again";
  EXPECT_TRUE(sink.Print('D'));
  EXPECT_EQ(sink.Status(), kReady);
  EXPECT_EQ(Contents(file), "ABD");
}

TEST_F(HostPrinterTest, AFifoThatLosesItsReaderIsOffLineUntilReadAgain) {
  const std::string fifo = Path("printer.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  pc::host::HostPrinterSink sink;
  std::string why;
  ASSERT_TRUE(sink.Open(fifo, why)) << why;
  PrintAll(sink, "AB");
  char got[8] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 2);
  ::close(reader);
  EXPECT_FALSE(sink.Print('C'));
  EXPECT_EQ(sink.Status(), pc::kPrnIoError) << "off line";
  FaultTimePasses();
  EXPECT_EQ(sink.Status(), kReady);
  EXPECT_FALSE(sink.Print('C')) << "nobody reads yet";
  EXPECT_EQ(sink.Status(), pc::kPrnIoError);
  reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  FaultTimePasses();
  EXPECT_EQ(sink.Status(), kReady);
  EXPECT_TRUE(sink.Print('C'));
  EXPECT_EQ(::read(reader, got, sizeof got), 1);
  EXPECT_EQ(got[0], 'C');
  ::close(reader);
}

// Each job's command copies the job and then waits for a line on a FIFO, which the test
// writes when it lets the command end.
TEST_F(HostPrinterTest, EachJobGoesToTheCommandWholeAndAfterTheOneBefore) {
  const std::string file = Path("jobs.txt");
  const std::string fifo = Path("release");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto let_command_end = [&] { std::ofstream(fifo) << "go\n"; };
  pc::host::HostPrinterSink sink;
  std::string why;
  ASSERT_TRUE(sink.Open("|(cat; echo '<end>') >> '" + file + "'; read x < '" + fifo + "'", why))
      << why;
  EXPECT_EQ(sink.Status(), kReady);
  PrintAll(sink, "PAGE 1\r\f");  // a form feed ends the job
  EXPECT_EQ(sink.Status(), pc::kPrnSelected) << "busy while the command is still at work";
  EXPECT_FALSE(sink.Print('P'));
  let_command_end();
  WaitForCommands();
  EXPECT_EQ(sink.Status(), kReady);
  PrintAll(sink, "PAGE 2\r\n");
  sink.EndJob();  // initialising the printer ends a job too
  let_command_end();
  WaitForCommands();
  EXPECT_EQ(Contents(file), "PAGE 1\r\f<end>\nPAGE 2\r\n<end>\n");
}

TEST_F(HostPrinterTest, ACommandThatEndsEarlyOrNeverStartsIsOffLine) {
  for (const char* command : {"|exit 3", "|/nonexistent/print-command"}) {
    pc::host::HostPrinterSink sink;
    std::string why;
    ASSERT_TRUE(sink.Open(command, why)) << why;
    sink.Print('A');  // starts the job; the byte may still fit into the pipe
    WaitForCommands();
    EXPECT_EQ(sink.Status(), pc::kPrnIoError) << command << ": off line";
    EXPECT_FALSE(sink.Print('B')) << command;
    sink.EndJob();
    EXPECT_EQ(sink.Status(), kReady) << command << ": initialising tries afresh";
  }
}

// The command runs only once a file it needs is there: the job it ended is over, and
// once the fault's time has passed the next byte starts the command afresh.
TEST_F(HostPrinterTest, ACommandThatCanStartAgainIsOnLineAgain) {
  const std::string ready = Path("spooler-up"), file = Path("printed.txt");
  pc::host::HostPrinterSink sink;
  std::string why;
  ASSERT_TRUE(sink.Open("|test -e '" + ready + "' && cat >> '" + file + "'", why)) << why;
  sink.Print('A');
  WaitForCommands();
  EXPECT_EQ(sink.Status(), pc::kPrnIoError) << "off line";
  EXPECT_FALSE(sink.Print('B'));
  std::ofstream(ready) << "";
  FaultTimePasses();
  EXPECT_EQ(sink.Status(), kReady) << "on line again";
  PrintAll(sink, "B\f");  // a form feed ends the job
  WaitForCommands();
  EXPECT_EQ(sink.Status(), kReady);
  EXPECT_EQ(Contents(file), "B\f");
}

TEST_F(HostPrinterTest, ATargetThatCannotBeOpenedSaysWhy) {
  const std::string fifo = Path("unread.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string target;
    const char* why;
  };
  for (const Case& c : {Case{dir_.string(), "is a directory"},
                        Case{fifo, "a FIFO that no program reads; start its reader first"},
                        Case{Path("no/such/dir/lpt.txt"), "directory does not exist"}}) {
    pc::host::HostPrinterSink sink;
    std::string why;
    EXPECT_FALSE(sink.Open(c.target, why)) << c.target;
    EXPECT_EQ(why, c.why) << c.target;
  }
}

TEST_F(HostPrinterTest, ABareBarIsRefused) {
  pc::host::HostPrinterSink sink;
  std::string why;
  EXPECT_FALSE(sink.Open("|  ", why));
  EXPECT_EQ(why, "no command after |");
}

}  // namespace
