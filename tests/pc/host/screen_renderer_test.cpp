/*
 * Checks how PC screen attributes and cursor shapes become terminal styles, and which bytes the
 * renderer really sends to a terminal. The first tests call StyleOf and CursorVisibility as plain
 * functions. The others run ncurses on a pty: a frame is rendered into the slave side, a reader
 * thread drains the master into received_, and the test judges the text that arrived for that
 * frame. Rendering stays on the test's own thread, so the threads share only the received text,
 * under mutex_.
 */
#include "pc/host/screen_renderer.h"

#include <fcntl.h>
#include <ncurses.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace pc::host {
namespace {

TEST(CellStyle, ColoursOnEachKindOfTerminal) {
  // Yellow (14) on blue (1), blinking.
  const uint8_t attr = 0x80 | 0x10 | 0x0E;
  // The PC and curses number colours differently: PC blue 1 is curses 4, and yellow 14 is curses 3
  // plus 8 for bright, so 11.
  EXPECT_EQ(StyleOf(attr, ColourMode::k16, false), (CellStyle{11, 4, false, true}));
  // Here the colours come from the 6x6x6 cube that starts at 16: 227 = 16 + 5*36 + 5*6 + 1, and 19
  // = 16 + 3.
  EXPECT_EQ(StyleOf(attr, ColourMode::k256, false), (CellStyle{227, 19, false, true}));
  // Eight colours: the bright foreground is bold brown.
  EXPECT_EQ(StyleOf(attr, ColourMode::k8, false), (CellStyle{3, 4, true, true}));
  // Brown is not dark yellow on the 256-colour palette.
  EXPECT_EQ(StyleOf(0x06, ColourMode::k256, false).fg, 130);
}

TEST(CellStyle, MdaAttributeMeanings) {
  // The style values are, in order, foreground, background, bold, blink, underline, reverse and
  // invisible; -1 stands for the terminal's default colour. An invisible cell drops its other
  // bits: 0x88 has intensity and blink set, yet neither is expected.
  struct {
    uint8_t attr;
    CellStyle style;
  } cases[] = {
      {0x07, {}},                                     // normal
      {0x0F, {-1, -1, true}},                          // intense
      {0x01, {-1, -1, false, false, true}},            // underline
      {0x09, {-1, -1, true, false, true}},             // intense underline
      {0x70, {-1, -1, false, false, false, true}},     // reverse
      {0xF0, {-1, -1, false, true, false, true}},      // reverse, blinking
      {0x00, {-1, -1, false, false, false, false, true}},  // invisible
      {0x88, {-1, -1, false, false, false, false, true}},
      {0x87, {-1, -1, false, true}},                   // blinking
  };
  for (const auto& c : cases) EXPECT_EQ(StyleOf(c.attr, ColourMode::k256, true), c.style) << int(c.attr);
}

TEST(CellStyle, ColourAttributesOnATerminalWithoutColours) {
  EXPECT_EQ(StyleOf(0x07, ColourMode::kNone, false), CellStyle{});
  // Without colours only the contrast survives: dark on light turns to reverse, a bright
  // foreground to bold, and equal foreground and background (0x11) to invisible.
  EXPECT_TRUE(StyleOf(0x70, ColourMode::kNone, false).reverse);   // black on grey
  EXPECT_TRUE(StyleOf(0x1F, ColourMode::kNone, false).bold);      // white on blue
  EXPECT_FALSE(StyleOf(0x1F, ColourMode::kNone, false).reverse);
  EXPECT_TRUE(StyleOf(0x11, ColourMode::kNone, false).invisible);
}

TEST(CursorVisibility, ShapesOfThePc) {
  EXPECT_EQ(CursorVisibility(0x0607, true, false), 1);   // normal
  EXPECT_EQ(CursorVisibility(0x0007, true, false), 2);   // block
  EXPECT_EQ(CursorVisibility(0x0407, true, false), 2);   // half block
  EXPECT_EQ(CursorVisibility(0x2000, false, false), 0);  // hidden
  EXPECT_EQ(CursorVisibility(0x0C0D, true, true), 1);
  EXPECT_EQ(CursorVisibility(0x080D, true, true), 2);
  EXPECT_EQ(CursorVisibility(0x000D, true, true), 2);
}

// The renderer on a real terminal description, writing to a pty whose far end the test
// reads.
class RendererOnPty : public testing::Test {
 protected:
  void SetUp() override {
    // Must come before newterm, since ncurses takes its output encoding from the locale and the
    // tests look for UTF-8 glyphs.
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    struct winsize size {};
    size.ws_row = 25;
    size.ws_col = 80;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    // Reading starts before curses writes anything, so a full pty buffer cannot block the output.
    reader_ = std::thread([this] { ReadFarEnd(); });
    // The streams get duplicates because fclose closes their descriptor, while slave_ itself is
    // still needed for the markers.
    out_ = fdopen(dup(slave_), "w");
    in_ = fdopen(dup(slave_), "r");
    screen_ = newterm("xterm-256color", out_, in_);
    ASSERT_NE(screen_, nullptr);
    set_term(screen_);
    renderer_.Begin(true);
  }
  void TearDown() override {
    if (screen_ != nullptr) {
      endwin();
      delscreen(screen_);
    }
    if (out_ != nullptr) fclose(out_);
    if (in_ != nullptr) fclose(in_);
    // With the streams closed above, this drops the last slave descriptor; read on the master then
    // fails and the reader ends. Joining earlier would wait forever.
    close(slave_);
    reader_.join();
    close(master_);
  }

  void ReadFarEnd() {
    char buf[4096];
    for (;;) {
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) return;
      std::lock_guard<std::mutex> lock(mutex_);
      received_.append(buf, static_cast<size_t>(n));
    }
  }

  // Renders and returns what reached the terminal for it.
  std::string RenderAndCollect(const ScreenFrame& frame) {
    size_t start = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      start = received_.size();
    }
    renderer_.Render(frame);
    // The marker follows the frame through the same pty, so once it is found, all of the frame's
    // bytes have arrived before it. It has no newline that the tty could rewrite.
    const std::string marker = "\x01<end of frame>\x01";
    EXPECT_EQ(write(slave_, marker.data(), marker.size()), static_cast<ssize_t>(marker.size()));
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        const size_t at = received_.find(marker, start);
        if (at != std::string::npos) return received_.substr(start, at - start);
      }
      std::this_thread::yield();
    }
  }

  static void PutText(ScreenFrame& f, int row, int column, const std::string& text,
                      uint8_t attr) {
    // Each cell holds the attribute above the character: 0x1F with 0xC9 gives 0x1FC9. The cast
    // keeps codes above 0x7F from spreading their sign into the attribute. Text past column 79
    // runs on into the next row.
    for (size_t i = 0; i < text.size(); ++i) {
      f.cells[static_cast<size_t>(row * kScreenColumns + column) + i] =
          static_cast<uint16_t>(attr << 8 | static_cast<uint8_t>(text[i]));
    }
  }

  // A screen with a framed receive window on rows 1-14 and a status row below.
  static ScreenFrame MainScreen(int first_line) {
    ScreenFrame f;
    for (uint16_t& c : f.cells) c = 0x1720;
    PutText(f, 0, 0, "\xc9" + std::string(78, '\xcd') + "\xbb", 0x1F);
    // The line numbers follow first_line, so MainScreen(n + 1) shows the window of MainScreen(n)
    // moved up one row, with one new line at the bottom.
    for (int row = 1; row <= 14; ++row) {
      char text[80];
      std::snprintf(text, sizeof text, "RYRYRY CQ CQ CQ DE DL1ABC DL1ABC line %4d  ",
                    first_line + row);
      PutText(f, row, 0, "\xba", 0x1F);
      PutText(f, row, 1, text, 0x1E);
      PutText(f, row, 79, "\xba", 0x1F);
    }
    PutText(f, 15, 0, "\xc8" + std::string(78, '\xcd') + "\xbc", 0x1F);
    PutText(f, 16, 0, " Mode: BAUDOT   Rx   Log: Off  ", 0x70);
    f.cursor_row = 20;
    f.cursor_column = 5;
    return f;
  }

  int master_ = -1, slave_ = -1;
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  SCREEN* screen_ = nullptr;
  ScreenRenderer renderer_;
  std::thread reader_;
  std::mutex mutex_;
  std::string received_;
};

TEST_F(RendererOnPty, DrawsCp437GlyphsNeverTheRawBytes) {
  ScreenFrame f = MainScreen(0);
  PutText(f, 18, 0, "\x1b\x07\x0d\x10\xe9", 0x07);
  const std::string out = RenderAndCollect(f);
  EXPECT_NE(out.find("╔═══"), std::string::npos);
  EXPECT_NE(out.find("║"), std::string::npos);
  EXPECT_NE(out.find("←•♪►Θ"), std::string::npos);
  // A raw 7 would ring the bell. Raw 0x1b cannot be ruled out the same way, as curses' own
  // sequences use it.
  EXPECT_EQ(out.find('\x07'), std::string::npos);
}

TEST_F(RendererOnPty, UnchangedFrameWritesAlmostNothing) {
  const ScreenFrame f = MainScreen(0);
  RenderAndCollect(f);
  EXPECT_LT(RenderAndCollect(f).size(), 16u);
}

TEST_F(RendererOnPty, ScrollingWindowIsNotRedrawnCellByCell) {
  // Puts the first screen up, so each step below is measured against the one before it.
  const std::string full = RenderAndCollect(MainScreen(0));
  size_t total = 0;
  for (int step = 1; step <= 10; ++step) total += RenderAndCollect(MainScreen(step)).size();
  // One new line with its colours (about 170 bytes) per step, plus the scrolling
  // itself; the window redrawn would cost some 1400 bytes a step.
  EXPECT_LT(total / 10, 300u) << "full screen took " << full.size();
}

TEST_F(RendererOnPty, SmallTerminalShowsNoticeUntilLargeEnough) {
  RenderAndCollect(MainScreen(0));
  // Changes only the size curses works with; the pty keeps its 25 rows.
  resizeterm(20, 60);
  const std::string small = RenderAndCollect(MainScreen(1));
  EXPECT_NE(small.find("needs a terminal of 80 x 25"), std::string::npos);
  EXPECT_EQ(small.find("DL1ABC"), std::string::npos);
  resizeterm(25, 80);
  // The frame is the same as the last one, so this passes only if the notice made the renderer
  // draw everything again.
  const std::string again = RenderAndCollect(MainScreen(1));
  EXPECT_NE(again.find("DL1ABC"), std::string::npos);
  EXPECT_NE(again.find("╔"), std::string::npos);
}

}  // namespace
}  // namespace pc::host
