// The station's files as the host tools find them: the station directory the launchers
// start the programs in ($DORV_STATION, else ${XDG_DATA_HOME:-~/.local/share}/dorv777),
// its log USERDATA/DORV.LOG and its own call sign in DORV777.CFG.
#pragma once

#include <optional>
#include <string>

namespace dorvlog {

std::string StationDirectory();
std::string StationLogPath();  // StationDirectory() + "/USERDATA/DORV.LOG"

// The call sign set up in the station's DORV777.CFG (the set-Up menu's "Station Call"),
// upper case; nothing when the file is missing, short or has no valid call.
std::optional<std::string> StationCall(const std::string& station_directory);

// Reads a whole regular file, or from a byte offset on; false with the reason (as
// strerror gives it, or "is a directory") when it cannot.
bool ReadFile(const std::string& path, std::string& text, std::string& reason, long offset = 0);

}  // namespace dorvlog
