// File variables of the run-time, with automatic I/O checking off: every operation sets
// the I/O result, IOResult returns it and clears it, and while a result is pending every
// further file operation does nothing (as the run-time does after an unchecked error).
// Run-time I/O error numbers: 100 disk read error, 101 disk write error (disk full),
// 102 file not assigned, 103 file not open, 104 not open for input, 105 not open for
// output, 106 invalid numeric format; DOS error numbers otherwise.
//
// File: untyped or typed, with a record size (Reset/Rewrite), opened with FileMode
// (0 read-only, 1 write-only, 2 read/write; 2 at start; Rewrite always opens read/write);
// a record size of 0 is taken as 1. Text: line-oriented, CR LF written, CR LF, LF or a
// lone CR read as a line end, Ctrl-Z read as the end of the file (Append writes over a
// Ctrl-Z that ends the file). An empty name is standard input (Reset) or standard output
// (Rewrite, Append).
//
// Name operations (Reset, Rewrite, Append, Erase, Rename) on a variable never assigned
// give 102; every other operation on a file that is not open gives 103.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/dos/dos.h"

namespace pc::rt {

uint16_t IOResult();
uint16_t PeekIOResult();  // for the run-time itself and tests; does not clear
void SetIOResult(uint16_t code);
uint8_t& FileMode();

class File {
 public:
  void Assign(std::string_view name);
  void Reset(uint16_t record_size = 128);
  void Rewrite(uint16_t record_size = 128);
  // count records; done (when given) receives the records moved. Without done, a short
  // transfer is an error (100 on reading, 101 on writing).
  void BlockRead(void* buffer, uint16_t count, uint16_t* done = nullptr);
  void BlockWrite(const void* buffer, uint16_t count, uint16_t* done = nullptr);
  // Typed file: one record.
  void Read(void* record) { BlockRead(record, 1); }
  void Write(const void* record) { BlockWrite(record, 1); }
  void Seek(uint32_t record);
  uint32_t FileSize();
  uint32_t FilePos();
  bool Eof();
  void Truncate();
  void Close();
  void Erase();
  void Rename(std::string_view new_name);
  // Packed DOS date (high word) and time (low word); the DOS error also goes to DosError.
  void GetFTime(uint32_t& stamp);
  void SetFTime(uint32_t stamp);
  bool is_open() const { return open_; }
  const std::string& name() const { return name_; }

 private:
  void OpenAs(uint16_t record_size, bool create);
  std::string name_;
  bool assigned_ = false;
  bool open_ = false;
  dos::Handle handle_ = 0;
  uint16_t record_size_ = 128;
};

class Text {
 public:
  void Assign(std::string_view name);
  void Reset();
  void Rewrite();
  void Append();
  void Close();
  // One character; at the end of the file gives Ctrl-Z (26) and Eof() is true.
  char ReadChar();
  // The rest of the line, without its line end, which is consumed.
  std::string ReadLine();
  bool Eof();
  bool Eoln();
  void Write(std::string_view s);
  void WriteLine(std::string_view s = {});
  bool is_open() const { return open_; }

 private:
  bool Ready(bool for_output);
  bool BeginOpen(bool output);
  bool FillBuffer();
  char Peek();
  uint16_t FlushBuffer();
  uint16_t Release();
  std::string name_;
  bool assigned_ = false;
  bool open_ = false;
  bool output_ = false;
  bool standard_ = false;  // an empty name: standard input or output, never closed
  dos::Handle handle_ = 0;
  char buffer_[128] = {};
  uint16_t buffer_pos_ = 0;
  uint16_t buffer_end_ = 0;
  bool at_eof_ = false;
};

// Directories: set the I/O result like file operations.
void ChDir(std::string_view path);
void MkDir(std::string_view path);
void RmDir(std::string_view path);
// Current directory of a drive (0 current, 1 A, ...) with its drive and backslash, as
// "C:\DORV" or "C:\".
std::string GetDir(uint8_t drive);

// Standard output and error (DOS handles 1 and 2): the program's last lines.
void WriteStdout(std::string_view s);
void WriteStderr(std::string_view s);

}  // namespace pc::rt
