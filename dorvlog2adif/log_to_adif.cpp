#include "dorvlog2adif/log_to_adif.h"

#include <algorithm>
#include <cstdio>

#include "dorvlog2adif/adif_values.h"

namespace dorvlog {
namespace {

constexpr std::size_t kCallAt = 45, kCallWidth = 12, kNameAt = 64;
constexpr std::size_t kMaxNameLength = 12;

struct Literal {
  std::size_t at;  // 0-based
  std::string_view text;
};
constexpr Literal kLiterals[] = {{0, " "},     {3, "/"},        {6, "/"},          {9, " - "},
                                 {16, " to "}, {24, " UTC - "}, {36, " - Call: "}, {57, " - Op: "}};

struct ModeMapping {
  std::string_view word;
  std::string_view mode;
  std::string_view submode;
};
constexpr ModeMapping kModes[] = {
    {"RTTY ", "RTTY", ""}, {"CW   ", "CW", ""}, {"AMTOR", "TOR", ""}, {"ASCII", "RTTY", "ASCI"}};

bool TwoDigits(std::string_view line, std::size_t at, uint8_t& value) {
  const char a = line[at], b = line[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return false;
  value = static_cast<uint8_t>((a - '0') * 10 + (b - '0'));
  return true;
}

bool Printable(std::string_view text) {
  for (char c : text) {
    if (c < 32 || c > 126) return false;
  }
  return true;
}

std::string Field(std::string_view name, std::string_view value) {
  return "<" + std::string(name) + ":" + std::to_string(value.size()) + ">" + std::string(value);
}

std::string Digits(unsigned value, int width) {
  char text[8];
  std::snprintf(text, sizeof text, "%0*u", width, value);
  return text;
}

bool IsLeap(unsigned year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned DaysIn(unsigned month, unsigned year) {
  constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

std::string Date(unsigned year, unsigned month, unsigned day) {
  return Digits(year, 4) + Digits(month, 2) + Digits(day, 2);
}

// The day after a date.
std::string NextDate(unsigned year, unsigned month, unsigned day) {
  if (++day > DaysIn(month, year)) {
    day = 1;
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
  return Date(year, month, day);
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<std::string_view> TakeLine(std::string_view& text, bool whole_lines_only) {
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == '\x1a') --end;
  const std::size_t lf = text.substr(0, end).find('\n');
  if (end == 0 || (lf == std::string_view::npos && whole_lines_only)) return std::nullopt;
  std::string_view line = text.substr(0, std::min(lf, end));
  text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::optional<Contact> ParseLogLine(std::string_view line) {
  if (line.size() < kNameAt || line.size() > kNameAt + kMaxNameLength) return std::nullopt;
  if (!Printable(line)) return std::nullopt;
  for (const Literal& l : kLiterals) {
    if (line.substr(l.at, l.text.size()) != l.text) return std::nullopt;
  }
  Contact c;
  uint8_t year2 = 0;
  if (!TwoDigits(line, 1, c.month) || !TwoDigits(line, 4, c.day) || !TwoDigits(line, 7, year2) ||
      !TwoDigits(line, 12, c.start_hour) || !TwoDigits(line, 14, c.start_minute) ||
      !TwoDigits(line, 20, c.end_hour) || !TwoDigits(line, 22, c.end_minute)) {
    return std::nullopt;
  }
  c.year = static_cast<uint16_t>(year2 >= 80 ? 1900 + year2 : 2000 + year2);
  if (c.month < 1 || c.month > 12 || c.day < 1 || c.day > DaysIn(c.month, c.year))
    return std::nullopt;
  if (c.start_hour > 23 || c.end_hour > 23 || c.start_minute > 59 || c.end_minute > 59)
    return std::nullopt;
  c.mode_word = std::string(line.substr(31, 5));
  bool known = false;
  for (const ModeMapping& m : kModes) known = known || m.word == c.mode_word;
  if (!known) return std::nullopt;
  c.call = std::string(TrimRight(line.substr(kCallAt, kCallWidth)));
  if (c.call.empty() || c.call.find(' ') != std::string::npos) return std::nullopt;
  c.name = std::string(TrimRight(line.substr(kNameAt)));
  return c;
}

std::string AdifHeader(std::string_view program) {
  return "DORV.LOG contacts by " + std::string(program) + "\n" + Field("ADIF_VER", "3.1.4") + "\n" +
         Field("PROGRAMID", program) + "\n" + Field("PROGRAMVERSION", DORV_VERSION) + "\n<EOH>\n";
}

std::string AdifRecord(const Contact& c, const RecordExtras& extras) {
  std::string r = Field("QSO_DATE", Date(c.year, c.month, c.day));
  r += Field("TIME_ON", Digits(c.start_hour, 2) + Digits(c.start_minute, 2));
  r += Field("TIME_OFF", Digits(c.end_hour, 2) + Digits(c.end_minute, 2));
  if (c.end_hour * 60 + c.end_minute < c.start_hour * 60 + c.start_minute)
    r += Field("QSO_DATE_OFF", NextDate(c.year, c.month, c.day));
  r += Field("CALL", c.call);
  if (!c.name.empty()) r += Field("NAME", c.name);
  for (const ModeMapping& m : kModes) {
    if (m.word != c.mode_word) continue;
    r += Field("MODE", m.mode);
    if (!m.submode.empty()) r += Field("SUBMODE", m.submode);
  }
  const std::string_view band = !extras.band.empty() ? std::string_view(extras.band)
                                : extras.freq_hz     ? BandOf(*extras.freq_hz)
                                                     : std::string_view();
  if (!band.empty()) r += Field("BAND", band);
  if (extras.freq_hz) r += Field("FREQ", MegahertzText(*extras.freq_hz));
  if (!extras.report.empty())
    r += Field("RST_SENT", extras.report) + Field("RST_RCVD", extras.report);
  if (!extras.station_call.empty()) r += Field("STATION_CALLSIGN", extras.station_call);
  if (!extras.grid.empty()) r += Field("MY_GRIDSQUARE", extras.grid);
  return r + "<EOR>\n";
}

Conversion ConvertLog(std::string_view log, const RecordExtras& extras) {
  Conversion out;
  out.adif = AdifHeader("dorvlog2adif");
  std::size_t number = 0;
  while (const std::optional<std::string_view> line = TakeLine(log, false)) {
    ++number;
    if (const std::optional<Contact> c = ParseLogLine(*line)) {
      out.adif += AdifRecord(*c, extras);
    } else {
      out.problems.push_back("line " + std::to_string(number) +
                             ": not a DORV.LOG contact line, not converted");
    }
  }
  return out;
}

}  // namespace dorvlog
