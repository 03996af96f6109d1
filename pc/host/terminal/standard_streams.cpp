#include "pc/host/terminal/standard_streams.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pc/host/terminal/bounded_write.h"
#include "pc/host/terminal/glyph_text.h"

namespace pc::host {
namespace {

// Bytes kept for standard output (fd 1) and error (fd 2) while the screen is up, in the
// order they were written, so that a device's complaint still comes before the last line.
struct Segment {
  int fd = 1;
  size_t start = 0;
  size_t length = 0;
};
struct Pending {
  char bytes[2 * HostConsole::kPendingBytes];
  size_t length = 0;
  Segment segments[256];
  size_t count = 0;
};
Pending g_pending;

void WriteFd(int fd, const char* data, size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    length -= static_cast<size_t>(n);
  }
}

// To a terminal through its non-blocking descriptor with a bounded wait (one that
// stopped reading must not hold the program); to a file or pipe whole.
void WriteOut(int fd, int terminal_fd, const char* data, size_t length) {
  if (::isatty(fd) != 0) {
    WriteWithin(terminal_fd, data, length, Terminal::kLeaveWaitMs);
    return;
  }
  WriteFd(fd, data, length);
}

void Keep(int fd, std::string_view bytes) {
  Pending& p = g_pending;
  const size_t room = sizeof p.bytes - p.length;
  const size_t n = bytes.size() < room ? bytes.size() : room;  // beyond the store: lost
  if (n == 0) return;
  if (p.count == 0 || p.segments[p.count - 1].fd != fd) {
    if (p.count == sizeof p.segments / sizeof p.segments[0]) return;
    p.segments[p.count++] = Segment{fd, p.length, 0};
  }
  std::memcpy(p.bytes + p.length, bytes.data(), n);
  p.length += n;
  p.segments[p.count - 1].length += n;
}

}  // namespace

void HostConsole::Write(int fd, std::string_view bytes) {
  if (terminal_.ScreenUp() && !terminal_.Suspended()) {
    Keep(fd, bytes);
    return;
  }
  if (::isatty(fd)) {
    const std::string text = TerminalText(bytes, terminal_.utf8());
    WriteOut(fd, terminal_.OutputFd(), text.data(), text.size());
  } else {
    WriteFd(fd, bytes.data(), bytes.size());
  }
}

void HostConsole::WriteStdout(std::string_view bytes) {
  Write(1, bytes);
}
void HostConsole::WriteStderr(std::string_view bytes) {
  Write(2, bytes);
}

bool HostConsole::ReadStdinLine(std::string& line) {
  line.clear();
  const bool take_terminal = terminal_.InputIsTerminal() && !terminal_.Suspended();
  if (take_terminal) SuspendForChild();  // the user types the line in the terminal's own way
  bool got_any = false;
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got_any = true;
    if (c == '\n') break;
    if (c != '\r') line.push_back(c);
  }
  if (take_terminal) ResumeAfterChild();
  return got_any;
}

void HostConsole::SuspendForChild() {
  terminal_.Suspend();
  FlushPending();
}

void HostConsole::ResumeAfterChild() {
  terminal_.Resume();
}

void HostConsole::FlushPending() {
  Pending& p = g_pending;
  for (size_t i = 0; i < p.count; ++i) {
    const Segment& seg = p.segments[i];
    const std::string_view bytes(p.bytes + seg.start, seg.length);
    if (::isatty(seg.fd)) {
      const std::string text = TerminalText(bytes, terminal_.utf8());
      WriteOut(seg.fd, terminal_.OutputFd(), text.data(), text.size());
    } else {
      WriteFd(seg.fd, bytes.data(), bytes.size());
    }
  }
  p.length = 0;
  p.count = 0;
}

void HostConsole::EmergencyFlush() {
  // Only plain write() is safe in a signal handler: the kept bytes go out as ASCII,
  // anything else as '?', so that still no escape sequence reaches the terminal.
  Pending& p = g_pending;
  for (size_t i = 0; i < p.count; ++i) {
    const Segment& seg = p.segments[i];
    char chunk[512];
    size_t n = 0;
    for (size_t k = seg.start; k < seg.start + seg.length; ++k) {
      const auto b = static_cast<unsigned char>(p.bytes[k]);
      const bool plain = (b >= 0x20 && b < 0x7F) || b == '\r' || b == '\n' || b == '\t' ||
                         b == '\a';  // the abort line begins with BEL
      chunk[n++] = plain ? static_cast<char>(b) : '?';
      if (n == sizeof chunk) {
        WriteOut(seg.fd, Terminal::EmergencyOutputFd(), chunk, n);
        n = 0;
      }
    }
    WriteOut(seg.fd, Terminal::EmergencyOutputFd(), chunk, n);
  }
  p.length = 0;
  p.count = 0;
}

}  // namespace pc::host
