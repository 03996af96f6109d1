// The options both host tools take for what a record gets beyond the log's line:
//   --station-call CALL  --grid LOCATOR  --band BAND  --freq MHZ  --rst REPORT
// each also as --name=value, checked as ADIF wants the value.
#pragma once

#include <string>

#include "dorvlog2adif/log_to_adif.h"

namespace dorvlog {

// The help text of these options, lines of at most 86 characters.
extern const char* const kRecordOptionsHelp;

// The value of option `name` at argv[i] ("--name VALUE" or "--name=VALUE"), with i moved
// onto the value's word; nothing when argv[i] is another option. A missing value is an
// empty text with missing set.
std::optional<std::string> OptionValue(std::string_view name, int argc, char** argv, int& i,
                                       bool& missing);

// --help (or -h) and --version: true when arg is one of them, once its text is on
// standard output (the help: the program's own part, these options', its end).
bool TakeInfoOption(std::string_view arg, const char* program, const char* help,
                    const char* help_end);

enum class Taken { kYes, kNotThis, kBad };
// Takes argv[i] when it is one of the options above; kBad with error when its value is
// not right.
Taken TakeRecordOption(int argc, char** argv, int& i, RecordExtras& extras, bool& call_given,
                       std::string& error);
// Once every option is in: a band and a frequency given together must agree.
bool RecordOptionsAgree(const RecordExtras& extras, std::string& error);

// The station call of the options, else the station's DORV777.CFG's; a line on standard
// error (once, naming the program) when there is none.
void FillStationCall(RecordExtras& extras, bool call_given, const char* program);

}  // namespace dorvlog
