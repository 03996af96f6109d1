// Screen dumps compared with expected dumps, cell by cell, '¤' matching any cell.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "tests/harness/harness.h"

namespace harness {
namespace {

// Compares two screen dumps row by row and, within a row, cell by cell, where a cell is one UTF-8
// sequence and not one byte. DumpMatches builds a marked listing of both dumps as it goes and
// returns it only on a mismatch. DumpMatchesFile reads the expected dump from a file and passes it
// on, or rewrites that file when the environment asks for it.
constexpr std::string_view kAnyCell = "¤";

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A final newline adds no extra line, so dumps with and without one compare equal.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The UTF-8 sequences of a line, one per cell.
std::vector<std::string_view> Cells(const std::string& line) {
  std::vector<std::string_view> cells;
  for (size_t i = 0; i < line.size();) {
    const auto lead = static_cast<uint8_t>(line[i]);
    // The lead byte gives the length of the sequence: 0xE2 starts one of three bytes. A stray
    // continuation byte counts as a cell of its own, so the loop moves on for malformed text too.
    size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // A sequence cut off by the end of the line is shortened to what is left.
    n = std::min(n, line.size() - i);
    cells.push_back(std::string_view(line).substr(i, n));
    i += n;
  }
  return cells;
}

bool LineMatches(const std::string& actual, const std::string& expected) {
  const auto a = Cells(actual);
  const auto e = Cells(expected);
  if (a.size() != e.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (e[i] != kAnyCell && e[i] != a[i]) return false;
  }
  return true;
}

}  // namespace

::testing::AssertionResult DumpMatches(const std::string& actual, const std::string& expected) {
  const auto a = SplitLines(actual);
  const auto e = SplitLines(expected);
  bool same = a.size() == e.size();
  std::ostringstream report;
  report << "dumps differ (rows marked '!'):\n";
  const size_t rows = std::max(a.size(), e.size());
  std::ostringstream actual_text, expected_text;
  for (size_t i = 0; i < rows; ++i) {
    // The shorter dump has no row here; the null pointer marks the row '!' and prints it empty.
    const std::string* ar = i < a.size() ? &a[i] : nullptr;
    const std::string* er = i < e.size() ? &e[i] : nullptr;
    const bool row_same = ar != nullptr && er != nullptr && LineMatches(*ar, *er);
    same = same && row_same;
    const char mark = row_same ? ' ' : '!';
    actual_text << mark << (i + 1 < 10 ? " " : "") << i + 1 << '|' << (ar ? *ar : "") << "|\n";
    expected_text << mark << (i + 1 < 10 ? " " : "") << i + 1 << '|' << (er ? *er : "") << "|\n";
  }
  if (same) return ::testing::AssertionSuccess();
  report << "--- actual\n" << actual_text.str() << "--- expected\n" << expected_text.str();
  return ::testing::AssertionFailure() << report.str();
}

::testing::AssertionResult DumpMatchesFile(const std::string& actual,
                                           const std::filesystem::path& expected_file) {
  const char* update = std::getenv("DORV_UPDATE_DUMPS");
  if (update != nullptr && std::string_view(update) == "1") {
    // The old file is replaced without a comparison, so '¤' cells put into it by hand are lost and
    // have to be entered again.
    std::ofstream out(expected_file, std::ios::binary | std::ios::trunc);
    out << actual;
    if (!out) return ::testing::AssertionFailure() << "cannot write " << expected_file;
    return ::testing::AssertionSuccess() << "wrote " << expected_file;
  }
  std::ifstream in(expected_file, std::ios::binary);
  if (!in) {
    return ::testing::AssertionFailure()
           << "no expected dump " << expected_file << " (DORV_UPDATE_DUMPS=1 makes it); actual:\n"
           << actual;
  }
  std::ostringstream expected;
  expected << in.rdbuf();
  return DumpMatches(actual, expected.str()) << "\nexpected file: " << expected_file;
}

}  // namespace harness
