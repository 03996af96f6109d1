// DORV.LOG to ADIF: a hand-made log with every mode word, midnights, month and year ends
// and lines that cannot be read, each record checked against ADIF 3.1's formats and
// enumerations; the values a record gets beyond the log; the station call from
// DORV777.CFG.
#include "dorvlog2adif/log_to_adif.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dorvlog2adif/adif_values.h"
#include "dorvlog2adif/station_files.h"

namespace {

using Record = std::map<std::string, std::string>;

// The records after <EOH>, each field's length checked against its value.
std::vector<Record> ReadAdif(const std::string& adif) {
  std::vector<Record> records;
  std::size_t at = adif.find("<EOH>");
  EXPECT_NE(at, std::string::npos);
  Record record;
  while ((at = adif.find('<', at + 1)) != std::string::npos) {
    const std::size_t close = adif.find('>', at);
    const std::string tag = adif.substr(at + 1, close - at - 1);
    if (tag == "EOR") {
      records.push_back(record);
      record.clear();
      continue;
    }
    const std::size_t colon = tag.find(':');
    EXPECT_NE(colon, std::string::npos) << tag;
    const std::size_t length = std::stoul(tag.substr(colon + 1));
    const std::string value = adif.substr(close + 1, length);
    EXPECT_EQ(adif.find('<', close + 1), close + 1 + length) << tag << " " << value;
    record[tag.substr(0, colon)] = value;
  }
  EXPECT_TRUE(record.empty()) << "fields after the last <EOR>";
  return records;
}

bool IsDate(const std::string& d) {
  if (d.size() != 8 || d.find_first_not_of("0123456789") != std::string::npos) return false;
  const int year = std::stoi(d.substr(0, 4)), month = std::stoi(d.substr(4, 2)),
            day = std::stoi(d.substr(6, 2));
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int days[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return year >= 1930 && month >= 1 && month <= 12 && day >= 1 && day <= days[month - 1];
}

bool IsTime(const std::string& t) {
  return t.size() == 4 && t.find_first_not_of("0123456789") == std::string::npos &&
         std::stoi(t.substr(0, 2)) < 24 && std::stoi(t.substr(2)) < 60;
}

// ADIF 3.1's Mode enumeration and its submodes, for the modes a log can give.
const std::map<std::string, std::set<std::string>> kAdifModes = {
    {"RTTY", {"ASCI"}}, {"CW", {"PCW"}}, {"TOR", {"AMTORFEC", "GTOR"}}};

void CheckRecord(const Record& r) {
  for (const char* needed : {"QSO_DATE", "TIME_ON", "TIME_OFF", "CALL", "MODE"})
    EXPECT_EQ(r.count(needed), 1u) << needed;
  EXPECT_TRUE(IsDate(r.at("QSO_DATE"))) << r.at("QSO_DATE");
  EXPECT_TRUE(IsTime(r.at("TIME_ON"))) << r.at("TIME_ON");
  EXPECT_TRUE(IsTime(r.at("TIME_OFF"))) << r.at("TIME_OFF");
  if (r.count("QSO_DATE_OFF")) {
    EXPECT_TRUE(IsDate(r.at("QSO_DATE_OFF"))) << r.at("QSO_DATE_OFF");
    EXPECT_GT(r.at("QSO_DATE_OFF"), r.at("QSO_DATE"));
  }
  ASSERT_EQ(kAdifModes.count(r.at("MODE")), 1u) << r.at("MODE");
  if (r.count("SUBMODE")) {
    EXPECT_EQ(kAdifModes.at(r.at("MODE")).count(r.at("SUBMODE")), 1u);
  }
  if (r.count("BAND")) {
    EXPECT_EQ(dorvlog::KnownBand(r.at("BAND")), r.at("BAND"));
  }
}

TEST(LogToAdifTest, AHandMadeLogMeetsTheAdifRules) {
  const std::string log =
      " 03/03/89 - 2358 to 0007 UTC - RTTY  - Call: K9XYZ        - Op: JOE\r\n"
      " 12/31/99 - 2350 to 0010 UTC - CW    - Call: W1AW         - Op: \r\n"
      " 02/28/00 - 2345 to 0002 UTC - AMTOR - Call: VP2E/K9XYZ/P - Op: ALEXANDRA\r\n"
      " 07/04/95 - 1230 to 1345 UTC - ASCII - Call: DL1ABC       - Op: HANS\r\n"
      "edited by hand\r\n"
      " 13/04/95 - 1230 to 1345 UTC - ASCII - Call: DL1ABC       - Op: HANS\r\n"
      "\r\n"
      " 12/31/79 - 2359 to 0000 UTC - AMTOR - Call: G3ABC        - Op: A\r\n"
      " 12/31/80 - 0000 to 2359 UTC - RTTY  - Call: G3ABC        - Op: A\r\n"
      " 02/28/01 - 2300 to 0100 UTC - CW    - Call: G3ABC        - Op: A\r\n"
      " 02/28/96 - 2300 to 0100 UTC - CW    - Call: G3ABC        - Op: A\r\n"
      " 01/02/91 - 0800 to 0810 UTC - RTTY  - Call: G3ABC        - Op: A\n"
      "\x1a";
  const dorvlog::Conversion out = dorvlog::ConvertLog(log);
  EXPECT_EQ(out.adif.substr(0, out.adif.find("<EOH>") + 6),
            "DORV.LOG contacts by dorvlog2adif\n<ADIF_VER:5>3.1.4\n<PROGRAMID:12>dorvlog2adif\n"
            "<PROGRAMVERSION:" +
                std::to_string(std::string(DORV_VERSION).size()) + ">" DORV_VERSION "\n<EOH>\n");
  EXPECT_NE(out.adif.find("<QSO_DATE:8>19890303<TIME_ON:4>2358<TIME_OFF:4>0007<QSO_DATE_OFF:8>"
                          "19890304<CALL:5>K9XYZ<NAME:3>JOE<MODE:4>RTTY<EOR>\n"),
            std::string::npos)
      << out.adif;
  const std::vector<Record> records = ReadAdif(out.adif);
  ASSERT_EQ(records.size(), 9u);
  for (const Record& r : records) CheckRecord(r);

  struct Expected {
    const char *date, *date_off, *mode, *submode;
  };
  const Expected expected[] = {
      {"19890303", "19890304", "RTTY", ""}, {"19991231", "20000101", "CW", ""},
      {"20000228", "20000229", "TOR", ""},  {"19950704", "", "RTTY", "ASCI"},
      {"20791231", "20800101", "TOR", ""},  {"19801231", "", "RTTY", ""},
      {"20010228", "20010301", "CW", ""},   {"19960228", "19960229", "CW", ""},
      {"19910102", "", "RTTY", ""},
  };
  for (std::size_t i = 0; i < records.size(); ++i) {
    Record r = records[i];
    EXPECT_EQ(r["QSO_DATE"], expected[i].date) << i;
    EXPECT_EQ(r["QSO_DATE_OFF"], expected[i].date_off) << i;
    EXPECT_EQ(r["MODE"], expected[i].mode) << i;
    EXPECT_EQ(r["SUBMODE"], expected[i].submode) << i;
    EXPECT_EQ(r.count("RST_SENT") + r.count("FREQ") + r.count("STATION_CALLSIGN"), 0u)
        << "nothing the log does not hold";
  }
  EXPECT_EQ(records[1].count("NAME"), 0u) << "an empty operator name";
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

TEST(LogToAdifTest, WholeLinesOnlyLeaveALineBeingWritten) {
  std::string_view text = "one\r\ntwo\nthr";
  EXPECT_EQ(dorvlog::TakeLine(text, true), "one");
  EXPECT_EQ(dorvlog::TakeLine(text, true), "two");
  EXPECT_FALSE(dorvlog::TakeLine(text, true).has_value());
  EXPECT_EQ(text, "thr");
  EXPECT_EQ(dorvlog::TakeLine(text, false), "thr");
  std::string_view dos_end = "\x1a";
  EXPECT_FALSE(dorvlog::TakeLine(dos_end, false).has_value());
}

TEST(LogToAdifTest, ExtrasComeOnlyWhenGivenAndTheBandFollowsTheFrequency) {
  const dorvlog::Contact c =
      *dorvlog::ParseLogLine(" 07/04/95 - 1230 to 1345 UTC - CW    - Call: DL1ABC       - Op: ");
  const std::string head =
      "<QSO_DATE:8>19950704<TIME_ON:4>1230<TIME_OFF:4>1345<CALL:6>DL1ABC<MODE:2>CW";
  dorvlog::RecordExtras extras;
  EXPECT_EQ(dorvlog::AdifRecord(c, extras), head + "<EOR>\n");
  extras.freq_hz = 14080000;
  extras.report = "599";
  extras.station_call = "K9XYZ/P";
  extras.grid = "JO62qm";
  EXPECT_EQ(dorvlog::AdifRecord(c, extras),
            head +
                "<BAND:3>20m<FREQ:6>14.080<RST_SENT:3>599<RST_RCVD:3>599"
                "<STATION_CALLSIGN:7>K9XYZ/P<MY_GRIDSQUARE:6>JO62qm<EOR>\n");
  dorvlog::RecordExtras band_only;
  band_only.band = "2m";
  EXPECT_EQ(dorvlog::AdifRecord(c, band_only), head + "<BAND:2>2m<EOR>\n");
}

TEST(AdifValuesTest, BandEdges) {
  const struct {
    uint64_t hz;
    const char* band;
  } cases[] = {
      {135700, "2190m"},       {137800, "2190m"},    {137801, ""},
      {1799999, ""},           {1800000, "160m"},    {2000000, "160m"},
      {3500000, "80m"},        {5060000, "60m"},     {7000000, "40m"},
      {7300001, ""},           {10150000, "30m"},    {13999999, ""},
      {14000000, "20m"},       {14350000, "20m"},    {14350001, ""},
      {18068000, "17m"},       {21450000, "15m"},    {24890000, "12m"},
      {29700000, "10m"},       {50000000, "6m"},     {54000000, "6m"},
      {54000001, "5m"},        {70000000, "4m"},     {144000000, "2m"},
      {148000001, ""},         {222000000, "1.25m"}, {432100000, "70cm"},
      {1296000000, "23cm"},    {10368000000, "3cm"}, {24048000000, "1.25cm"},
      {300000000000, "submm"},
  };
  for (const auto& c : cases) EXPECT_EQ(dorvlog::BandOf(c.hz), c.band) << c.hz;
  EXPECT_EQ(dorvlog::KnownBand("70CM"), "70cm");
  EXPECT_EQ(dorvlog::KnownBand("11m"), "");
}

TEST(AdifValuesTest, FrequenciesInMegahertz) {
  const struct {
    const char* text;
    uint64_t hz;
    const char* written;
  } cases[] = {
      {"14.080", 14080000, "14.080"},    {"14.08", 14080000, "14.080"},
      {"7.035123", 7035123, "7.035123"}, {"3.5805", 3580500, "3.5805"},
      {"144", 144000000, "144.000"},     {"10368.1", 10368100000, "10368.100"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dorvlog::ParseMegahertz(c.text), c.hz) << c.text;
    EXPECT_EQ(dorvlog::MegahertzText(c.hz), c.written) << c.text;
  }
  for (const char* bad : {"", "14.", ".5", "14,080", "14.0800001", "0", "-7.0", "14.08x"})
    EXPECT_FALSE(dorvlog::ParseMegahertz(bad).has_value()) << bad;
}

TEST(AdifValuesTest, LocatorsCallsAndReports) {
  EXPECT_EQ(dorvlog::NormalGrid("jo62"), "JO62");
  EXPECT_EQ(dorvlog::NormalGrid("fn31PR"), "FN31pr");
  EXPECT_EQ(dorvlog::NormalGrid("IO91wm48"), "IO91wm48");
  EXPECT_EQ(dorvlog::NormalGrid("RR"), "RR");
  for (const char* bad : {"", "J", "JO6", "SO62", "JO6A", "JO62yy", "JO62aa4", "JO62aa48xx"})
    EXPECT_FALSE(dorvlog::NormalGrid(bad).has_value()) << bad;
  EXPECT_EQ(dorvlog::NormalCall("dl1abc"), "DL1ABC");
  EXPECT_EQ(dorvlog::NormalCall("VP2E/K9XYZ/P"), "VP2E/K9XYZ/P");
  for (const char* bad : {"", "DL1 ABC", "/DL1ABC", "DL1ABC/", "DL1//P", "ABC", "123", "DL1ÄB"})
    EXPECT_FALSE(dorvlog::NormalCall(bad).has_value()) << bad;
  for (const char* good : {"599", "59", "111", "339"}) EXPECT_TRUE(dorvlog::ValidReport(good));
  for (const char* bad : {"", "5", "699", "509", "5999", "59a"})
    EXPECT_FALSE(dorvlog::ValidReport(bad)) << bad;
}

TEST(StationFilesTest, TheStationCallFromTheSetupRecord) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("dorvlog-cfg-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto write_cfg = [&](std::string record) {
    std::ofstream(dir / "DORV777.CFG", std::ios::binary) << record;
  };
  auto record = [](uint8_t length, const std::string& call) {
    std::string r(63, '\0');
    r[2] = static_cast<char>(length);
    r.replace(3, call.size(), call);
    r[47] = 4;  // the rest as a saved record has it
    r.replace(48, 4, "CQCQ");
    return r;
  };
  EXPECT_FALSE(dorvlog::StationCall(dir.string()).has_value()) << "no DORV777.CFG";
  write_cfg(record(6, "DL1ABCXYZ"));
  EXPECT_EQ(dorvlog::StationCall(dir.string()), "DL1ABC") << "the length byte counts";
  write_cfg(record(200, "K9XYZ/MMXX"));
  EXPECT_EQ(dorvlog::StationCall(dir.string()), "K9XYZ/MMXX") << "a length beyond the room";
  write_cfg(record(0, "DL1ABC"));
  EXPECT_FALSE(dorvlog::StationCall(dir.string()).has_value()) << "no call set up";
  write_cfg(record(6, "DL1ABC").substr(0, 62));
  EXPECT_FALSE(dorvlog::StationCall(dir.string()).has_value()) << "a short record";
  std::filesystem::remove_all(dir);
}

}  // namespace
