#include "pc/host/terminal/escape_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "pc/host/terminal/terminfo_strings.h"
#include "tests/pc/host/terminal/vt_screen.h"

namespace pc::host {
namespace {

TermCaps Caps(const char* term) {
  TermCaps caps;
  const int fd = open("/dev/null", O_WRONLY);
  EXPECT_TRUE(LoadTermCaps(term, fd, caps)) << term;
  close(fd);
  return caps;
}

// A writer on xterm-256color with the screen cleared (cursor at home, plain rendition,
// the whole screen as region) and the output so far thrown away.
TermWriter Cleared(const char* term = "xterm-256color", bool onlcr = false) {
  TermWriter w;
  w.Begin(Caps(term), {true, onlcr}, 25, 80);
  w.ClearScreen();
  w.out().clear();
  return w;
}

const CellStyle kPlain{};

TEST(TermWriter, TakesTheShortestWayToACell) {
  struct {
    int from_row, from_column;
    int to_row, to_column;
    const char* bytes;
  } cases[] = {
      {3, 10, 3, 11, "\033[C"},        // one to the right
      {3, 10, 3, 8, "\b\b"},           // two to the left
      {3, 10, 3, 0, "\r"},             // the start of the row
      {3, 10, 3, 2, "\033[3G"},        // near its start
      {3, 10, 3, 60, "\033[61G"},      // far to the right
      {3, 10, 4, 0, "\r\n"},           // the next row's start
      {3, 10, 9, 10, "\033[6B"},       // straight down
      {3, 10, 1, 10, "\033[2A"},       // straight up
      {3, 10, 20, 70, "\033[21;71H"},  // somewhere else
      {3, 10, 3, 10, ""},              // there already
  };
  for (const auto& c : cases) {
    TermWriter w = Cleared();
    w.MoveTo(c.from_row, c.from_column);
    w.out().clear();
    w.MoveTo(c.to_row, c.to_column);
    EXPECT_EQ(w.out(), c.bytes) << c.from_row << "," << c.from_column << " to " << c.to_row << ","
                                << c.to_column;
  }
}

TEST(TermWriter, NeverMovesRelativelyThroughTheRegionsMargins) {
  TermWriter w = Cleared();
  w.SetRegion(1, 14);
  w.MoveTo(14, 5);
  w.out().clear();
  // Below the region: a line feed at row 14 would scroll, a cursor-down stops there;
  // a line position does not.
  w.MoveTo(15, 5);
  EXPECT_EQ(w.out(), "\033[16d");
  w.out().clear();
  // Up out of it likewise.
  w.MoveTo(1, 5);
  w.out().clear();
  w.MoveTo(0, 5);
  EXPECT_EQ(w.out(), "\033[1d");
}

TEST(TermWriter, AfterTheLastColumnOnlyAbsoluteMovesOrCarriageReturn) {
  TermWriter w = Cleared();
  w.MoveTo(5, 79);
  w.Glyph('x');
  ASSERT_TRUE(w.pending_wrap());
  w.out().clear();
  w.MoveTo(5, 78);  // not a backspace: terminals differ on it here
  EXPECT_EQ(w.out(), "\033[79G");
  w.MoveTo(5, 79);
  w.Glyph('x');
  w.out().clear();
  w.MoveTo(5, 0);
  EXPECT_EQ(w.out(), "\r");
}

TEST(TermWriter, RenditionChangesAreMergedAndMinimal) {
  TermWriter w = Cleared();
  const CellStyle yellow_on_blue{227, 19, true};
  w.Style(yellow_on_blue, yellow_on_blue);
  // One SGR sequence for bold and both colours.
  EXPECT_EQ(w.out(), "\033[1;38;5;227;48;5;19m");
  w.out().clear();
  // Only what changes: the foreground.
  w.Style(CellStyle{231, 19, true}, CellStyle{231, 19, true});
  EXPECT_EQ(w.out(), "\033[38;5;231m");
  w.out().clear();
  // A blank needs only its background: nothing here ...
  const CellStyle grey_on_blue{248, 19};
  w.Style(grey_on_blue, BlankLook(grey_on_blue));
  EXPECT_EQ(w.out(), "");
  // ... and a new background there.
  const CellStyle grey_on_black{248, 16};
  w.Style(grey_on_black, BlankLook(grey_on_black));
  EXPECT_EQ(w.out(), "\033[48;5;16m");
  w.out().clear();
  // Bold off takes a reset.
  w.Style(kPlain, kPlain);
  EXPECT_EQ(w.out(), "\033[0m\033(B");
}

// Text kept in its reversed form (grey on black as black on grey, reversed): a blank
// written in it shows black, so a blank on black needs no change of rendition, but
// what erasing fills with is the background as it is (grey) and needs one; a blank
// on another colour, or text in bold, reversed, is no such case.
TEST(TermWriter, ABlankWrittenInAReversedPairShowsItsForeground) {
  const CellStyle reversed_text{0, 7, false, false, false, true};
  const CellStyle on_black = BlankLook(CellStyle{7, 0});
  struct {
    CellStyle in_force;
    CellStyle look;
    bool fill;
    bool change;
  } cases[] = {
      {reversed_text, on_black, false, false},
      {reversed_text, on_black, true, true},
      {reversed_text, BlankLook(CellStyle{7, 4}), false, true},
      {CellStyle{0, 7, true, false, false, true}, on_black, false, true},
      {CellStyle{0, 7, false, false, true, true}, on_black, false, true},
  };
  for (const auto& c : cases) {
    TermWriter w = Cleared("screen");
    w.Style(c.in_force, c.in_force);
    w.out().clear();
    if (c.fill) {
      w.FillStyle(CellStyle{-1, c.look.bg}, c.look);
    } else {
      w.Style(CellStyle{7, c.look.bg}, c.look);
    }
    EXPECT_EQ(!w.out().empty(), c.change) << testing::PrintToString(w.out());
  }
}

TEST(TermWriter, ARestoreOfTheSavedCursorSparesMoveAndColours) {
  TermWriter w = Cleared();
  const CellStyle text{248, 16}, status{16, 127};
  w.Place(14, 40, text, text);
  w.Glyph('A');
  w.Save();
  w.Place(15, 76, status, status);
  w.Glyph('7');
  w.out().clear();
  w.Place(14, 41, text, text);
  EXPECT_EQ(w.out(), "\0338");
}

// On a terminal taller than the PC's screen (here with the notice for one too narrow)
// the cursor can be further from its goal than the move tables reach: the move is still
// exact. Found by the renderer's fuzz target.
TEST(TermWriter, MovesFartherThanTheScreenOnATallTerminal) {
  TermWriter w;
  w.Begin(Caps("xterm-256color"), {true, false}, 60, 70);
  w.ClearScreen();
  test::VtScreen vt(60, 70, true);
  for (const auto& [from, to] : {std::pair{50, 0}, std::pair{0, 40}, std::pair{59, 2}}) {
    w.MoveTo(from, 3);
    w.MoveTo(to, 3);
    vt.Feed(w.out());
    w.out().clear();
    EXPECT_EQ(vt.cursor_row(), to) << "from row " << from;
    EXPECT_EQ(vt.cursor_column(), 3);
  }
}

TEST(TermWriter, ScrollsABandWithALineFeedAtItsBottom) {
  TermWriter w = Cleared();
  w.Scroll(1, 14, 1, false);
  EXPECT_EQ(w.out(), "\033[2;15r\033[15;1H\n");
  w.out().clear();
  // The region stays: the next scroll is the line feed alone.
  w.Scroll(1, 14, 1, false);
  EXPECT_EQ(w.out(), "\n");
  w.out().clear();
  w.Scroll(1, 14, 2, true);
  EXPECT_EQ(w.out(), "\033[2d\033M\033M");
}

TEST(TermWriter, KnowsWhetherTheTtyAddsACarriageReturnToTheLineFeed) {
  for (const bool onlcr : {false, true}) {
    TermWriter w = Cleared("xterm-256color", onlcr);
    w.SetRegion(1, 14);
    w.MoveTo(14, 30);
    w.Scroll(1, 14, 1, false);
    w.out().clear();
    w.MoveTo(14, 0);
    EXPECT_EQ(w.out(), onlcr ? "" : "\r") << "onlcr " << onlcr;
  }
}

TEST(TermWriter, LeavingPutsEverythingBack) {
  TermWriter w = Cleared();
  EXPECT_EQ(w.LeaveBytes(),
            "\033[1;25r"               // the whole screen as region
            "\033(B\033[m"             // rendition
            "\033[25;1H"               // cursor on the last row
            "\033[?12l\033[?25h"       // cursor shown
            "\033[?1049l\033[23;0;0t"  // main screen
            "\033(B\033[m"             // rendition again, in case the switch restored one
            "\033[?7h"                 // automatic margins on, whatever a child left
            "\033[?1034l"              // meta mode off (rmm), then Alt keys as they were
            "\033[?1036l\033[?1034;1036r"
            "\033[?2004l");  // no paste marks
}

// The screen asks for marked pastes while it is up and ends them when it goes; the
// margins are put as the writer counts on them coming in (a child program may have
// turned them off) and as the description has them going out.
TEST(TermWriter, PasteMarksAndMarginsAroundTheScreen) {
  struct Case {
    const char* term;
    const char* paste_on;
    const char* paste_off;
    bool margins_on;  // smam written on entering and on leaving
  };
  const Case cases[] = {
      {"xterm-256color", "\033[?2004h", "\033[?2004l", true},  // BE and BD, smam
      {"tmux-256color", "\033[?2004h", "\033[?2004l", false},  // BE and BD, no smam
      {"vt100", "\033[?2004h", "\033[?2004l", true},           // no BE: the default
      {"screen", "\033[?2004h", "\033[?2004l", false},
  };
  for (const Case& c : cases) {
    TermWriter w;
    w.Begin(Caps(c.term), {true, false}, 25, 80);
    w.Enter();
    const std::string enter = w.out();
    const std::string leave = w.LeaveBytes();
    EXPECT_NE(enter.find(c.paste_on), std::string::npos) << c.term;
    EXPECT_EQ(enter.find(c.paste_off), std::string::npos) << c.term;
    EXPECT_NE(leave.find(c.paste_off), std::string::npos) << c.term;
    EXPECT_EQ(leave.find(c.paste_on), std::string::npos) << c.term;
    EXPECT_EQ(enter.find("\033[?7h") != std::string::npos, c.margins_on) << c.term;
    EXPECT_EQ(leave.find("\033[?7h") != std::string::npos, c.margins_on) << c.term;
  }
}

TEST(TermWriter, PaddingNeverReachesTheTerminal) {
  // vt100's descriptions ask for delays ($<5>) that only tputs understands.
  TermWriter w;
  w.Begin(Caps("vt100"), {false, true}, 25, 80);
  w.ClearScreen();
  w.MoveTo(10, 10);
  w.Style(CellStyle{-1, -1, false, false, false, true},
          CellStyle{-1, -1, false, false, false, true});
  w.Scroll(0, 24, 1, true);
  EXPECT_EQ(w.out().find("$<"), std::string::npos) << w.out();
}

}  // namespace
}  // namespace pc::host
