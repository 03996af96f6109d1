// dorvlog2adif: DORV.LOG to ADIF on standard output (see log_to_adif.h).
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "dorvlog2adif/log_to_adif.h"
#include "dorvlog2adif/record_options.h"
#include "dorvlog2adif/station_files.h"

namespace {

constexpr const char* kHelp =
    "Usage: dorvlog2adif [OPTION]... [LOG]\n"
    "Writes the contacts of DORV-777's station log as ADIF 3 (an .adi file) to standard\n"
    "output, for LoTW (TQSL), eQSL, Club Log and the station's logger:\n"
    "    dorvlog2adif --band 20m --grid JO62 > contacts.adi\n"
    "\n"
    "LOG is DORV.LOG in the current directory, else USERDATA/DORV.LOG there, else the\n"
    "station's USERDATA/DORV.LOG; - reads standard input. Each contact gives QSO_DATE,\n"
    "TIME_ON, TIME_OFF (and QSO_DATE_OFF after midnight), CALL, NAME and MODE: RTTY, CW,\n"
    "ASCII as RTTY with SUBMODE ASCI, AMTOR as TOR with no submode: the log cannot tell\n"
    "an ARQ contact from an FEC one. Two-digit years 80-99 are 1980-1999, 00-79 are\n"
    "2000-2079. All times are UTC, as the log keeps them. The log holds no frequency:\n"
    "give the band or frequency of a log of one band.\n"
    "\n";

constexpr const char* kHelpEnd =
    "  --help, --version\n"
    "\n"
    "Lines that are not contact lines are reported on standard error with their numbers.\n"
    "Exit status: 0 every line converted, 1 some lines reported, 2 no log to read (a\n"
    "directory is none), a wrong option or standard output not written.\n";

int Usage(const std::string& problem) {
  std::fprintf(stderr, "dorvlog2adif: %s (see --help)\n", problem.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string path;
  dorvlog::RecordExtras extras;
  bool call_given = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (dorvlog::TakeInfoOption(arg, "dorvlog2adif", kHelp, kHelpEnd)) return 0;
    std::string error;
    switch (dorvlog::TakeRecordOption(argc, argv, i, extras, call_given, error)) {
      case dorvlog::Taken::kYes:
        continue;
      case dorvlog::Taken::kBad:
        return Usage(error);
      case dorvlog::Taken::kNotThis:
        break;
    }
    if (!path.empty() || (arg.size() > 1 && arg[0] == '-'))
      return Usage("unexpected argument " + std::string(arg));
    path = arg;
  }
  if (std::string error; !dorvlog::RecordOptionsAgree(extras, error)) return Usage(error);

  std::string log, reason;
  if (path == "-") {
    std::ostringstream s;
    s << std::cin.rdbuf();
    log = s.str();
  } else if (!path.empty()) {
    if (!dorvlog::ReadFile(path, log, reason)) {
      std::fprintf(stderr, "dorvlog2adif: cannot read %s: %s\n", path.c_str(), reason.c_str());
      return 2;
    }
  } else {
    const std::string defaults[] = {"DORV.LOG", "USERDATA/DORV.LOG", dorvlog::StationLogPath()};
    bool found = false;
    std::string reasons;
    for (const std::string& name : defaults) {
      if (dorvlog::ReadFile(name, log, reason)) {
        found = true;
        break;
      }
      reasons += "\n  " + name + ": " + reason;
    }
    if (!found) {
      std::fprintf(stderr, "dorvlog2adif: no log to read:%s\n", reasons.c_str());
      return 2;
    }
  }
  dorvlog::FillStationCall(extras, call_given, "dorvlog2adif");
  const dorvlog::Conversion out = dorvlog::ConvertLog(log, extras);
  std::fwrite(out.adif.data(), 1, out.adif.size(), stdout);
  for (const std::string& problem : out.problems)
    std::fprintf(stderr, "dorvlog2adif: %s\n", problem.c_str());
  if (std::fflush(stdout) != 0) {
    std::perror("dorvlog2adif: standard output");
    return 2;
  }
  return out.problems.empty() ? 0 : 1;
}
