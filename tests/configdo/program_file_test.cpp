// CONFIGDO on a copy of the real built DORV777.EXE: it finds the block the build put
// there, shows the shipped values, changes the colours, the port and the printer
// settings in place, and a second run puts every byte back as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/configdo/configdo_test_support.h"

namespace {

#ifndef DORV777_EXE
#error "DORV777_EXE names the built program file"
#endif

using harness::Pc;
namespace key = harness::key;

std::string BuiltProgramFile() {
  std::ifstream f(DORV777_EXE, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void RunToSavedEnd(Pc& pc) {
  pc.Key(key::Char('s'));
  pc.RunMs(configdotest::kSaveDone_ms);
  pc.Esc();
  ASSERT_TRUE(pc.RunToEnd());
  EXPECT_EQ(pc.exit_code(), 0) << pc.ConsoleOutput();
}

TEST(ProgramFileTest, ChangesAndRestoresTheBlockOfTheBuiltProgram) {
  const std::string original = BuiltProgramFile();
  ASSERT_GT(original.size(), 10000u);
  const std::size_t settings_at = original.rfind(configdotest::kMarker) + 13;
  std::string changed = original;
  {
    Pc pc;
    pc.WriteFile("DORV777.EXE", original);
    ::chmod(configdotest::HostPath(pc, "DORV777.EXE").c_str(), 0755);
    configdotest::StartConfigdo(pc);
    ASSERT_FALSE(pc.finished()) << pc.ConsoleOutput();
    EXPECT_EQ(configdotest::TextAt(pc, 46, 5, 13), "Black        ");
    EXPECT_EQ(configdotest::TextAt(pc, 24, 12, 26), "TONO Port             COM1");
    EXPECT_EQ(configdotest::TextAt(pc, 24, 15, 24), "Printer Page Length   60");
    pc.Key(key::Char(' '));                                         // overall background: Blue
    pc.Keys({key::kUp, key::kUp, key::Char(' ')});                  // end of line: CR
    pc.Keys({key::kUp, key::kUp, key::Char(' '), key::Char(' ')});  // TONO port: COM3
    RunToSavedEnd(pc);
    changed[settings_at + 0] = 1;
    changed[settings_at + 7] = 3;
    changed[settings_at + 9] = 0;
    EXPECT_TRUE(pc.ReadFile("DORV777.EXE") == changed) << "only the three settings bytes";
    EXPECT_EQ(configdotest::StatOf(pc, "DORV777.EXE").st_mode & 0777, 0755u) << "still a program";
  }
  {
    Pc pc;
    pc.WriteFile("DORV777.EXE", changed);
    configdotest::StartConfigdo(pc);
    EXPECT_EQ(configdotest::TextAt(pc, 46, 5, 13), "Blue         ");
    EXPECT_EQ(configdotest::TextAt(pc, 24, 12, 26), "TONO Port             COM3");
    EXPECT_EQ(configdotest::TextAt(pc, 24, 14, 29), "Printer End of Line   CR     ");
    pc.Alt('c');  // the shipped colours
    pc.Keys({key::kUp, key::kUp, key::kUp, key::kUp, key::Char(' '), key::Char(' ')});  // COM1
    pc.Keys({key::kDown, key::kDown, key::Char(' '), key::Char(' ')});                  // CR + LF
    RunToSavedEnd(pc);
    EXPECT_TRUE(pc.ReadFile("DORV777.EXE") == original) << "every byte as built";
  }
}

}  // namespace
