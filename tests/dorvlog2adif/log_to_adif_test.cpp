// DORV.LOG to ADIF on a hand-made log with every mode word, a contact over midnight and
// lines that cannot be read.
#include "dorvlog2adif/log_to_adif.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LogToAdifTest, EveryModeWordAMidnightContactAndBadLines) {
  const std::string log =
      " 03/03/89 - 2358 to 0007 UTC - RTTY  - Call: K9XYZ        - Op: JOE\r\n"
      " 12/31/99 - 2350 to 0010 UTC - CW    - Call: W1AW         - Op: \r\n"
      " 02/28/00 - 2345 to 0002 UTC - AMTOR - Call: VP2E/K9XYZ/P - Op: ALEXANDRA\r\n"
      " 07/04/95 - 1230 to 1345 UTC - ASCII - Call: DL1ABC       - Op: HANS\r\n"
      "edited by hand\r\n"
      " 13/04/95 - 1230 to 1345 UTC - ASCII - Call: DL1ABC       - Op: HANS\r\n"
      "\r\n"
      " 01/02/91 - 0800 to 0810 UTC - RTTY  - Call: G3ABC        - Op: A\n"
      "\x1a";
  const dorvlog::Conversion out = dorvlog::ConvertLog(log);
  EXPECT_EQ(
      out.adif,
      "DORV.LOG converted by dorvlog2adif\n<ADIF_VER:5>3.1.4\n<PROGRAMID:12>dorvlog2adif\n<EOH>\n"
      "<QSO_DATE:8>19890303<TIME_ON:4>2358<TIME_OFF:4>0007<QSO_DATE_OFF:8>19890304"
      "<CALL:5>K9XYZ<NAME:3>JOE<MODE:4>RTTY<EOR>\n"
      "<QSO_DATE:8>19991231<TIME_ON:4>2350<TIME_OFF:4>0010<QSO_DATE_OFF:8>20000101"
      "<CALL:4>W1AW<MODE:2>CW<EOR>\n"
      "<QSO_DATE:8>20000228<TIME_ON:4>2345<TIME_OFF:4>0002<QSO_DATE_OFF:8>20000229"
      "<CALL:12>VP2E/K9XYZ/P<NAME:9>ALEXANDRA<MODE:3>TOR<SUBMODE:8>AMTORFEC<EOR>\n"
      "<QSO_DATE:8>19950704<TIME_ON:4>1230<TIME_OFF:4>1345<CALL:6>DL1ABC<NAME:4>HANS"
      "<MODE:4>RTTY<SUBMODE:4>ASCI<EOR>\n"
      "<QSO_DATE:8>19910102<TIME_ON:4>0800<TIME_OFF:4>0810<CALL:5>G3ABC<NAME:1>A"
      "<MODE:4>RTTY<EOR>\n");
  ASSERT_EQ(out.problems.size(), 3u);
  EXPECT_EQ(out.problems[0], "line 5: not a DORV.LOG contact line, not converted");
  EXPECT_EQ(out.problems[1].substr(0, 7), "line 6:") << "month 13";
  EXPECT_EQ(out.problems[2].substr(0, 7), "line 7:") << "an empty line";
}

TEST(LogToAdifTest, LinesThatAreNotContacts) {
  const char* const bad[] = {
      "",
      " 03/03/89 - 2358 to 0007 UTC - RTTY  - Call: K9XYZ        - Op",       // cut short
      " 03/03/89 - 2358 to 0007 UTC - FAX   - Call: K9XYZ        - Op: JOE",  // no such mode
      " 03/03/89 - 2358 to 0007 UTC -       - Call: K9XYZ        - Op: JOE",  // blank mode
      " 03/03/89 - 2460 to 0007 UTC - RTTY  - Call: K9XYZ        - Op: JOE",  // 24:60
      " 02/30/89 - 2358 to 0007 UTC - RTTY  - Call: K9XYZ        - Op: JOE",  // 30 February
      " 03/03/89 - 2358 to 0007 UTC - RTTY  - Call:              - Op: JOE",  // no call
      " 03/03/89 - 2358 to 0007 UTC - RTTY  - Call: K9XYZ        - Op: JOE\x01",
      " 03/03/89 - 2358 to 0007 UTC - RTTY  - Call: K9XYZ        - Op: A NAME TOO LONG",
  };
  for (const char* line : bad) EXPECT_FALSE(dorvlog::ParseLogLine(line).has_value()) << line;
}

}  // namespace
