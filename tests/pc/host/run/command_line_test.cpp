/*
 * Runs AnswerCommandLine over a table of arguments and terminal states and compares its return
 * value and what it wrote to two temporary files. An empty result means the program should go on
 * and run; a number is the exit code to end with. Help and version are answered even when the
 * streams are not terminals.
 */
#include "pc/host/run/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace pc::host {
namespace {

// Flushes and rewinds first, because the stream was just written and its position is at the end.
std::string Read(FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string text;
  for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) text.push_back(static_cast<char>(c));
  return text;
}

TEST(CommandLine, AnswersBeforeTheProgramRuns) {
  // The version text has no newline of its own, yet the expected output ends in one; the usage
  // text brings its own.
  const CommandLineTexts texts{"usage: DORV777\n", "DORV777 (DORV-777) 8.07", true};
  struct {
    std::vector<std::string> args;
    bool stdin_tty, stdout_tty;
    std::optional<int> code;
    std::string out, err;
  } cases[] = {
      {{}, true, true, std::nullopt, "", ""},
      {{"--help"}, false, false, 0, "usage: DORV777\n", ""},
      {{"--version"}, true, false, 0, "DORV777 (DORV-777) 8.07\n", ""},
      {{"-x"},
       true,
       true,
       2,
       "",
       "DORV777: takes no argument \"-x\" (--help says how it is started)\n"},
      {{},
       false,
       true,
       1,
       "",
       "DORV777: standard input is not a terminal; start it in a terminal window\n"},
      {{},
       true,
       false,
       1,
       "",
       "DORV777: standard output is not a terminal; start it in a terminal window\n"},
  };
  for (const auto& c : cases) {
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    ASSERT_NE(out, nullptr);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(AnswerCommandLine("DORV777", c.args, texts, c.stdin_tty, c.stdout_tty, out, err),
              c.code);
    EXPECT_EQ(Read(out), c.out);
    EXPECT_EQ(Read(err), c.err);
    std::fclose(out);
    std::fclose(err);
  }
}

TEST(CommandLine, AProgramWithoutAScreenRunsAnywhere) {
  // With the last field false, two streams that are not terminals no longer stop the start.
  EXPECT_EQ(AnswerCommandLine("COMPROBE", {}, {"help\n", "v", false}, false, false, stdout, stderr),
            std::nullopt);
}

}  // namespace
}  // namespace pc::host
