// dorvlog2adif: DORV.LOG to ADIF on standard output (see log_to_adif.h).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "dorvlog2adif/log_to_adif.h"

namespace {

constexpr const char* kHelp =
    "Usage: dorvlog2adif [LOG]\n"
    "Writes the contacts of DORV-777's station log as ADIF 3 (an .adi file) to standard\n"
    "output, for online logbooks and QSL services:  dorvlog2adif > contacts.adi\n"
    "\n"
    "LOG is DORV.LOG in the current directory, else USERDATA/DORV.LOG; - reads standard\n"
    "input. Each contact gives QSO_DATE, TIME_ON, TIME_OFF (and QSO_DATE_OFF after\n"
    "midnight), CALL, NAME and MODE: RTTY, CW, AMTOR as TOR with SUBMODE AMTORFEC (the\n"
    "log does not tell ARQ from FEC), ASCII as RTTY with SUBMODE ASCI. Two-digit years\n"
    "80-99 are 1980-1999, 00-79 are 2000-2079. All times are UTC, as the log keeps them.\n"
    "\n"
    "Lines that are not contact lines are reported on standard error with their numbers.\n"
    "Exit status: 0 every line converted, 1 some lines reported, 2 no log to read.\n";

bool ReadAll(std::istream& in, std::string& text) {
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  std::string path;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (!path.empty() || (arg.size() > 1 && arg[0] == '-')) {
      std::fprintf(stderr, "dorvlog2adif: unexpected argument %s (see --help)\n", argv[i]);
      return 2;
    }
    path = arg;
  }
  std::string log;
  if (path == "-") {
    ReadAll(std::cin, log);
  } else {
    const char* const defaults[] = {"DORV.LOG", "USERDATA/DORV.LOG"};
    std::ifstream file;
    if (!path.empty()) {
      file.open(path, std::ios::binary);
    } else {
      for (const char* name : defaults) {
        file.open(name, std::ios::binary);
        if (file) {
          path = name;
          break;
        }
        file.clear();
      }
    }
    if (!file || !ReadAll(file, log)) {
      std::fprintf(stderr, "dorvlog2adif: cannot read %s\n",
                   path.empty() ? "DORV.LOG or USERDATA/DORV.LOG" : path.c_str());
      return 2;
    }
  }
  const dorvlog::Conversion out = dorvlog::ConvertLog(log);
  std::fwrite(out.adif.data(), 1, out.adif.size(), stdout);
  for (const std::string& problem : out.problems)
    std::fprintf(stderr, "dorvlog2adif: %s\n", problem.c_str());
  return out.problems.empty() ? 0 : 1;
}
