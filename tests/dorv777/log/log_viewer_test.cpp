// The log viewer run as the program: pages, the 255-page limit, the search, a missing
// log, and logs the user has edited.
#include "dorv777/log/log_viewer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dorv777/station/config_block_data.h"
#include "dorv777/station/contact.h"
#include "dorv777/station/directories.h"
#include "dorv777/station/mouse.h"
#include "dorv777/station/program_flags.h"
#include "dorv777/station/waiting.h"
#include "pc/rt/console.h"
#include "tests/dorv777/core_test_support.h"
#include "tests/dorv777/log/log_test_support.h"
#include "tests/dorv777/program_under_test.h"

namespace {

using harness::key::Char;

// Runs ViewLog inside a simulated machine on logs made up for each case, and reads the result from
// the screen: text in rows 2 to 23, page title and key hints in row 25. Numbered lines let a test
// work out which line belongs at the top of a page of 22. StartViewer passes the call through a
// global and sets viewer_done once ViewLog returns; Press and the mouse steps give the viewer time
// to react before the screen is read. Each line text is 11 characters long, the width the row
// checks cut out.
std::string Line(int n) {
  char text[32];
  std::snprintf(text, sizeof text, " LINE %05d", n);
  return text;
}

// A log of n lines " LINE 00001" ... with CR LF.
std::string Log(int lines, int from = 1) {
  std::string log;
  for (int i = from; i < from + lines; ++i) log += Line(i) + "\r\n";
  return log;
}

bool viewer_done = false;
std::string his_call;

void StartViewer(harness::Pc& pc, std::string call = "") {
  viewer_done = false;
  his_call = std::move(call);
  dorv777_test::StartBody(pc, [] {
    dorv::FindStartAndDataDirs();
    dorv::contact().HisCall = his_call;
    for (uint8_t row = 1; row <= 25; ++row) {
      pc::rt::GotoXY(1, row);
      // Row 25 gets 79 dots and keeps its last cell blank, so the checks for a restored row expect
      // 79 dots and a space.
      pc::rt::Write(std::string(row == 25 ? 79 : 80, '.'));
    }
    dorv::ViewLog();
    viewer_done = true;
    // Keeps the program running after the viewer has closed, so that the restored screen can still
    // be read.
    for (;;) {
      dorv::PumpUntilInput();
      dorv::ReadInputCode(false);
    }
  });
  pc.RunMs(50);
}

// " Page NN of Log " on row 25, centred at column 39.
std::string Title(const harness::Pc& pc) {
  // The cut is 16 characters wide, which fits a title with a two-digit page number exactly.
  return pc.Row(25).substr(30, 16);
}
bool HasHint(const harness::Pc& pc, std::size_t column, std::string_view hint) {
  // Columns are counted from 1 here, while substr counts from 0.
  return pc.Row(25).substr(column - 1, hint.size()) == hint;
}
void Press(harness::Pc& pc, uint16_t key, uint64_t ms = 300) {
  pc.Key(key);
  pc.RunMs(ms);
}

TEST(LogViewerTest, PagesOf22LinesOpeningOnTheLast) {
  struct Case {
    int lines;
    const char* title;
    std::string first_line;  // on the last page
  };
  // The number of pages is the line count over 22, rounded up, but at least one. 44 lines give two
  // full pages and no empty third; 45 lines put a single line on page 3.
  const std::vector<Case> cases = {{0, " Page 01 of Log ", ""},
                                   {22, " Page 01 of Log ", Line(1)},
                                   {44, " Page 02 of Log ", Line(23)},
                                   {45, " Page 03 of Log ", Line(45)}};
  for (const Case& c : cases) {
    harness::Pc pc;
    pc.WriteFile("DORV.LOG", Log(c.lines));
    StartViewer(pc);
    EXPECT_EQ(Title(pc), c.title) << c.lines;
    EXPECT_EQ(pc.Row(2).substr(1, 11), c.first_line.empty() ? std::string(11, ' ') : c.first_line)
        << c.lines;
    EXPECT_FALSE(HasHint(pc, 4, " PgDn ")) << c.lines;
    EXPECT_TRUE(HasHint(pc, 65, " Alt-F ") && HasHint(pc, 73, " End ")) << c.lines;
  }
}

TEST(LogViewerTest, PagingAndPastBothEnds) {
  harness::Pc pc;
  pc.WriteFile("DORV.LOG", Log(45));
  StartViewer(pc);
  EXPECT_SCREEN_DUMP(pc, "dumps/log_viewer_last_page.txt");
  const config::ConfigSettings& cfg = dorv::Cfg();
  // An attribute byte holds the background in its high four bits and the foreground in the low
  // ones. Attr counts columns and rows from 0.
  EXPECT_EQ(pc.Attr(1, 1), cfg.OverallBackground << 4 | cfg.TxTextForeground) << "the log's text";
  EXPECT_EQ(pc.Attr(31, 24), cfg.OverallBackground << 4 | cfg.MessageForeground) << "the title";
  // The receive pump waits while the log is shown: received text stays in the ring.
  const uint16_t tail = dorv::serial_port().RxTail;
  // This writes straight into the ring and moves the head, so an unchanged tail shows that nobody
  // has read the text.
  logtest::Receive("CQ DE K9XYZ\n");
  pc.RunMs(100);
  EXPECT_EQ(dorv::serial_port().RxTail, tail);
  std::size_t tones = pc.tones().size();
  Press(pc, harness::key::kPgDn);
  EXPECT_EQ(coretest::ErrorBeepsSince(pc, tones), 1) << "past the end";
  EXPECT_EQ(Title(pc), " Page 03 of Log ");
  Press(pc, harness::key::kPgUp);
  EXPECT_EQ(Title(pc), " Page 02 of Log ");
  EXPECT_EQ(pc.Row(2).substr(1, 11), Line(23));
  EXPECT_EQ(pc.Row(23).substr(1, 11), Line(44));
  EXPECT_TRUE(HasHint(pc, 4, " PgDn ") && HasHint(pc, 11, " PgUp "));
  Press(pc, harness::key::kCtrlPgUp);
  EXPECT_EQ(Title(pc), " Page 01 of Log ");
  EXPECT_FALSE(HasHint(pc, 11, " PgUp "));
  tones = pc.tones().size();
  Press(pc, harness::key::kPgUp);
  Press(pc, harness::key::kCtrlPgUp);
  EXPECT_EQ(coretest::ErrorBeepsSince(pc, tones), 2) << "past the start";
  Press(pc, harness::key::kCtrlPgDn);
  EXPECT_EQ(Title(pc), " Page 03 of Log ");
  tones = pc.tones().size();
  Press(pc, harness::key::kEnter);
  EXPECT_EQ(coretest::ErrorBeepsSince(pc, tones), 1) << "any other key";
  Press(pc, harness::key::kUp);
  // Still counted from before Enter, so the total of one means that the arrow key made no sound.
  EXPECT_EQ(coretest::ErrorBeepsSince(pc, tones), 1) << "the arrows do nothing";
  EXPECT_TRUE(dorv::LogViewerActive());
  Press(pc, harness::key::kEnd);
  EXPECT_TRUE(viewer_done);
  EXPECT_FALSE(dorv::LogViewerActive());
  EXPECT_EQ(pc.Row(2), std::string(80, '.')) << "the window is put back";
  EXPECT_EQ(pc.Row(25), std::string(79, '.') + " ") << "the bottom line is put back";
}

TEST(LogViewerTest, TheMouseButtonsPageAndLeave) {
  harness::Pc pc;
  pc.WriteFile("DORV.LOG", Log(45));
  StartViewer(pc);
  // The value is a set of button bits: 1 left, 2 right, 3 both.
  pc.MouseButtons(2);
  pc.RunMs(50);
  pc.MouseButtons(0);
  pc.RunMs(300);
  EXPECT_EQ(Title(pc), " Page 02 of Log ") << "the right button pages back";
  pc.MouseButtons(1);
  pc.RunMs(50);
  pc.MouseButtons(0);
  pc.RunMs(300);
  EXPECT_EQ(Title(pc), " Page 03 of Log ") << "the left button pages on";
  pc.MouseButtons(3);
  pc.RunMs(50);
  pc.MouseButtons(0);
  pc.RunMs(300);
  EXPECT_TRUE(viewer_done) << "both buttons leave";
}

TEST(LogViewerTest, MoreThan255PagesShowsThe255th) {
  harness::Pc pc;
  // 5710 lines would fill 260 pages, five more than the viewer can show.
  pc.WriteFile("DORV.LOG", Log(255 * 22 + 100));
  StartViewer(pc);
  // With three digits the title is 17 characters long, so the 16-character cut drops its last
  // blank.
  EXPECT_EQ(Title(pc), " Page 255 of Log");
  EXPECT_EQ(pc.Row(2).substr(1, 11), Line(254 * 22 + 1));
  EXPECT_EQ(pc.Row(23).substr(1, 11), Line(255 * 22));
  const std::size_t tones = pc.tones().size();
  Press(pc, harness::key::kPgDn, 500);
  EXPECT_EQ(coretest::ErrorBeepsSince(pc, tones), 1);
  EXPECT_NE(pc.Row(25).find("<<< LOG FILE TOO BIG >>>"), std::string::npos) << pc.Row(25);
  pc.RunMs(1000);
  EXPECT_EQ(pc.Row(25).find("TOO BIG"), std::string::npos) << "shown for a second";
  EXPECT_EQ(Title(pc), " Page 255 of Log");
}

TEST(LogViewerTest, FindsTheNewestOccurrenceAndHighlightsIt) {
  harness::Pc pc;
  std::string log =
      Log(30) + " 01/01/91 - 1200 to 1201 UTC - RTTY  - Call: K9XYZ        - Op: Abc\r\n" +
      Log(100, 31) + " 01/02/91 - 0800 to 0810 UTC - RTTY  - Call: K9XYZ        - Op: JOE\r\n" +
      Log(80, 131);
  pc.WriteFile("DORV.LOG", log);
  StartViewer(pc, "K9XYZ");
  ASSERT_EQ(Title(pc), " Page 10 of Log ");
  // His call is in the field; the newest line with it is line 132, on page 6.
  pc.Alt('f');
  pc.RunMs(50);
  EXPECT_NE(pc.Row(25).find(" Find: K9XYZ"), std::string::npos) << pc.Row(25);
  Press(pc, harness::key::kEnter, 500);
  EXPECT_EQ(Title(pc), " Page 06 of Log ");
  const int row0 = 132 - 5 * 22;  // 1-based line on the page is 22, screen row 23
  EXPECT_EQ(row0, 22);
  // The call starts at offset 45 of a log line, and the text area begins one column in from the
  // left edge, which gives 46.
  EXPECT_EQ(pc.Row(23).substr(46, 5), "K9XYZ");
  EXPECT_EQ(pc.Attr(46, 22), 0x70) << "highlighted";
  EXPECT_EQ(pc.Attr(50, 22), 0x70);
  // The cells on either side must keep their normal colour: exactly the five characters at 46 to
  // 50 are highlighted.
  EXPECT_NE(pc.Attr(51, 22), 0x70);
  EXPECT_NE(pc.Attr(45, 22), 0x70);

  // The field opens empty now; abc finds the line holding Abc, on page 2.
  pc.Alt('f');
  pc.RunMs(50);
  EXPECT_NE(pc.Row(25).find(" Find:              "), std::string::npos) << pc.Row(25);
  // Typed in lower case, so the match has to ignore case.
  pc.Type("abc");
  Press(pc, harness::key::kEnter, 500);
  EXPECT_EQ(Title(pc), " Page 02 of Log ");
  // The name starts at offset 64 of the log line, one column further right on the screen.
  EXPECT_EQ(pc.Row(10).substr(65, 3), "Abc");  // line 31 is line 9 of page 2
  EXPECT_EQ(pc.Attr(65, 9), 0x70);

  // A text that is not there: the page stays.
  pc.Alt('f');
  pc.RunMs(50);
  pc.Type("W1AW");
  const std::size_t tones = pc.tones().size();
  Press(pc, harness::key::kEnter, 300);
  EXPECT_NE(pc.Row(25).find("Can't find W1AW"), std::string::npos) << pc.Row(25);
  EXPECT_EQ(coretest::ErrorBeepsSince(pc, tones), 1);
  // Long enough for the message to go away, after which the page from the last successful search
  // must be back.
  pc.RunMs(2500);
  EXPECT_EQ(Title(pc), " Page 02 of Log ");
  EXPECT_EQ(pc.Row(10).substr(65, 3), "Abc");
}

TEST(LogViewerTest, NoLogFile) {
  harness::Pc pc;
  StartViewer(pc);
  pc.RunMs(300);
  EXPECT_EQ(pc.Row(11).substr(22, 35), "ERROR: Unable to open file DORV.LOG");
  EXPECT_NE(pc.Row(25).find("Press Any Key to Exit"), std::string::npos);
  Press(pc, Char('x'), 50);
  EXPECT_TRUE(viewer_done);
  // The dots show that the error display has been removed and the rows under it restored.
  EXPECT_EQ(pc.Row(11), std::string(80, '.'));
  EXPECT_EQ(pc.Row(25), std::string(79, '.') + " ");
}

TEST(LogViewerTest, LongLinesBinaryBytesAndAFileThatShrinks) {
  harness::Pc pc;
  std::string binary;
  // Only the line feed is replaced, since it would split the line. The carriage return and 0x1A,
  // the DOS end-of-file mark, stay in, and neither may end the line or the file.
  for (int b = 0; b < 256; ++b) binary += static_cast<char>(b == '\n' ? 'n' : b);
  const std::string long_line(300, 'L');
  pc.WriteFile("DORV.LOG", " FIRST\r\n" + long_line + "\r\n" + binary + "\n" + Log(60));
  StartViewer(pc);
  // One short, one long and one binary line plus 60 numbered ones make 63, so three pages.
  EXPECT_EQ(Title(pc), " Page 03 of Log ");
  Press(pc, harness::key::kCtrlPgUp);
  EXPECT_EQ(pc.Row(2).substr(2, 5), "FIRST");
  // The outer dots are background: the text area is 78 columns wide and leaves columns 1 and 80
  // alone.
  EXPECT_EQ(pc.Row(3), "." + std::string(78, 'L') + ".") << "a long line is cut at the edge";
  EXPECT_EQ(pc.Row(5).substr(1, 11), Line(1)) << "the binary line takes one row";
  EXPECT_EQ(pc.Row(1), std::string(80, '.'));

  // 20 bytes keep the first line, which takes 8, and the start of the long one.
  std::filesystem::resize_file(pc.drive_c() + "/DORV.LOG", 20);
  Press(pc, harness::key::kCtrlPgDn);
  // The page count stays as it was when the viewer opened, so page 3 can still be reached and
  // comes up blank.
  EXPECT_EQ(Title(pc), " Page 03 of Log ");
  EXPECT_EQ(pc.Row(2), "." + std::string(78, ' ') + ".") << "the page is gone from the file";
  Press(pc, harness::key::kCtrlPgUp);
  EXPECT_EQ(pc.Row(2).substr(2, 5), "FIRST");
  Press(pc, harness::key::kEsc);
  EXPECT_TRUE(viewer_done);
}

TEST(LogViewerTest, TenMegabytesWithoutALineEnd) {
  harness::Pc pc;
  std::string log(10 * 1024 * 1024, 'X');
  // The call takes the place of the last five characters, far beyond the 78 columns shown, so only
  // a search through the whole line can find it.
  log.replace(log.size() - 5, 5, "K9XYZ");
  pc.WriteFile("DORV.LOG", log);
  StartViewer(pc, "K9XYZ");
  EXPECT_EQ(Title(pc), " Page 01 of Log ") << "one line, one page";
  EXPECT_EQ(pc.Row(2), "." + std::string(78, 'X') + ".");
  EXPECT_EQ(pc.Row(3), "." + std::string(78, ' ') + ".") << "cut, never wrapped";
  pc.Alt('f');
  pc.RunMs(50);
  const std::size_t tones = pc.tones().size();
  Press(pc, harness::key::kEnter, 500);
  EXPECT_EQ(pc.Row(25).find("Can't find"), std::string::npos) << pc.Row(25);
  EXPECT_EQ(coretest::ErrorBeepsSince(pc, tones), 0) << "found at the end of the one page";
  EXPECT_EQ(Title(pc), " Page 01 of Log ");
  Press(pc, harness::key::kEnd);
  EXPECT_TRUE(viewer_done);
}

}  // namespace
