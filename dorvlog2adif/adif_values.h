// The values a record gets beyond what DORV.LOG holds, in ADIF's own forms: the band
// table (ADIF 3.1.4's Band enumeration, edges included), frequencies in MHz, Maidenhead
// locators (MY_GRIDSQUARE), call signs and signal reports.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dorvlog {

// The ADIF band ("20m", "70cm") that holds a frequency; empty outside every band.
std::string_view BandOf(uint64_t hz);
// The band of that name in its ADIF spelling (lower case); empty when there is none.
std::string_view KnownBand(std::string_view name);

// "14.080" and the like: MHz with three to six decimals, as loggers write FREQ.
std::string MegahertzText(uint64_t hz);
// A frequency in MHz with at most six decimals ("14.08", "7.035123"); nothing for any
// other text or zero.
std::optional<uint64_t> ParseMegahertz(std::string_view text);

// A locator of 2, 4, 6 or 8 characters (JO62, FN31pr, IO91wm48), written the usual way:
// field letters upper case, subsquare letters lower case; nothing when it is not one.
std::optional<std::string> NormalGrid(std::string_view text);
// A call sign as logbooks take it: letters and digits with "/" between parts, at least
// one digit and one letter, upper case; nothing otherwise.
std::optional<std::string> NormalCall(std::string_view text);
// A signal report: RS ("59") or RST ("599"), R 1-5, S and T 1-9.
bool ValidReport(std::string_view text);

}  // namespace dorvlog
