/*
 * Gives access to the log by page number and by text, with one state object shared by all the
 * functions. The log must be opened first and then indexed, since loading and searching rely on
 * the page starts and the end that indexing records. Indexing and searching read through the same
 * buffer that holds the loaded page, so after either of them the page must be loaded again before
 * it is shown.
 */
#include "dorv777/log/log_pages.h"

#include <algorithm>

#include "dorv777/log/station_log.h"
#include "dorv777/station/directories.h"
#include "dorv777/station/io_error.h"
#include "dorv777/station/text.h"
#include "screen/screen.h"

namespace dorv {
namespace {

constexpr char kLineFeed = 10;
constexpr char kCtrlZ = 26;

LogPagesState state;

bool Printable(uint8_t c) {
  return c >= 32 && c <= 126;
}

// Reads up to count bytes at offset; the number read, or -1 after an error (shown).
int32_t ReadAt(uint32_t offset, char* buffer, uint16_t count) {
  pc::rt::File& file = state.LogFile;
  // The size is asked for at each read, so a file that has shrunk gives a short or empty read.
  // With 3000 bytes, a read of 2500 at offset 2500 is cut to 500.
  const uint32_t size = file.FileSize();
  if (ShowIoError()) return -1;
  if (offset >= size) return 0;
  const auto wanted = static_cast<uint16_t>(std::min<uint32_t>(count, size - offset));
  uint16_t done = 0;
  file.Seek(offset);
  file.BlockRead(buffer, wanted, &done);
  if (ShowIoError()) return -1;
  return done;
}

}  // namespace

LogPagesState& log_pages() {
  return state;
}
void ResetLogPages() {
  state = {};
}

bool OpenLogForReading() {
  pc::rt::PString<255> path = DataDir();
  AppendText(path, kLogFileName);
  state.LogFile.Assign(path.view());
  pc::rt::FileMode() = 0;  // read only: a log the user has made read-only still shows
  state.LogFile.Reset(1);
  // The mode is shared by the whole program, so it is put back at once, whether or not the open
  // worked.
  pc::rt::FileMode() = 2;
  // Peeking leaves the result pending; after a failure the caller has to clear it with IOResult.
  return pc::rt::PeekIOResult() == 0;
}

void CloseLog() {
  if (state.LogFile.is_open()) state.LogFile.Close();
  // Drops any result of the close, which the next I/O check would otherwise report as its own.
  pc::rt::IOResult();
}

void IndexLog() {
  state.LogPageStarts = {};
  state.PagesMade = 1;
  // Indexed by page number like LogPageStarts; slot 0 stays unused. Needed only to choose the last
  // page below.
  std::array<uint8_t, kMaxLogPages + 1> first_byte{};
  bool first_byte_pending = true;  // of the page made last
  uint8_t lines = 1;
  uint32_t offset = 0;
  char* block = state.LogPageBuffer.data();
  for (;;) {
    const int32_t got = ReadAt(offset, block, kLogPageBufferSize);
    // Ends on 0 at the end of the file and on -1 after an error; the pages found so far are kept.
    if (got <= 0) break;
    bool index_full = false;
    for (int32_t i = 0; i < got && !index_full; ++i) {
      const auto c = static_cast<uint8_t>(block[i]);
      if (first_byte_pending) {
        first_byte[state.PagesMade] = c;
        first_byte_pending = false;
      }
      if (c != kLineFeed) continue;
      if (lines == kLogPageLines && state.PagesMade < kMaxLogPages) {
        ++state.PagesMade;
        // If the 22nd line feed is at offset 1499, the next page starts at 1500, even when the
        // file ends there.
        state.LogPageStarts[state.PagesMade] = offset + static_cast<uint32_t>(i) + 1;
        first_byte_pending = true;
        lines = 1;
      } else if (lines == kLogPageLines) {
        // The 22nd line of page 255 ends the index; nothing after it can be shown.
        state.IndexedEnd = offset + static_cast<uint32_t>(i) + 1;
        index_full = true;
      } else {
        ++lines;
      }
    }
    if (index_full) break;
    offset += static_cast<uint32_t>(got);
    state.IndexedEnd = offset;
  }
  uint8_t last = state.PagesMade;
  // Drops trailing pages with nothing to show: one that starts right at the end because the file
  // stops on a 22nd line feed, or one that begins with a control byte such as Ctrl-Z.
  while (last > 1 &&
         (state.LogPageStarts[last] >= state.IndexedEnd || !Printable(first_byte[last])))
    --last;
  state.LogLastPage = last;
  state.LogPage = last;
}

bool LoadLogPage() {
  const int32_t got =
      ReadAt(state.LogPageStarts[state.LogPage], state.LogPageBuffer.data(), kLogPageBufferSize);
  if (got < 0) return false;
  uint16_t bytes = static_cast<uint16_t>(got);
  while (bytes > 0 && state.LogPageBuffer[bytes - 1] == kCtrlZ) --bytes;
  state.LogPageBytes = bytes;
  return true;
}

uint32_t LogPageEnd(uint8_t page) {
  // Pages dropped from the end still have their starts, so the last page shown ends where the
  // first dropped one begins.
  if (page < state.PagesMade) return state.LogPageStarts[page + 1];
  return state.IndexedEnd;
}

uint8_t LogPageHolding(uint32_t offset) {
  // Starts rise with the page number, so the first one not beyond offset, going down, is the page
  // wanted.
  uint8_t page = state.LogLastPage;
  while (page > 1 && state.LogPageStarts[page] > offset) --page;
  return page;
}

bool FindLastInLog(std::string_view text, uint32_t& found) {
  if (text.empty() || text.size() > kLogSearchLength) return false;
  const uint32_t end = LogPageEnd(state.LogLastPage);
  const auto length = static_cast<uint32_t>(text.size());
  // Blocks overlap by the text's length less one, so an occurrence across two blocks
  // is seen whole in the second.
  char* block = state.LogPageBuffer.data();
  bool any = false;
  uint32_t offset = 0;
  while (offset + length <= end) {
    const auto wanted = static_cast<uint16_t>(std::min<uint32_t>(kLogPageBufferSize, end - offset));
    const int32_t got = ReadAt(offset, block, wanted);
    // Too few bytes, or -1 after an error, ends the search; a match found earlier still counts.
    if (got < static_cast<int32_t>(length)) break;
    for (int32_t i = 0; i + static_cast<int32_t>(length) <= got; ++i) {
      bool match = true;
      for (uint32_t k = 0; k < length && match; ++k)
        match = screen::UpCase(block[static_cast<uint32_t>(i) + k]) == text[k];
      if (match) {
        // Later matches overwrite earlier ones, which leaves the last one at the end.
        found = offset + static_cast<uint32_t>(i);
        any = true;
      }
    }
    // With 5 characters and a full block the next read starts 2496 bytes on. As got is at least
    // length here, the step is at least 1 and the loop ends.
    offset += static_cast<uint32_t>(got) - (length - 1);
  }
  return any;
}

}  // namespace dorv
