// DORV.LOG read as pages of 22 lines for the log viewer, and searched.
//
// IndexLog reads the whole file in blocks and notes where each page begins: page 1 at
// offset 0, every further page at the byte after the 22nd line feed of the page before,
// 255 pages at most (lines beyond them are not indexed). The last page is the highest
// that is not empty and begins with a printable character; page 1 is always kept.
// LoadLogPage reads up to 2500 bytes from the start of LogPage into LogPageBuffer and
// drops trailing Ctrl-Z bytes. FindLastInLog finds the occurrence of a text (compared
// with the log's bytes in upper case) nearest the end of the indexed pages.
//
// The file is the user's to edit: any length, any bytes, lines of any length or none,
// and it may shrink while it is open. Nothing here reads past a buffer: a page whose
// start lies beyond the file's end reads as empty.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "pc/rt/files.h"
#include "pc/rt/pstring.h"

namespace dorv {

inline constexpr uint8_t kLogPageLines = 22;
inline constexpr uint8_t kMaxLogPages = 255;
inline constexpr uint16_t kLogPageBufferSize = 2500;
inline constexpr std::size_t kLogSearchLength = 12;

struct LogPagesState {
  pc::rt::File LogFile;
  // LogPageStarts[p] for pages 1 to PagesMade; IndexedEnd is the byte after the last
  // one indexed (the file's end, or the end of page 255's 22nd line).
  std::array<uint32_t, kMaxLogPages + 1> LogPageStarts{};
  uint8_t PagesMade = 1;
  uint32_t IndexedEnd = 0;
  uint8_t LogPage = 1;
  uint8_t LogLastPage = 1;
  std::array<char, kLogPageBufferSize> LogPageBuffer{};
  uint16_t LogPageBytes = 0;
  pc::rt::PString<kLogSearchLength> LogSearchText;
  uint16_t LogHighlight = 0;  // 1-based position in LogPageBuffer, 0 for none
};
LogPagesState& log_pages();
void ResetLogPages();

// Opens DataDir's DORV.LOG for reading in 1-byte records; false with the result pending.
bool OpenLogForReading();
void CloseLog();
// Indexes the open file and makes its last page the current one (not loaded). A read
// error is shown and ends the index where it stands.
void IndexLog();
// Loads LogPage; false after a seek or read error, which is shown.
bool LoadLogPage();
// The byte after the last byte of a page that is indexed.
uint32_t LogPageEnd(uint8_t page);
// The page that holds offset (at most LogLastPage).
uint8_t LogPageHolding(uint32_t offset);
// The last occurrence of text in pages 1 to LogLastPage; false when there is none (or
// the text is empty).
bool FindLastInLog(std::string_view text, uint32_t& offset);

}  // namespace dorv
