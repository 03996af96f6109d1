// The bell as the terminal's description gives it: the audible bell, and the visible
// one cut at its pause.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "pc/host/terminal/terminfo_strings.h"

namespace pc::host {
namespace {

TEST(TerminalBell, AudibleAndVisibleFromTheDescription) {
  const struct {
    const char* term;
    const char* bel;
    const char* flash;
    const char* flash_end;
    int pause_ms;
  } cases[] = {
      // xterm's visible bell is reverse video for 100 ms: two halves around the pause.
      {"xterm-256color", "\a", "\033[?5h", "\033[?5l", 100},
      // tmux flashes on its own.
      {"tmux-256color", "\a", "\033g", "", 0},
      {"linux", "\a", "\033[?5h", "\033[?5l", 200},
  };
  const char* saved = std::getenv("TERM");
  const std::string old = saved != nullptr ? saved : "";
  const int fd = open("/dev/null", O_WRONLY);
  for (const auto& c : cases) {
    setenv("TERM", c.term, 1);
    const TerminalFacts facts = QueryTerminal(fd);
    ASSERT_TRUE(facts.described) << c.term;
    EXPECT_EQ(facts.bel, c.bel) << c.term;
    EXPECT_EQ(facts.flash, c.flash) << c.term;
    EXPECT_EQ(facts.flash_end, c.flash_end) << c.term;
    EXPECT_EQ(facts.flash_pause_ms, c.pause_ms) << c.term;
  }
  close(fd);
  if (saved != nullptr) {
    setenv("TERM", old.c_str(), 1);
  } else {
    unsetenv("TERM");
  }
}

}  // namespace
}  // namespace pc::host
