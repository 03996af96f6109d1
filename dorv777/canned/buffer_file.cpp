#include "dorv777/canned/buffer_file.h"

#include <cstring>
#include <string_view>

#include "dorv777/station/directories.h"
#include "dorv777/station/io_error.h"
#include "dorv777/station/text.h"
#include "pc/rt/files.h"

namespace dorv {
namespace {

constexpr std::string_view kBufferFile = "DORV777.BFR";
// The new contents are written here first, so that the old file survives a failed write.
constexpr std::string_view kNewBufferFile = "DORV777.$$$";
constexpr uint8_t kFileModeReadOnly = 0;
constexpr uint16_t kDosFileNotFound = 2;

MessageBufferState g_buffers;

// StartDir + name; empty when the start directory leaves no room for it, so that every
// open of it fails.
pc::rt::PString<255> InStartDir(std::string_view name) {
  pc::rt::PString<255> path = StartDir().view();
  if (!AppendText(path, name)) path.Clear();
  return path;
}

// After a failed write: the half-written new file goes, the failure was shown.
void DiscardNewFile(pc::rt::File& file) {
  file.Close();
  pc::rt::IOResult();
  file.Erase();
  pc::rt::IOResult();
}

}  // namespace

MessageBufferState& message_buffers() {
  return g_buffers;
}
void ResetMessageBuffers() {
  g_buffers = {};
}

MessageText& MessageBuffer(uint8_t n) {
  return g_buffers.MessageBuffers[static_cast<std::size_t>(n - 1) % kMessageBufferCount];
}

void DecodeMessageBuffers(const uint8_t (&record)[kMessageBufferRecordSize],
                          MessageBufferRecord& out) {
  for (std::size_t i = 0; i < kMessageBufferCount; ++i) {
    const uint8_t* field = record + i * sizeof(MessageText);
    MessageText& text = out[i];
    std::memcpy(text.chars, field + 1, kMessageBufferLength);
    text.length = field[0] <= kMessageBufferLength ? field[0] : kMessageBufferLength;
  }
}

void LoadMessageBuffers() {
  g_buffers.MessageBuffers = {};
  pc::rt::IOResult();  // nothing earlier may hold up the file operations below
  pc::rt::File file;
  file.Assign(InStartDir(kBufferFile).view());
  const uint8_t file_mode = pc::rt::FileMode();
  pc::rt::FileMode() = kFileModeReadOnly;
  file.Reset(kMessageBufferRecordSize);
  pc::rt::FileMode() = file_mode;
  if (pc::rt::IOResult() != 0) return;  // no file: five empty buffers, no message

  uint8_t record[kMessageBufferRecordSize] = {};
  file.Read(record);
  // A short file fails this read: its partial record is not used.
  if (pc::rt::IOResult() == 0) DecodeMessageBuffers(record, g_buffers.MessageBuffers);
  file.Close();
  pc::rt::IOResult();
}

bool SaveMessageBuffers() {
  pc::rt::IOResult();
  pc::rt::File file;
  file.Assign(InStartDir(kNewBufferFile).view());
  file.Rewrite(kMessageBufferRecordSize);
  if (ShowIoError()) return false;
  file.Write(&g_buffers.MessageBuffers);
  if (ShowIoError()) {
    DiscardNewFile(file);
    return false;
  }
  file.Close();
  if (ShowIoError()) {
    DiscardNewFile(file);
    return false;
  }

  // The new file is complete: it takes the old one's place.
  pc::rt::File old_file;
  old_file.Assign(InStartDir(kBufferFile).view());
  old_file.Erase();
  const uint16_t erase_result = pc::rt::IOResult();
  if (erase_result != 0 && erase_result != kDosFileNotFound) {
    pc::rt::SetIOResult(erase_result);
    ShowIoError();
    DiscardNewFile(file);
    return false;
  }
  file.Rename(InStartDir(kBufferFile).view());
  return !ShowIoError();
}

}  // namespace dorv
