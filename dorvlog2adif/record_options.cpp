#include "dorvlog2adif/record_options.h"

#include <cstdio>

#include "dorvlog2adif/adif_values.h"
#include "dorvlog2adif/station_files.h"

namespace dorvlog {

const char* const kRecordOptionsHelp =
    "  --station-call CALL  STATION_CALLSIGN, the call the contacts were made with;\n"
    "                       without it, the Station Call of the station's DORV777.CFG\n"
    "                       ($DORV_STATION, else ${XDG_DATA_HOME:-~/.local/share}/dorv777)\n"
    "  --grid LOCATOR       MY_GRIDSQUARE, a Maidenhead locator of 2 to 8 characters\n"
    "  --band BAND          BAND, an ADIF band name (20m, 2m, 70cm, ...)\n"
    "  --freq MHZ           FREQ in MHz (14.080), with the BAND it lies in\n"
    "  --rst REPORT         RST_SENT and RST_RCVD (599, or 59); the log keeps no reports,\n"
    "                       so without it there are none\n";

bool TakeInfoOption(std::string_view arg, const char* program, const char* help,
                    const char* help_end) {
  if (arg == "--help" || arg == "-h") {
    std::fputs(help, stdout);
    std::fputs(kRecordOptionsHelp, stdout);
    std::fputs(help_end, stdout);
    return true;
  }
  if (arg == "--version") {
    std::printf("%s (DORV-777) %s\n", program, DORV_VERSION);
    return true;
  }
  return false;
}

std::optional<std::string> OptionValue(std::string_view name, int argc, char** argv, int& i,
                                       bool& missing) {
  const std::string_view arg = argv[i];
  missing = false;
  if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=')
    return std::string(arg.substr(name.size() + 1));
  if (arg != name) return std::nullopt;
  if (i + 1 >= argc) {
    missing = true;
    return std::string();
  }
  return std::string(argv[++i]);
}

Taken TakeRecordOption(int argc, char** argv, int& i, RecordExtras& extras, bool& call_given,
                       std::string& error) {
  const std::string arg = argv[i];
  bool missing = false;
  auto bad = [&](const std::string& what) {
    error = missing ? arg + " needs a value" : what;
    return Taken::kBad;
  };
  if (auto v = OptionValue("--station-call", argc, argv, i, missing)) {
    const std::optional<std::string> call = NormalCall(*v);
    if (!call) return bad("--station-call: \"" + *v + "\" is not a call sign");
    extras.station_call = *call;
    call_given = true;
  } else if (auto g = OptionValue("--grid", argc, argv, i, missing)) {
    const std::optional<std::string> grid = NormalGrid(*g);
    if (!grid) return bad("--grid: \"" + *g + "\" is not a Maidenhead locator (JO62, FN31pr)");
    extras.grid = *grid;
  } else if (auto b = OptionValue("--band", argc, argv, i, missing)) {
    extras.band = std::string(KnownBand(*b));
    if (extras.band.empty())
      return bad("--band: \"" + *b + "\" is not an ADIF band (20m, 2m, ...)");
  } else if (auto f = OptionValue("--freq", argc, argv, i, missing)) {
    extras.freq_hz = ParseMegahertz(*f);
    if (!extras.freq_hz) return bad("--freq: \"" + *f + "\" is not a frequency in MHz (14.080)");
    if (BandOf(*extras.freq_hz).empty()) return bad("--freq: " + *f + " MHz is in no amateur band");
  } else if (auto r = OptionValue("--rst", argc, argv, i, missing)) {
    if (!ValidReport(*r)) return bad("--rst: \"" + *r + "\" is not a report (599, 59)");
    extras.report = *r;
  } else {
    return Taken::kNotThis;
  }
  return missing ? bad("") : Taken::kYes;
}

bool RecordOptionsAgree(const RecordExtras& extras, std::string& error) {
  if (!extras.freq_hz || extras.band.empty() || BandOf(*extras.freq_hz) == extras.band) return true;
  error = "--freq " + MegahertzText(*extras.freq_hz) + " is not in --band " + extras.band;
  return false;
}

void FillStationCall(RecordExtras& extras, bool call_given, const char* program) {
  if (call_given) return;
  const std::string station = StationDirectory();
  if (const std::optional<std::string> call = StationCall(station)) {
    extras.station_call = *call;
    return;
  }
  extras.station_call.clear();
  std::fprintf(stderr,
               "%s: no Station Call in %s/DORV777.CFG: the records have no STATION_CALLSIGN "
               "(give --station-call)\n",
               program, station.c_str());
}

}  // namespace dorvlog
