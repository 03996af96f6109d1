// Booting: the BIOS data area lists the ports the configuration has, and only those
// ports answer on the bus.
#include <gtest/gtest.h>

#include "pc/bios/bios.h"
#include "tests/pc/boot/pc_fixture.h"

namespace pc::test {
namespace {

using bios::DataAreaWord;

TEST_F(PcTest, DataAreaListsPresentPortsAtTheirOwnWords) {
  ScriptedLine com3_line;
  struct Printer : PrinterSink {
    bool Print(uint8_t) override { return true; }
  } printer;
  config_.com[2] = &com3_line;
  config_.lpt[0] = &printer;
  Boot();
  EXPECT_EQ(DataAreaWord(0x00), 0x3F8);
  EXPECT_EQ(DataAreaWord(0x02), 0);
  EXPECT_EQ(DataAreaWord(0x04), 0x3E8);
  EXPECT_EQ(DataAreaWord(0x06), 0);
  EXPECT_EQ(DataAreaWord(0x08), 0x378);
  EXPECT_EQ(DataAreaWord(0x0A), 0);
  EXPECT_EQ((DataAreaWord(0x10) >> 9) & 7, 2);
  EXPECT_EQ(DataAreaWord(0xFF), 0);  // a word past the area
  // A port the data area lists answers on the bus; one it does not, floats.
  EXPECT_EQ(In(0x3E9), 0x00);
  EXPECT_EQ(In(0x2F9), 0xFF);
}

}  // namespace
}  // namespace pc::test
