#include "pc/hw/video.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/pc/boot/pc_fixture.h"

namespace pc::test {
namespace {

TEST(Video, ModeAndSegmentFollowTheAdapter) {
  struct Case {
    Adapter adapter;
    uint8_t power_on_mode;
    uint8_t mode_after_asking_7;
  };
  const Case cases[] = {
      {Adapter::kMda, 7, 7}, {Adapter::kCga, 3, 3}, {Adapter::kEga, 3, 7}, {Adapter::kVga, 3, 7}};
  for (const Case& c : cases) {
    Video v;
    v.Reset(c.adapter);
    EXPECT_EQ(v.mode(), c.power_on_mode);
    EXPECT_EQ(v.segment(), c.power_on_mode == 7 ? 0xB000 : 0xB800);
    v.SetMode(7);
    EXPECT_EQ(v.mode(), c.mode_after_asking_7);
    v.SetMode(1);  // anything else is the adapter's 80-column text mode
    EXPECT_EQ(v.mode(), c.adapter == Adapter::kMda ? 7 : 3);
  }
}

TEST(Video, OnlyThe4000BytesOfTheActivePageAnswer) {
  Video v;
  v.Reset(Adapter::kVga);
  v.WriteWord(0xB800, 0, 0x1F41);
  v.WriteWord(0xB800, 3998, 0x1E42);
  v.WriteWord(0xB800, 4000, 0x1D43);  // past the page: ignored
  v.WriteWord(0xB000, 0, 0x1C44);     // not this mode's segment
  EXPECT_EQ(v.cells()[0], 0x1F41);
  EXPECT_EQ(v.cells()[kScreenCells - 1], 0x1E42);
  EXPECT_EQ(v.ReadWord(0xB800, 4000), 0xFFFF);
  EXPECT_EQ(v.ReadWord(0xB800, 3999), 0xFFFF);  // would run past the page
  EXPECT_EQ(v.ReadWord(0xB000, 0), 0xFFFF);
  EXPECT_EQ(v.ReadWord(0xB000, 0x8000), 0x1F41);  // the same linear address
  EXPECT_EQ(v.ReadWord(0xB800, 1), 0x201F);       // odd: across two cells
  v.SetMode(3);
  EXPECT_EQ(v.cells()[0], 0x0720);
}

// What a renderer that keeps a copy of the cells must copy again: the rows of writes
// that changed a cell, both rows of a word across a row's end, every row after a mode
// set, and nothing twice.
TEST(Video, ChangedRowsAreTheRowsOfChangedCells) {
  struct Case {
    const char* what;
    uint16_t offset;
    uint16_t word;
    uint32_t rows;
  };
  const Case cases[] = {
      {"first cell", 0, 0x1F41, 1u << 0},
      {"last cell of row 2", 2 * 160 + 158, 0x1F41, 1u << 2},
      {"first cell of row 3", 3 * 160, 0x1F41, 1u << 3},
      {"the same word again", 3 * 160, 0x0720, 0},
      {"a word across the end of row 4", 4 * 160 + 159, 0x4142, (1u << 4) | (1u << 5)},
      {"across a row's end, only the first cell changing", 6 * 160 + 159, 0x2041, 1u << 6},
      {"across a row's end, only the second cell changing", 7 * 160 + 159, 0x4107, 1u << 8},
      {"last cell of the screen", 3998, 0x1E42, 1u << 24},
      {"past the page", 4000, 0x1D43, 0},
      {"another mode's segment", 0x8000, 0x1C44, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Video v;
    v.Reset(Adapter::kVga);
    EXPECT_EQ(v.TakeChangedRows(), (1u << kScreenRows) - 1);  // a fresh screen
    EXPECT_EQ(v.TakeChangedRows(), 0u);
    const uint16_t segment = c.offset == 0x8000 ? 0xB000 : 0xB800;
    v.WriteWord(segment, c.offset == 0x8000 ? 0 : c.offset, c.word);
    EXPECT_EQ(v.TakeChangedRows(), c.rows);
    EXPECT_EQ(v.TakeChangedRows(), 0u);
    v.SetMode(3);
    EXPECT_EQ(v.TakeChangedRows(), (1u << kScreenRows) - 1);
  }
}

TEST(Video, CrtcPortsMoveAndShapeTheCursor) {
  Video v;
  v.Reset(Adapter::kCga);
  v.Out(0x3D4, 0x0E);
  v.Out(0x3D5, 0x01);
  v.Out(0x3D4, 0x0F);
  v.Out(0x3D5, 0x95);  // 405 = row 5, column 5
  EXPECT_EQ(v.cursor_row(), 5);
  EXPECT_EQ(v.cursor_column(), 5);
  v.Out(0x3D4, 0x0A);
  v.Out(0x3D5, 0x20);
  EXPECT_EQ(v.cursor_shape(), 0x2007);
  EXPECT_FALSE(v.CursorVisible());
  v.SetCursorPosition(24, 79);
  v.Out(0x3D4, 0x0F);
  EXPECT_EQ(v.In(0x3D5), (24 * 80 + 79) & 0xFF);
  // A CGA has no monochrome ports.
  v.Out(0x3B4, 0x0A);
  v.Out(0x3B5, 0x00);
  EXPECT_EQ(v.cursor_shape(), 0x2007);
  EXPECT_EQ(v.In(0x3BA), 0xFF);
}

TEST(Video, CursorVisibility) {
  struct Case {
    Adapter adapter;
    uint16_t shape;
    uint8_t row;
    bool visible;
  };
  const Case cases[] = {
      {Adapter::kVga, 0x0607, 0, true},   {Adapter::kVga, 0x2000, 0, false},
      {Adapter::kMda, 0x0C0D, 0, true},   {Adapter::kMda, 0x0E00, 0, false},
      {Adapter::kVga, 0x0607, 25, false},
  };
  for (const Case& c : cases) {
    Video v;
    v.Reset(c.adapter);
    v.SetCursorShape(c.shape);
    v.SetCursorPosition(c.row, 0);
    EXPECT_EQ(v.CursorVisible(), c.visible) << std::hex << c.shape << " row " << int(c.row);
  }
}

// Samples the status port over whole frames at 1 us steps.
struct RetraceCounts {
  int horizontal_pulses = 0;  // rising edges of bit 0 outside vertical retrace
  int vertical_pulses = 0;
  uint64_t vertical_us = 0;
  uint64_t longest_gap_us = 0;  // longest stretch with bit 0 clear
};

RetraceCounts SampleStatus(Video& v, uint16_t port, uint64_t frames) {
  RetraceCounts c;
  bool h = false, vr = false;
  uint64_t gap = 0;
  for (uint64_t t = 0; t < frames * 16'683; ++t) {
    v.Advance(t);
    const uint8_t s = v.In(port);
    const bool now_h = (s & 0x01) != 0, now_v = (s & 0x08) != 0;
    if (now_v) ++c.vertical_us;
    if (now_v && !vr) ++c.vertical_pulses;
    if (now_h && !h && !now_v) ++c.horizontal_pulses;
    gap = now_h ? 0 : gap + 1;
    c.longest_gap_us = std::max(c.longest_gap_us, gap);
    h = now_h;
    vr = now_v;
  }
  return c;
}

TEST(Video, StatusPortCyclesRetraceBitsWithTime) {
  Video v;
  v.Reset(Adapter::kCga);
  const RetraceCounts c = SampleStatus(v, 0x3DA, 3);
  EXPECT_EQ(c.vertical_pulses, 3);
  EXPECT_NEAR(static_cast<double>(c.vertical_us), 3 * 1200.0, 3.0);
  // About 244 visible lines a frame, each ending in a horizontal retrace.
  EXPECT_NEAR(c.horizontal_pulses, 3 * 244, 6);
  EXPECT_LE(c.longest_gap_us, 64u);  // a retrace wait never waits long
  Video mda;
  mda.Reset(Adapter::kMda);
  EXPECT_EQ(SampleStatus(mda, 0x3BA, 1).vertical_pulses, 1);
}

TEST_F(PcTest, VideoChangesCountAndWakeTheIdleProgram) {
  int sleeps = 0;
  clock_.SetLimit(Now());
  clock_.on_limit = [&] { ++sleeps; };
  Video& v = devices().video;
  machine().IdleKeyTest();  // the boot itself was activity
  ASSERT_EQ(sleeps, 0);
  machine().IdleKeyTest();
  ASSERT_EQ(sleeps, 1);  // nothing happened: the machine slept
  const uint64_t g = v.generation();
  v.WriteWord(0xB800, 10, 0x0741);
  machine().IdleKeyTest();
  EXPECT_EQ(sleeps, 1);
  EXPECT_EQ(v.generation(), g + 1);
  v.WriteWord(0xB800, 10, 0x0741);  // the same cell again is no change
  v.SetCursorShape(v.cursor_shape());
  machine().IdleKeyTest();
  EXPECT_EQ(sleeps, 2);
  EXPECT_EQ(v.generation(), g + 1);
  v.SetCursorPosition(3, 4);
  machine().IdleKeyTest();
  EXPECT_EQ(sleeps, 2);
}

}  // namespace
}  // namespace pc::test
