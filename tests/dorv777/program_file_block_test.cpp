// The configuration block inside the built DORV777.EXE, where CONFIGDO looks for it:
// whole and in its layout, within the last tenth of the file, and the first marker
// there. A change of compiler or linker flags that moves it breaks this test, not
// CONFIGDO in the field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "config_block/config_block.h"

namespace {

#ifndef DORV777_EXE
#error "DORV777_EXE names the built program file"
#endif

std::string ReadProgramFile() {
  std::ifstream f(DORV777_EXE, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST(ProgramFileBlockTest, BlockLiesWholeInTheLastTenthAndIsTheFirstMarkerThere) {
  const std::string file = ReadProgramFile();
  ASSERT_GT(file.size(), 10000u) << DORV777_EXE;
  const auto scan_start =
      static_cast<std::size_t>(std::llround(static_cast<double>(file.size()) * 0.9));
  const std::size_t at = file.find(config::kConfigMarker, scan_start);
  ASSERT_NE(at, std::string::npos) << "no marker in the last tenth";
  ASSERT_LE(at + sizeof(config::ConfigBlockLayout), file.size()) << "block cut off";

  config::ConfigBlockLayout block;
  std::memcpy(&block, file.data() + at, sizeof block);
  const config::ConfigSettings shipped;
  EXPECT_EQ(std::memcmp(&block.Settings, &shipped, sizeof shipped), 0)
      << "the 11 settings bytes behind the marker are the shipped ones";
  EXPECT_EQ(std::string(block.ProgramVersion, sizeof block.ProgramVersion),
            config::kProgramVersion);
}

TEST(ProgramFileBlockTest, MarkerOccursOnlyInTheBlock) {
  const std::string file = ReadProgramFile();
  const std::size_t first = file.find(config::kConfigMarker);
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(file.find(config::kConfigMarker, first + 1), std::string::npos)
      << "the marker text at " << first << " and again at "
      << file.find(config::kConfigMarker, first + 1) << " (a shared string constant?)";
}

TEST(ConfigBlockLayoutTest, ShippedValuesAndPresets) {
  const config::ConfigSettings s;
  const uint8_t shipped[11] = {0, 5, 3, 0, 15, 7, 14, 1, 1, 2, 60};
  EXPECT_EQ(std::memcmp(&s, shipped, sizeof shipped), 0);
  EXPECT_TRUE(std::equal(config::ColorScheme.begin(), config::ColorScheme.end(), shipped));
  config::ConfigSettings bw;
  bw.TonoPort = 4;
  config::ApplyColourPreset(bw, config::BwScheme);
  const uint8_t expected[11] = {0, 7, 7, 0, 15, 7, 15, 4, 1, 2, 60};
  EXPECT_EQ(std::memcmp(&bw, expected, sizeof expected), 0) << "ports and printer untouched";
}

}  // namespace
