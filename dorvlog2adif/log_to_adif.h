// DORV.LOG to ADIF 3 (an .adi file), for online logbooks and QSL services.
//
// A line of DORV.LOG is " MM/DD/YY - HHMM to HHMM UTC - MODE  - Call: CALL________ -
// Op: NAME" with CR LF. Each readable line becomes one record: QSO_DATE (the start date,
// four-digit year), TIME_ON, TIME_OFF, QSO_DATE_OFF when the contact ended after
// midnight (its end time earlier than its start), CALL, NAME when there is one, and
// MODE (with SUBMODE):
//   RTTY -> RTTY        CW -> CW
//   AMTOR -> TOR, no submode: the log does not tell ARQ from FEC contacts, and ADIF's
//            one AMTOR submode, AMTORFEC, would call every ARQ contact FEC
//   ASCII -> RTTY, ASCI
// What the log cannot hold comes from the caller (RecordExtras): BAND and FREQ,
// RST_SENT and RST_RCVD, STATION_CALLSIGN and MY_GRIDSQUARE, each only when given.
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

// Takes the first line off text and gives it without its line end (LF or CR LF); a last
// line without LF counts only when whole_lines_only is false. Nothing at the end of the
// text (a DOS end-of-file Ctrl-Z there ends it too).
std::optional<std::string_view> TakeLine(std::string_view& text, bool whole_lines_only);

// The contact of one line (without its line end); nothing when the line is not one.
std::optional<Contact> ParseLogLine(std::string_view line);

// What a record gets beyond the log's line; an empty value is left out.
struct RecordExtras {
  std::optional<uint64_t> freq_hz;  // FREQ, and BAND when band is empty
  std::string band;                 // BAND, as KnownBand spells it
  std::string report;               // RST_SENT and RST_RCVD
  std::string station_call;         // STATION_CALLSIGN
  std::string grid;                 // MY_GRIDSQUARE
};

// The header: a first line of text, then ADIF_VER, PROGRAMID, PROGRAMVERSION and <EOH>.
std::string AdifHeader(std::string_view program);
std::string AdifRecord(const Contact& contact, const RecordExtras& extras = {});

struct Conversion {
  std::string adif;
  std::vector<std::string> problems;  // "line 7: ..."
};
// A whole log: dorvlog2adif's header, then a record for every readable line.
Conversion ConvertLog(std::string_view log, const RecordExtras& extras = {});

}  // namespace dorvlog
