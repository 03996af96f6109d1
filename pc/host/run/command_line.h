// What a program of the package answers on its command line before anything else: the
// programs themselves take no arguments, so the host's conventions are all there is.
// --help prints the program's help text and --version its version line on standard
// output (exit 0); anything else is refused with a line on standard error (exit 2);
// with no arguments, a program that draws on the screen refuses to start when standard
// input or output is not a terminal (exit 1), since it could only hang or scribble.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace pc::host {

struct CommandLineTexts {
  const char* help = nullptr;     // the whole text, ending in a line end
  const char* version = nullptr;  // one line, without its line end
  bool needs_terminal = false;
};

// The exit code when the program must not run, having said why; nullopt to run it.
std::optional<int> AnswerCommandLine(const std::string& program,
                                     const std::vector<std::string>& args,
                                     const CommandLineTexts& texts, bool stdin_tty, bool stdout_tty,
                                     FILE* out, FILE* err);

}  // namespace pc::host
