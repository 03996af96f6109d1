/*
 * Looks at the first argument alone, then at the terminal: an answered or refused argument returns
 * before the terminal check, so --help works in a pipe too.
 */
#include "pc/host/run/command_line.h"

namespace pc::host {

std::optional<int> AnswerCommandLine(const std::string& program,
                                     const std::vector<std::string>& args,
                                     const CommandLineTexts& texts, bool stdin_tty, bool stdout_tty,
                                     FILE* out, FILE* err) {
  if (!args.empty()) {
    const std::string& arg = args[0];
    // Without a help text, --help is refused like an unknown argument.
    if (arg == "--help" && texts.help != nullptr) {
      std::fputs(texts.help, out);
      std::fflush(out);
      return 0;
    }
    if (arg == "--version" && texts.version != nullptr) {
      std::fprintf(out, "%s\n", texts.version);
      std::fflush(out);
      return 0;
    }
    std::fprintf(err, "%s: takes no argument \"%s\" (--help says how it is started)\n",
                 program.c_str(), arg.c_str());
    return 2;
  }
  if (texts.needs_terminal && (!stdin_tty || !stdout_tty)) {
    // When neither is a terminal, the message names input.
    std::fprintf(err, "%s: standard %s is not a terminal; start it in a terminal window\n",
                 program.c_str(), stdin_tty ? "output" : "input");
    return 1;
  }
  return std::nullopt;
}

}  // namespace pc::host
