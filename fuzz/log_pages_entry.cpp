// DORV.LOG of any length and content, read as the log viewer and its search read it.
// The input is the file; a search text is taken from the input itself (its printable
// bytes from the middle, upper-cased, as the Find field gives them), so that it is found
// often. Besides the sanitizers' checks:
// - the page index is the one counted on the bytes in memory: page 1 at 0, each further
//   page after the 22nd line feed of the one before, 255 pages at most, the last page
//   the highest that is not empty and begins with a printable byte (page 1 kept);
// - every page loads as at most 2500 bytes from its start, trailing Ctrl-Z dropped;
// - the search finds the last occurrence within the indexed pages, and its page holds it;
// - once the file has shrunk, loading and searching still read only what is there.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dorv777/log/log_pages.h"
#include "dorv777/station/directories.h"
#include "fuzz/entries.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_pc.h"
#include "screen/screen.h"

namespace fuzz {
namespace {

using dorv::kLogPageBufferSize;
using dorv::kLogPageLines;
using dorv::kMaxLogPages;

struct Index {
  std::vector<uint32_t> starts{0};
  uint32_t end = 0;
  uint8_t last = 1;
};

Index CountPages(const std::string& log) {
  Index index;
  index.end = static_cast<uint32_t>(log.size());
  int lines = 1;
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i] != '\n') continue;
    if (lines < kLogPageLines) {
      ++lines;
    } else if (index.starts.size() < kMaxLogPages) {
      index.starts.push_back(static_cast<uint32_t>(i + 1));
      lines = 1;
    } else {
      index.end = static_cast<uint32_t>(i + 1);
      break;
    }
  }
  std::size_t last = index.starts.size();
  while (last > 1) {
    const uint32_t start = index.starts[last - 1];
    const auto first = start < index.end ? static_cast<uint8_t>(log[start]) : 0;
    if (start < index.end && first >= 32 && first <= 126) break;
    --last;
  }
  index.last = static_cast<uint8_t>(last);
  return index;
}

std::string SearchTextFrom(const std::string& log) {
  std::string text;
  for (std::size_t i = log.size() / 2; i < log.size() && text.size() < dorv::kLogSearchLength;
       ++i) {
    const char c = log[i];
    if (c < 32 || c > 126) break;
    text += screen::UpCase(c);
  }
  return text;
}

bool LastOccurrence(const std::string& log, uint32_t end, const std::string& text, uint32_t& at) {
  bool any = false;
  for (uint32_t i = 0; !text.empty() && i + text.size() <= end; ++i) {
    bool match = true;
    for (std::size_t k = 0; k < text.size() && match; ++k)
      match = screen::UpCase(log[i + k]) == text[k];
    if (match) {
      at = i;
      any = true;
    }
  }
  return any;
}

void CheckPage(const std::string& log, uint8_t page) {
  dorv::LogPagesState& s = dorv::log_pages();
  s.LogPage = page;
  Check(dorv::LoadLogPage(), "a page does not load");
  const uint32_t start = s.LogPageStarts[page];
  std::size_t n =
      start < log.size() ? std::min<std::size_t>(kLogPageBufferSize, log.size() - start) : 0;
  while (n > 0 && log[start + n - 1] == 26) --n;
  Check(s.LogPageBytes == n, "a page holds other than its bytes");
  Check(std::equal(s.LogPageBuffer.begin(), s.LogPageBuffer.begin() + s.LogPageBytes,
                   log.begin() + start),
        "a page's bytes differ from the file's");
}

}  // namespace

void RunLogPages(const uint8_t* data, std::size_t size) {
  const std::string log(reinterpret_cast<const char*>(data), size);
  BootFuzzPc(nullptr);
  const std::string path = DriveCFile("DORV.LOG");
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(log.data(), static_cast<std::streamsize>(log.size()));
  }
  dorv::FindStartAndDataDirs();
  dorv::ResetLogPages();
  Check(dorv::OpenLogForReading(), "DORV.LOG does not open");
  dorv::IndexLog();

  const dorv::LogPagesState& s = dorv::log_pages();
  const Index want = CountPages(log);
  Check(s.PagesMade == want.starts.size(), "another number of pages");
  for (std::size_t p = 0; p < want.starts.size() && p < s.PagesMade; ++p)
    Check(s.LogPageStarts[p + 1] == want.starts[p], "a page starts elsewhere");
  Check(s.IndexedEnd == want.end, "the index ends elsewhere");
  Check(s.LogLastPage == want.last && s.LogPage == want.last, "another last page");
  for (int p = 1; p <= s.LogLastPage; ++p) CheckPage(log, static_cast<uint8_t>(p));

  const std::string text = SearchTextFrom(log);
  uint32_t found = 0, expected = 0;
  const bool any = dorv::FindLastInLog(text, found);
  const bool want_any = LastOccurrence(log, dorv::LogPageEnd(s.LogLastPage), text, expected);
  Check(any == want_any, "the search misses or invents an occurrence");
  if (any && want_any) {
    Check(found == expected, "the search finds another than the last occurrence");
    const uint8_t page = dorv::LogPageHolding(found);
    Check(s.LogPageStarts[page] <= found && found < dorv::LogPageEnd(page),
          "the found text lies outside its page");
  }

  // The user cuts the file while it is shown.
  std::filesystem::resize_file(path, size / 3);
  dorv::log_pages().LogPage = s.LogLastPage;
  Check(dorv::LoadLogPage(), "a page of a shrunk file does not load");
  const uint32_t start = s.LogPageStarts[s.LogLastPage];
  Check(s.LogPageBytes <= (size / 3 > start ? size / 3 - start : 0),
        "read past a shrunk file's end");
  dorv::FindLastInLog(text, found);
  dorv::CloseLog();
}

}  // namespace fuzz
