// Standard output, standard error and standard input of the virtual PC on the host's.
//
// While the full screen is up, what the program writes to standard output and error is
// kept and written once the terminal has been given back (at the end, or when a child
// program gets the terminal); otherwise it goes out at once. Written to a terminal it
// is shown the way DOS shows it (TerminalText); to a file or pipe it goes byte for byte.
// The kept bytes live in fixed storage, so a fatal signal's handler can still write them.
#pragma once

#include <string>
#include <string_view>

#include "pc/board/config.h"
#include "pc/host/terminal/user_terminal.h"

namespace pc::host {

class HostConsole : public ConsoleHost {
 public:
  static constexpr size_t kPendingBytes = 64 * 1024;

  explicit HostConsole(Terminal& terminal) : terminal_(terminal) {}
  void WriteStdout(std::string_view bytes) override;
  void WriteStderr(std::string_view bytes) override;
  bool ReadStdinLine(std::string& line) override;
  void SuspendForChild() override;
  void ResumeAfterChild() override;

  // Writes what was kept, now that the terminal is the user's again.
  void FlushPending();
  // The same from a fatal signal's handler. Async-signal-safe.
  static void EmergencyFlush();

 private:
  void Write(int fd, std::string_view bytes);
  Terminal& terminal_;
};

}  // namespace pc::host
