// DORV.LOG to ADIF 3 (an .adi file), for online logbooks and QSL services.
//
// A line of DORV.LOG is " MM/DD/YY - HHMM to HHMM UTC - MODE  - Call: CALL________ -
// Op: NAME" with CR LF. Each readable line becomes one record: QSO_DATE (the start date,
// four-digit year), TIME_ON, TIME_OFF, QSO_DATE_OFF when the contact ended after
// midnight (its end time earlier than its start), CALL, NAME when there is one, and
// MODE (with SUBMODE):
//   RTTY -> RTTY        CW -> CW
//   AMTOR -> TOR, AMTORFEC (the only AMTOR submode ADIF names; the log does not tell
//            ARQ from FEC contacts)
//   ASCII -> RTTY, ASCI
// The log's years have two digits: 80 to 99 are 1980 to 1999 (DORV-777's own era), 00 to
// 79 are 2000 to 2079.
//
// A line that is not a contact line in that format is reported with its number, never
// dropped in silence; a Ctrl-Z at the end (a DOS end of file) is no line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dorvlog {

struct Contact {
  uint16_t year = 0;  // four digits
  uint8_t month = 0, day = 0;
  uint8_t start_hour = 0, start_minute = 0, end_hour = 0, end_minute = 0;
  std::string mode_word;  // as the log has it: "AMTOR", "ASCII", "RTTY " or "CW   "
  std::string call;
  std::string name;
};

// The contact of one line (without its line end); nothing when the line is not one.
std::optional<Contact> ParseLogLine(std::string_view line);

// "<ADIF_VER:5>3.1.4" and the like, with the header's end.
std::string AdifHeader();
std::string AdifRecord(const Contact& contact);

struct Conversion {
  std::string adif;
  std::vector<std::string> problems;  // "line 7: ..."
};
// A whole log: the header, then a record for every readable line.
Conversion ConvertLog(std::string_view log);

}  // namespace dorvlog
