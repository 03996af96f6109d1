// The log line format, position by position.
#include "dorv777/log/log_line.h"

#include <gtest/gtest.h>

#include <string>

#include "dorv777/link/tono_commands.h"

namespace {

// Checks the text of a log entry, which is built in two steps: OpenedLogEntry writes the date and
// start time, and ShutLogEntry takes that text and adds the end time, mode, call and name. Mode
// words and calls are filled to fixed widths, so the later fields always start in the same column.
// Modes without a word of their own, and unknown values such as 200, give five blanks and keep the
// columns in place.
TEST(LogLineTest, ModeWordsAreFiveCharacters) {
  struct Case {
    uint8_t mode;
    const char* word;
  };
  const Case cases[] = {{dorv::kAuto, "     "},   {dorv::kAscii, "ASCII"},
                        {dorv::kBaudot, "RTTY "}, {dorv::kAmtor, "AMTOR"},
                        {dorv::kAmtorL, "     "}, {dorv::kBitInv, "     "},
                        {dorv::kCw, "CW   "},     {200, "     "}};
  // The cast makes gtest print the mode as a number instead of a character.
  for (const Case& c : cases) EXPECT_EQ(dorv::LogModeWordFor(c.mode), c.word) << int(c.mode);
}

// The call is filled to 12 characters, so K9XYZ gets seven blanks.
TEST(LogLineTest, LinesAsTheyAreWritten) {
  struct Case {
    const char* what;
    uint16_t year, month, day, hour, minute, end_hour, end_minute;
    const char* mode;
    const char* call;
    const char* name;
    std::string line;
  };
  const Case cases[] = {
      {"over midnight", 1989, 3, 3, 23, 58, 0, 7, "RTTY ", "K9XYZ", "JOE",
       " 03/03/89 - 2358 to 0007 UTC - RTTY  - Call: K9XYZ        - Op: JOE"},
      {"a call of 12 characters is not filled", 2001, 12, 31, 9, 5, 10, 0, "AMTOR", "VP2E/K9XYZ/P",
       "ALEXANDRA", " 12/31/01 - 0905 to 1000 UTC - AMTOR - Call: VP2E/K9XYZ/P - Op: ALEXANDRA"},
      {"an empty name ends with a space", 2000, 1, 1, 0, 0, 0, 0, "CW   ", "W1AW", "",
       " 01/01/00 - 0000 to 0000 UTC - CW    - Call: W1AW         - Op: "},
      {"a 12-character name gives the longest line", 1995, 7, 4, 12, 30, 13, 45, "ASCII", "DL1ABC",
       "MAXIMILIANUS",
       " 07/04/95 - 1230 to 1345 UTC - ASCII - Call: DL1ABC       - Op: MAXIMILIANUS"},
  };
  for (const Case& c : cases) {
    const auto opened = dorv::OpenedLogEntry(c.year, c.month, c.day, c.hour, c.minute);
    EXPECT_EQ(opened.size(), dorv::kOpenedEntryLength) << c.what;
    const auto line =
        dorv::ShutLogEntry(opened.view(), c.end_hour, c.end_minute, c.mode, c.call, c.name);
    EXPECT_EQ(line.view(), c.line) << c.what;
    // The parts before it add up to 45 characters, and 12 for the call make 57.
    EXPECT_EQ(line.view().substr(57, 7), " - Op: ") << c.what << ": the name part at 58";
    // 57 + 7 for " - Op: " + 12 for the longest name here = 76.
    EXPECT_LE(line.size(), 76u) << c.what;
  }
}

}  // namespace
