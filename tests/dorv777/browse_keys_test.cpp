// Browse mode in the running program: the keys reach it through the dispatcher, the
// receive pump and the clock hold while it is on, typing goes on, and a left click
// places a mark.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dorv777/traffic/browse.h"
#include "tests/dorv777/core_test_support.h"
#include "tests/dorv777/program_under_test.h"

namespace {

// The status row's clock columns, 71-78, as code page 437 bytes.
std::string ClockCells(const harness::Pc& pc) {
  return pc.ScreenBytes().substr(15 * 80 + 70, 8);
}

TEST(BrowseKeysTest, BrowseHoldsReceptionAndTheClockWhileTypingGoesOn) {
  harness::Pc pc;
  pc.WriteFile("DORV777.CFG", coretest::StationCfg());
  dorv777_test::StartToMainLoop(pc);
  pc.line().Inject("FIRST LINE\n");
  pc.RunMs(500);
  ASSERT_TRUE(pc.ScreenContains("FIRST LINE"));

  pc.PgUp();
  pc.RunMs(100);
  ASSERT_EQ(ClockCells(pc), "<BROWSE>");
  pc.line().Inject("HELD TEXT\n");
  pc.RunMs(2000);
  EXPECT_FALSE(pc.ScreenContains("HELD TEXT")) << "received text waits in the ring";
  EXPECT_EQ(ClockCells(pc), "<BROWSE>") << "the clock stands still";
  pc.Type("TYPED");
  pc.RunMs(300);
  EXPECT_EQ(pc.Row(17).substr(3, 5), "TYPED") << "typing goes to the type-ahead buffer";

  // A left click acts as Ins: a mark under the cursor.
  pc.MouseButtons(1);
  pc.RunMs(50);
  pc.MouseButtons(0);
  pc.RunMs(100);
  EXPECT_NE(dorv::browse_state().BlockMark1, dorv::kNoMark);

  pc.End();
  pc.RunMs(500);
  EXPECT_TRUE(pc.ScreenContains("HELD TEXT"));
  EXPECT_NE(ClockCells(pc), "<BROWSE>");
  EXPECT_EQ(dorv::browse_state().BlockMark1, dorv::kNoMark) << "leaving unsets the marks";
}

// The Buffer menu: browse on, a block marked, "Save Block to Disk" with the name as it
// stands, browse off, all in the running program.
TEST(BrowseKeysTest, TheBufferMenuBrowsesAndSavesTheMarkedBlock) {
  harness::Pc pc;
  std::filesystem::create_directory(pc.drive_c() + "/USERDATA");
  pc.WriteFile("DORV777.CFG", coretest::StationCfg());
  dorv777_test::StartToMainLoop(pc);
  pc.line().Inject("CQ CQ DE K1ABC K1ABC\n");
  pc.RunMs(500);
  auto press = [&](uint16_t k) {
    pc.Key(k);
    pc.RunMs(200);
  };
  press(harness::key::F(10));
  press(harness::key::Char('b'));
  press(harness::key::Char('1'));  // Set Browse On
  ASSERT_EQ(ClockCells(pc), "<BROWSE>");
  for (const uint16_t k :
       {harness::key::kUp, harness::key::kIns, harness::key::kCtrlRight, harness::key::kIns}) {
    press(k);
  }
  press(harness::key::F(10));
  press(harness::key::Char('b'));
  EXPECT_TRUE(pc.ScreenContains(" 2 Save Block to Disk ")) << pc.ScreenText();
  press(harness::key::Char('2'));
  EXPECT_TRUE(pc.ScreenContains("Enter Filename: C:\\USERDATA\\ZUDORER.IZI"));
  press(harness::key::kEnter);
  pc.RunMs(1000);
  EXPECT_EQ(pc.ReadFile("USERDATA/ZUDORER.IZI"), "CQ CQ DE K1ABC K1ABC\r\n\x1a");
  press(harness::key::F(10));
  press(harness::key::Char('b'));
  EXPECT_TRUE(pc.ScreenContains(" 1 Set Browse Off (End) "));
  press(harness::key::Char('1'));
  EXPECT_NE(ClockCells(pc), "<BROWSE>");
}

}  // namespace
