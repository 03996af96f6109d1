// File and Text variables on DOS handles, the I/O result with its pending rule, the
// directory procedures and the standard output lines.
#include "pc/rt/files.h"

#include <algorithm>
#include <cstring>

#include "pc/rt/dosunit.h"
#include "pc/rt/exit.h"

namespace pc::rt {
namespace {

constexpr uint16_t kErrDiskRead = 100, kErrDiskWrite = 101, kErrNotAssigned = 102,
                   kErrNotOpen = 103, kErrNotInput = 104, kErrNotOutput = 105;
constexpr char kCtrlZ = 26;
// The largest transfer one DOS call makes.
constexpr uint32_t kMaxDosTransfer = 0xFFFF;
// Append looks for the Ctrl-Z of the old end in the last block of this size.
constexpr uint32_t kAppendScanBytes = 128;

struct FileRuntime {
  uint16_t io_result = 0;
  uint8_t file_mode = dos::kOpenReadWrite;
};
FileRuntime& file_runtime() {
  static FileRuntime state;
  return state;
}

// After an unchecked error every file operation does nothing until IOResult is read.
bool Pending() {
  return file_runtime().io_result != 0;
}

void Fail(uint16_t code) {
  if (code != 0) file_runtime().io_result = code;
}

}  // namespace

uint16_t IOResult() {
  const uint16_t code = file_runtime().io_result;
  file_runtime().io_result = 0;
  return code;
}
uint16_t PeekIOResult() {
  return file_runtime().io_result;
}
void SetIOResult(uint16_t code) {
  file_runtime().io_result = code;
}
uint8_t& FileMode() {
  return file_runtime().file_mode;
}

void ResetFileRuntime() {
  file_runtime() = {};
  ResetDosUnit();
}

// ---- File ----

void File::Assign(std::string_view name) {
  // Assigning over an open file would lose its handle: give it back first.
  if (open_) dos::Close(handle_);
  open_ = false;
  name_ = std::string(name);
  assigned_ = true;
}

// Reset and Rewrite: the file opened anew (an open one given back first) with a record
// size of at least one byte.
void File::OpenAs(uint16_t record_size, bool create) {
  if (Pending()) return;
  if (!assigned_) return Fail(kErrNotAssigned);
  if (open_) dos::Close(handle_);
  open_ = false;
  record_size_ = std::max<uint16_t>(record_size, 1);
  const uint16_t err =
      create ? dos::Create(name_, 0, handle_) : dos::Open(name_, FileMode(), handle_);
  if (err != 0) return Fail(err);
  open_ = true;
}

void File::Reset(uint16_t record_size) {
  OpenAs(record_size, false);
}

void File::Rewrite(uint16_t record_size) {
  OpenAs(record_size, true);
}

void File::BlockRead(void* buffer, uint16_t count, uint16_t* done) {
  if (done != nullptr) *done = 0;
  if (Pending()) return;
  if (!open_) return Fail(kErrNotOpen);
  const uint32_t total = static_cast<uint32_t>(count) * record_size_;
  uint32_t moved = 0;
  uint16_t err = 0;
  while (moved < total) {
    const uint16_t chunk = static_cast<uint16_t>(std::min(total - moved, kMaxDosTransfer));
    uint16_t got = 0;
    err = dos::Read(handle_, static_cast<char*>(buffer) + moved, chunk, got);
    moved += got;
    if (err != 0 || got < chunk) break;
  }
  // A part of a record read at the end of the file does not count.
  const uint16_t records = static_cast<uint16_t>(moved / record_size_);
  if (done != nullptr) *done = records;
  if (err != 0) return Fail(err);
  if (done == nullptr && records < count) Fail(kErrDiskRead);
}

void File::BlockWrite(const void* buffer, uint16_t count, uint16_t* done) {
  if (done != nullptr) *done = 0;
  if (Pending()) return;
  if (!open_) return Fail(kErrNotOpen);
  const uint32_t total = static_cast<uint32_t>(count) * record_size_;
  uint32_t moved = 0;
  uint16_t err = 0;
  while (moved < total) {
    const uint16_t chunk = static_cast<uint16_t>(std::min(total - moved, kMaxDosTransfer));
    uint16_t put = 0;
    err = dos::Write(handle_, static_cast<const char*>(buffer) + moved, chunk, put);
    moved += put;
    if (err != 0 || put < chunk) break;  // a short write: the disk is full
  }
  const uint16_t records = static_cast<uint16_t>(moved / record_size_);
  if (done != nullptr) *done = records;
  if (err != 0) return Fail(err);
  if (done == nullptr && records < count) Fail(kErrDiskWrite);
}

void File::Seek(uint32_t record) {
  if (Pending()) return;
  if (!open_) return Fail(kErrNotOpen);
  const uint64_t offset = static_cast<uint64_t>(record) * record_size_;
  if (offset > INT32_MAX) return Fail(dos::kErrInvalidFunction);
  uint32_t position = 0;
  Fail(dos::Seek(handle_, static_cast<int32_t>(offset), dos::kSeekStart, position));
}

uint32_t File::FileSize() {
  if (Pending()) return 0;
  if (!open_) {
    Fail(kErrNotOpen);
    return 0;
  }
  uint32_t here = 0, end = 0, back = 0;
  uint16_t err = dos::Seek(handle_, 0, dos::kSeekCurrent, here);
  if (err == 0) err = dos::Seek(handle_, 0, dos::kSeekEnd, end);
  if (err == 0) err = dos::Seek(handle_, static_cast<int32_t>(here), dos::kSeekStart, back);
  if (err != 0) {
    Fail(err);
    return 0;
  }
  return end / record_size_;
}

uint32_t File::FilePos() {
  if (Pending()) return 0;
  if (!open_) {
    Fail(kErrNotOpen);
    return 0;
  }
  uint32_t here = 0;
  const uint16_t err = dos::Seek(handle_, 0, dos::kSeekCurrent, here);
  if (err != 0) {
    Fail(err);
    return 0;
  }
  return here / record_size_;
}

bool File::Eof() {
  if (Pending()) return true;
  if (!open_) {
    Fail(kErrNotOpen);
    return true;
  }
  const uint32_t pos = FilePos();
  const uint32_t size = FileSize();
  return Pending() || pos >= size;
}

void File::Truncate() {
  if (Pending()) return;
  if (!open_) return Fail(kErrNotOpen);
  Fail(dos::Truncate(handle_));
}

void File::Close() {
  if (Pending()) return;
  if (!open_) return Fail(kErrNotOpen);
  open_ = false;
  Fail(dos::Close(handle_));
}

void File::Erase() {
  if (Pending()) return;
  if (!assigned_) return Fail(kErrNotAssigned);
  Fail(dos::Delete(name_));
}

void File::Rename(std::string_view new_name) {
  if (Pending()) return;
  if (!assigned_) return Fail(kErrNotAssigned);
  const uint16_t err = dos::Rename(name_, new_name);
  if (err != 0) return Fail(err);
  name_ = std::string(new_name);
}

void File::GetFTime(uint32_t& stamp) {
  stamp = 0;
  if (Pending()) return;
  if (!open_) return Fail(kErrNotOpen);
  uint16_t time = 0, date = 0;
  const uint16_t err = dos::GetFileTime(handle_, time, date);
  DosError() = err;
  if (err != 0) return Fail(err);
  stamp = (static_cast<uint32_t>(date) << 16) | time;
}

void File::SetFTime(uint32_t stamp) {
  if (Pending()) return;
  if (!open_) return Fail(kErrNotOpen);
  const uint16_t err = dos::SetFileTime(handle_, static_cast<uint16_t>(stamp & 0xFFFF),
                                        static_cast<uint16_t>(stamp >> 16));
  DosError() = err;
  Fail(err);
}

// ---- Text ----

void Text::Assign(std::string_view name) {
  if (open_) Release();
  name_ = std::string(name);
  assigned_ = true;
}

// Writes out what the buffer holds; 101 when the disk took less.
uint16_t Text::FlushBuffer() {
  if (!output_ || buffer_pos_ == 0) return 0;
  const uint16_t count = buffer_pos_;
  buffer_pos_ = 0;
  uint16_t done = 0;
  const uint16_t err = dos::Write(handle_, buffer_, count, done);
  if (err != 0) return err;
  return done < count ? kErrDiskWrite : 0;
}

// Flushes and closes the handle; the first error, if any.
uint16_t Text::Release() {
  uint16_t err = FlushBuffer();
  if (!standard_) {
    const uint16_t close_err = dos::Close(handle_);
    if (err == 0) err = close_err;
  }
  open_ = false;
  standard_ = false;
  buffer_pos_ = buffer_end_ = 0;
  return err;
}

// The common start of Reset, Rewrite and Append: false when the operation goes no
// further (a pending result, no name assigned, or the standard handle taken at once).
bool Text::BeginOpen(bool output) {
  if (Pending()) return false;
  if (!assigned_) {
    Fail(kErrNotAssigned);
    return false;
  }
  if (open_) Release();
  buffer_pos_ = buffer_end_ = 0;
  at_eof_ = false;
  output_ = output;
  if (name_.empty()) {
    handle_ = output ? 1 : 0;
    standard_ = true;
    open_ = true;
    return false;
  }
  return true;
}

void Text::Reset() {
  if (!BeginOpen(false)) return;
  const uint16_t err = dos::Open(name_, dos::kOpenRead, handle_);
  if (err != 0) return Fail(err);
  open_ = true;
}

void Text::Rewrite() {
  if (!BeginOpen(true)) return;
  const uint16_t err = dos::Create(name_, 0, handle_);
  if (err != 0) return Fail(err);
  open_ = true;
}

void Text::Append() {
  if (!BeginOpen(true)) return;
  dos::Handle h = 0;
  uint16_t err = dos::Open(name_, dos::kOpenReadWrite, h);
  if (err != 0) return Fail(err);
  // A text file may end in Ctrl-Z: new lines go in its place, not behind it.
  uint32_t size = 0, pos = 0;
  err = dos::Seek(h, 0, dos::kSeekEnd, size);
  if (err == 0 && size > 0) {
    const uint32_t start = size > kAppendScanBytes ? size - kAppendScanBytes : 0;
    char block[kAppendScanBytes];
    uint16_t got = 0;
    err = dos::Seek(h, static_cast<int32_t>(start), dos::kSeekStart, pos);
    if (err == 0) err = dos::Read(h, block, static_cast<uint16_t>(size - start), got);
    const char* z = static_cast<const char*>(std::memchr(block, kCtrlZ, got));
    if (err == 0 && z != nullptr) {
      err = dos::Seek(h, static_cast<int32_t>(start + static_cast<uint32_t>(z - block)),
                      dos::kSeekStart, pos);
      if (err == 0) err = dos::Truncate(h);
    } else if (err == 0) {
      err = dos::Seek(h, 0, dos::kSeekEnd, pos);
    }
  }
  if (err != 0) {
    dos::Close(h);
    return Fail(err);
  }
  handle_ = h;
  open_ = true;
}

void Text::Close() {
  if (Pending()) return;
  if (!open_) return Fail(kErrNotOpen);
  Fail(Release());
}

bool Text::Ready(bool for_output) {
  if (Pending()) return false;
  if (!open_) {
    Fail(kErrNotOpen);
    return false;
  }
  if (output_ != for_output) {
    Fail(for_output ? kErrNotOutput : kErrNotInput);
    return false;
  }
  return true;
}

bool Text::FillBuffer() {
  if (buffer_pos_ < buffer_end_) return true;
  if (at_eof_) return false;
  buffer_pos_ = buffer_end_ = 0;
  uint16_t got = 0;
  const uint16_t err = dos::Read(handle_, buffer_, sizeof buffer_, got);
  if (err != 0) Fail(err);
  if (err != 0 || got == 0) {
    at_eof_ = true;
    return false;
  }
  buffer_end_ = got;
  return true;
}

// The next character without taking it; Ctrl-Z at the end.
char Text::Peek() {
  return FillBuffer() ? buffer_[buffer_pos_] : kCtrlZ;
}

char Text::ReadChar() {
  if (!Ready(false)) return kCtrlZ;
  const char c = Peek();
  // Ctrl-Z is the end of a text file: it is never read past.
  if (c != kCtrlZ) ++buffer_pos_;
  return c;
}

std::string Text::ReadLine() {
  std::string line;
  if (!Ready(false)) return line;
  for (;;) {
    const char c = Peek();
    if (c == kCtrlZ) break;
    ++buffer_pos_;
    if (c == '\n') break;
    if (c == '\r') {
      if (Peek() == '\n') ++buffer_pos_;
      break;
    }
    line += c;
  }
  return line;
}

bool Text::Eof() {
  if (!Ready(false)) return true;
  return Peek() == kCtrlZ;
}

bool Text::Eoln() {
  if (!Ready(false)) return true;
  const char c = Peek();
  return c == kCtrlZ || c == '\r' || c == '\n';
}

void Text::Write(std::string_view s) {
  if (!Ready(true)) return;
  while (!s.empty()) {
    const std::size_t room = sizeof buffer_ - buffer_pos_;
    const std::size_t n = std::min(room, s.size());
    std::memcpy(buffer_ + buffer_pos_, s.data(), n);
    buffer_pos_ = static_cast<uint16_t>(buffer_pos_ + n);
    s.remove_prefix(n);
    if (buffer_pos_ == sizeof buffer_) {
      const uint16_t err = FlushBuffer();
      if (err != 0) return Fail(err);
    }
  }
  // The console shows what is written at once.
  if (standard_) Fail(FlushBuffer());
}

void Text::WriteLine(std::string_view s) {
  Write(s);
  Write("\r\n");
}

// ---- Directories and standard output ----

void ChDir(std::string_view path) {
  if (Pending()) return;
  const bool has_drive = path.size() >= 2 && path[1] == ':';
  if (!has_drive) return Fail(dos::ChangeDirectory(path));
  const char letter = static_cast<char>(path[0] & ~0x20);  // upper case
  if (letter < 'A' || letter > 'Z') return Fail(dos::kErrInvalidDrive);
  const uint8_t drive = static_cast<uint8_t>(letter - 'A');
  // "X:" alone only makes X current. Otherwise the drive becomes current only when the
  // directory could be changed, so a failed ChDir leaves everything as it was.
  if (path.size() > 2) {
    const uint16_t err = dos::ChangeDirectory(path);
    if (err != 0) return Fail(err);
  }
  Fail(dos::SetCurrentDrive(drive));
}

void MkDir(std::string_view path) {
  if (Pending()) return;
  Fail(dos::MakeDirectory(path));
}

void RmDir(std::string_view path) {
  if (Pending()) return;
  Fail(dos::RemoveDirectory(path));
}

std::string GetDir(uint8_t drive) {
  const uint8_t number = drive == 0 ? static_cast<uint8_t>(dos::CurrentDrive() + 1) : drive;
  std::string result;
  result += static_cast<char>('@' + number);
  result += ":\\";
  std::string path;
  // A drive that is not there reads as its root, as the run-time gives it.
  if (dos::GetCurrentDirectory(number, path) == 0) result += path;
  return result;
}

namespace {
void WriteHandle(dos::Handle handle, std::string_view s) {
  // The last lines of a program go out whatever I/O result is pending.
  while (!s.empty()) {
    const uint16_t chunk = static_cast<uint16_t>(std::min<std::size_t>(s.size(), kMaxDosTransfer));
    uint16_t done = 0;
    if (dos::Write(handle, s.data(), chunk, done) != 0 || done == 0) return;
    s.remove_prefix(done);
  }
}
}  // namespace

void WriteStdout(std::string_view s) {
  WriteHandle(1, s);
}
void WriteStderr(std::string_view s) {
  WriteHandle(2, s);
}

}  // namespace pc::rt
