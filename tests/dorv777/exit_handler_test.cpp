// The exit handler on its own: what it puts back, the last line by exit code, and the
// chain it belongs to.
#include "dorv777/exit_handler.h"

#include <gtest/gtest.h>

#include <string>

#include "dorv777/link/serial_port.h"
#include "dorv777/station/directories.h"
#include "dorv777/station/settings.h"
#include "pc/rt/exit.h"
#include "pc/rt/files.h"
#include "tests/dorv777/core_test_support.h"
#include "tests/dorv777/program_under_test.h"

namespace {

using harness::Pc;

struct Seen {
  bool earlier_ran = false;
  std::string output_then;
  std::string dir_then;
  uint16_t video_mode_then = 0;
};
Seen seen;
Pc* running = nullptr;

// The exit procedure that was in force before the program installed its own.
void EarlierExitProc() {
  seen.earlier_ran = true;
  seen.output_then = running->ConsoleOutput();
  seen.dir_then = pc::rt::GetDir(0);
}

TEST(ExitHandlerTest, LastLineByExitCode) {
  struct Case {
    int code;
    std::string line;
  };
  const Case cases[] = {
      {0, "\r\n<<< End of DORV-777 >>>\r\n"},
      {2, "\r\n\a*** ERROR: DORV-777 Aborted \r\n"},
      {255, "\r\n\a*** ERROR: DORV-777 Aborted - COM4 hardware not detected\r\n"},
      {1, "\r\n\a*** ERROR: DORV-777 Aborted \r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    coretest::ConfigBlockGuard guard;
    dorv::ConfigBlock.Settings.TonoPort = 4;
    static int code;
    code = c.code;
    Pc pc;
    dorv777_test::StartBody(pc, [] {
      dorv::InstallExitHandler();
      pc::rt::Halt(code);
    });
    ASSERT_TRUE(pc.RunToEnd(1'000'000));
    EXPECT_EQ(pc.exit_code(), c.code);
    EXPECT_EQ(pc.ConsoleOutput(), c.line);
  }
}

// Back to the start directory, the port closed, the files closed and the screen restored
// before the earlier exit procedure runs; that one is put back and runs after the line.
TEST(ExitHandlerTest, PutsThePcBackAndHandsOnToTheEarlierExitProcedure) {
  Pc pc;
  running = &pc;
  seen = {};
  pc.WriteFile("HAM/USERDATA/DORV.LOG", "");
  dorv777_test::StartBody(pc, [] {
    pc::rt::ExitProc() = &EarlierExitProc;
    dorv::InstallExitHandler();
    pc::rt::ChDir("C:\\HAM");
    dorv::FindStartAndDataDirs();
    dorv::ResetDirectories();
    dorv::OpenTonoPort(1, 1200, 2, 8, 1);
    dorv::SetDtr(true);
    dorv::TransferFile().Assign(dorv::SaveFileName().view());
    dorv::TransferFile().Rewrite();
    dorv::TransferFile().Write("received text");
    pc::rt::SetIOResult(103);  // an error left pending by some file operation
    pc::rt::Halt(0);
  });
  ASSERT_TRUE(pc.RunToEnd(1'000'000));
  EXPECT_TRUE(seen.earlier_ran);
  EXPECT_EQ(seen.output_then, "\r\n<<< End of DORV-777 >>>\r\n") << "our line came first";
  EXPECT_EQ(seen.dir_then, "C:\\HAM");
  EXPECT_FALSE(pc.line().dtr()) << "the port is closed";
  EXPECT_EQ(pc.ReadFile("HAM/USERDATA/ZUDORER.IZI"), "received text")
      << "the open file was closed (and flushed) despite the pending error";
  EXPECT_EQ(pc::rt::ExitProc(), nullptr) << "the chain ran to its end";
}

}  // namespace
