#include "pc/host/terminal/screen_renderer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <clocale>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>

#include "pc/host/terminal/cp437.h"
#include "pc/host/terminal/terminfo_strings.h"
#include "tests/pc/host/terminal/libvterm_screen.h"
#include "tests/pc/host/terminal/vt_screen.h"

namespace pc::host {
namespace {

using test::LibVtermScreen;
using test::VtCell;
using test::VtScreen;

TEST(CellStyle, ColoursOnEachKindOfTerminal) {
  // Yellow (14) on blue (1), blinking.
  const uint8_t attr = 0x80 | 0x10 | 0x0E;
  EXPECT_EQ(StyleOf(attr, ColourMode::k16, false), (CellStyle{11, 4, false, true}));
  EXPECT_EQ(StyleOf(attr, ColourMode::k256, false), (CellStyle{227, 19, false, true}));
  // Eight colours: the bright foreground is bold brown.
  EXPECT_EQ(StyleOf(attr, ColourMode::k8, false), (CellStyle{3, 4, true, true}));
  // Brown is not dark yellow on the 256-colour palette.
  EXPECT_EQ(StyleOf(0x06, ColourMode::k256, false).fg, 130);
}

TEST(CellStyle, MdaAttributeMeanings) {
  struct {
    uint8_t attr;
    CellStyle style;
  } cases[] = {
      {0x07, {}},                                          // normal
      {0x0F, {-1, -1, true}},                              // intense
      {0x01, {-1, -1, false, false, true}},                // underline
      {0x09, {-1, -1, true, false, true}},                 // intense underline
      {0x70, {-1, -1, false, false, false, true}},         // reverse
      {0xF0, {-1, -1, false, true, false, true}},          // reverse, blinking
      {0x00, {-1, -1, false, false, false, false, true}},  // invisible
      {0x88, {-1, -1, false, false, false, false, true}},
      {0x87, {-1, -1, false, true}},  // blinking
  };
  for (const auto& c : cases)
    EXPECT_EQ(StyleOf(c.attr, ColourMode::k256, true), c.style) << int(c.attr);
}

TEST(CellStyle, ColourAttributesOnATerminalWithoutColours) {
  EXPECT_EQ(StyleOf(0x07, ColourMode::kNone, false), CellStyle{});
  EXPECT_TRUE(StyleOf(0x70, ColourMode::kNone, false).reverse);  // black on grey
  EXPECT_TRUE(StyleOf(0x1F, ColourMode::kNone, false).bold);     // white on blue
  EXPECT_FALSE(StyleOf(0x1F, ColourMode::kNone, false).reverse);
  EXPECT_TRUE(StyleOf(0x11, ColourMode::kNone, false).invisible);
}

TEST(CellStyle, ABlankShowsOnlyWhatCanBeSeen) {
  const CellStyle grey_on_black{248, 16};
  const CellStyle yellow_on_black{227, 16, true, true};
  const CellStyle magenta_on_blue{127, 19};
  // A blank in grey on black looks like one in bold blinking yellow on black ...
  EXPECT_TRUE(Satisfies(yellow_on_black, BlankLook(grey_on_black)));
  // ... not like one on blue, nor one underlined or reversed.
  EXPECT_FALSE(Satisfies(magenta_on_blue, BlankLook(grey_on_black)));
  EXPECT_FALSE(Satisfies(CellStyle{248, 16, false, false, true}, BlankLook(grey_on_black)));
  EXPECT_FALSE(Satisfies(CellStyle{248, 16, false, false, false, true}, BlankLook(grey_on_black)));
  EXPECT_FALSE(Satisfies(CellStyle{16, 248, false, false, false, true}, BlankLook(grey_on_black)));
  // Text swapped and reversed shows the same two colours.
  EXPECT_TRUE(Satisfies(CellStyle{16, 248, false, false, false, true}, grey_on_black));
  EXPECT_FALSE(Satisfies(CellStyle{16, 248, true, false, false, true}, CellStyle{248, 16, true}));
  // Reversed, the foreground is what shows.
  const CellStyle reversed{248, 16, false, false, false, true};
  EXPECT_TRUE(Satisfies(CellStyle{248, 19, false, false, false, true}, BlankLook(reversed)));
  EXPECT_FALSE(Satisfies(CellStyle{16, 16, false, false, false, true}, BlankLook(reversed)));
  // Text needs its own style exactly.
  EXPECT_TRUE(Satisfies(grey_on_black, grey_on_black));
  EXPECT_FALSE(Satisfies(CellStyle{248, 16, true}, grey_on_black));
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

// A terminal for the renderer: its description, how glyphs go to it, whether the tty
// adds a carriage return to a line feed, and how the terminal itself behaves.
struct TermCase {
  const char* name;
  bool utf8 = true;
  bool onlcr = false;
  bool bce = true;         // erases in the background colour
  bool xenl = true;        // waits to wrap after the last column
  int colours = 0;         // other than the description says (a 16-colour terminal)
  bool colorterm = false;  // COLORTERM=truecolor
};

// A terminal's name as part of a test's name.
std::string Identifier(std::string name) {
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

void PrintTo(const TermCase& t, std::ostream* os) {
  *os << t.name << (t.utf8 ? " utf8" : " narrow") << (t.onlcr ? " onlcr" : "");
}

constexpr uint8_t kFrameAttr = 0x1F, kTextAttr = 0x1E, kStatusAttr = 0x70;

void PutText(ScreenFrame& f, int row, int column, const std::string& text, uint8_t attr) {
  for (size_t i = 0; i < text.size() && column + static_cast<int>(i) < kScreenColumns; ++i) {
    f.cells[static_cast<size_t>(row * kScreenColumns + column) + i] =
        static_cast<uint16_t>(attr << 8 | static_cast<uint8_t>(text[i]));
  }
}

// The attributes of a screen: its frame, the received text, the status row, and the
// blanks of the windows.
struct Scheme {
  uint8_t frame = kFrameAttr, text = kTextAttr, status = kStatusAttr, blank = 0x17;
};
// The program's own: magenta frame, grey text, black on magenta status, all on black.
// In eight colours text reached from the status row's colours is kept in its reversed
// form (reverse and one colour are shorter than two colours).
constexpr Scheme kOnBlack{0x05, 0x07, 0x50, 0x07};

// A screen with a framed receive window on rows 1-14 and a status row below.
ScreenFrame MainScreen(int first_line, const Scheme& scheme = {}) {
  ScreenFrame f;
  for (uint16_t& c : f.cells) c = static_cast<uint16_t>(scheme.blank << 8 | ' ');
  PutText(f, 0, 0, "\xc9" + std::string(78, '\xcd') + "\xbb", scheme.frame);
  for (int row = 1; row <= 14; ++row) {
    char text[80];
    std::snprintf(text, sizeof text, "RYRYRY CQ CQ CQ DE DL1ABC DL1ABC line %4d  ",
                  first_line + row);
    PutText(f, row, 0, "\xba", scheme.frame);
    PutText(f, row, 1, text, scheme.text);
    PutText(f, row, 79, "\xba", scheme.frame);
  }
  PutText(f, 15, 0, "\xc8" + std::string(78, '\xcd') + "\xbc", scheme.frame);
  PutText(f, 16, 0, " Mode: BAUDOT   Rx   Log: Off  ", scheme.status);
  f.cursor_row = 20;
  f.cursor_column = 5;
  return f;
}

// The receive window as it takes one character: text at its cursor, or a new line that
// scrolls rows 1-14 (columns 1-78) up by one.
struct ReceiveWindow {
  int column = 1;
  Scheme scheme{};
  void Take(ScreenFrame& f, char ch) {
    if (ch == '\n') {
      for (int row = 1; row < 14; ++row) {
        for (int c = 1; c <= 78; ++c) {
          f.cells[static_cast<size_t>(row * 80 + c)] =
              f.cells[static_cast<size_t>((row + 1) * 80 + c)];
        }
      }
      for (int c = 1; c <= 78; ++c) {
        f.cells[static_cast<size_t>(14 * 80 + c)] = static_cast<uint16_t>(scheme.blank << 8 | ' ');
      }
      column = 1;
      return;
    }
    PutText(f, 14, column, std::string(1, ch), scheme.text);
    if (column < 78) ++column;
  }
};

// What the terminal shows for a code in the narrow forms.
char32_t NarrowShown(uint8_t code, const TermCaps& caps) {
  const NarrowGlyph g = Cp437Narrow(code);
  if (g.acs != 0 && !caps.smacs.empty() && !caps.rmacs.empty()) {
    for (size_t i = 0; i + 1 < caps.acsc.size(); i += 2) {
      if (caps.acsc[i] == g.acs) return test::DecGraphic(caps.acsc[i + 1]);
    }
  }
  return static_cast<char32_t>(static_cast<unsigned char>(g.ascii));
}

// Two colours reversed show as the same two swapped: cells compare by what shows.
CellStyle Shown(const CellStyle& s) {
  return s.reverse && HasReversedForm(s) ? ReversedForm(s) : s;
}
VtCell Shown(const VtCell& cell) {
  const CellStyle s =
      Shown(CellStyle{cell.fg, cell.bg, cell.bold, cell.blink, cell.underline, cell.reverse});
  VtCell shown = cell;
  shown.fg = s.fg;
  shown.bg = s.bg;
  shown.reverse = s.reverse;
  return shown;
}

// The renderer on a real terminal description, writing to a pty whose far end the test
// reads and feeds to a VT screen.
class PtyTerminal {
 protected:
  void Open(const TermCase& t) {
    term_ = t;
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    struct winsize size {};
    size.ws_row = 25;
    size.ws_col = 80;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    struct termios tio {};
    ASSERT_EQ(tcgetattr(slave_, &tio), 0);
    tio.c_oflag |= OPOST;
    if (t.onlcr) {
      tio.c_oflag |= ONLCR;
    } else {
      tio.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    }
    ASSERT_EQ(tcsetattr(slave_, TCSANOW, &tio), 0);
    reader_ = std::thread([this] { ReadFarEnd(); });
    ASSERT_TRUE(LoadTermCaps(t.name, slave_, caps_)) << t.name;
    if (t.colours > 0) caps_.colours = t.colours;
    if (t.colorterm) caps_.direct_colour = true;
    vt_ = std::make_unique<VtScreen>(25, 80, t.bce, t.xenl);
    // libvterm is an xterm: it checks the descriptions that draw as one does. It erases
    // in the rendition's background (and more); a description without bce must be
    // drawn so that such a terminal shows the same.
    const bool xterm_charsets = t.utf8 || caps_.smacs.find("\033(0") != std::string::npos ||
                                caps_.smacs.find('\016') != std::string::npos;
    if ((t.bce || !caps_.bce) && t.xenl && xterm_charsets) {
      lib_ = std::make_unique<LibVtermScreen>(25, 80, t.utf8);
    }
    renderer_.Begin(caps_, {t.utf8, t.onlcr}, 25, 80);
    renderer_.Enter();
    Send();
  }
  void Close() {
    // The far end's reader ends when the pty hangs up, or, should something else still
    // hold the slave open, once told to and nothing more comes.
    closing_ = true;
    if (slave_ >= 0) close(slave_);
    if (reader_.joinable()) reader_.join();
    if (master_ >= 0) close(master_);
    slave_ = master_ = -1;
  }

  void ReadFarEnd() {
    char buf[4096];
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 50) == 0) {
        if (closing_) return;
        continue;
      }
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) return;
      std::lock_guard<std::mutex> lock(mutex_);
      received_.append(buf, static_cast<size_t>(n));
    }
  }

  // Writes what the renderer has for the terminal through the pty and returns what came
  // out at the far end; the VT screen takes it too.
  std::string Send() {
    std::string& out = renderer_.output();
    const std::string marker = "\x01<end of frame>\x01";
    out += marker;
    size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = write(slave_, out.data() + done, out.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    out.clear();
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        const size_t at = received_.find(marker);
        if (at != std::string::npos) {
          std::string bytes = received_.substr(0, at);
          received_.erase(0, at + marker.size());
          vt_->Feed(bytes);
          if (lib_) lib_->Feed(bytes);
          return bytes;
        }
      }
      std::this_thread::yield();
    }
  }

  std::string Frame(const ScreenFrame& frame, uint64_t now_us) {
    renderer_.Render(frame, now_us);
    return Send();
  }
  std::string TickAt(uint64_t now_us) {
    renderer_.Tick(now_us);
    return Send();
  }
  void ResizeTo(int rows, int columns) {
    struct winsize size {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(slave_, TIOCSWINSZ, &size);
    vt_->Resize(rows, columns);
    if (lib_) lib_->Resize(rows, columns);
    renderer_.Resize(rows, columns);
  }

  // The cells where the VT screen or libvterm differs from the frame, as text (empty
  // when none).
  std::string Differences(const ScreenFrame& f) const {
    std::string diffs = DifferencesOn(f, [this](int r, int c) { return vt_->At(r, c); });
    if (!diffs.empty()) diffs += vt_->Text();
    if (lib_) {
      const std::string lib = DifferencesOn(f, [this](int r, int c) { return lib_->At(r, c); });
      if (!lib.empty()) diffs += "libvterm:\n" + lib;
    }
    return diffs;
  }

  template <typename CellAt>
  std::string DifferencesOn(const ScreenFrame& f, CellAt cell_at) const {
    std::string diffs;
    int count = 0;
    const ColourMode mode = renderer_.colour_mode();
    for (int r = 0; r < kScreenRows; ++r) {
      for (int c = 0; c < kScreenColumns; ++c) {
        if (!term_.xenl && r == kScreenRows - 1 && c == kScreenColumns - 1) continue;
        const uint16_t cell = f.cells[static_cast<size_t>(r * 80 + c)];
        const auto code = static_cast<uint8_t>(cell & 0xFF);
        CellStyle s = StyleOf(static_cast<uint8_t>(cell >> 8), mode, f.monochrome);
        const bool blank = s.invisible || code == ' ' || code == 0 || code == 0xFF;
        if (s.invisible) s = {};
        const char32_t glyph = blank        ? U' '
                               : term_.utf8 ? Cp437ToUnicode(code)
                                            : NarrowShown(code, caps_);
        const VtCell got = Shown(cell_at(r, c));
        s = Shown(s);
        bool same = got.ch == glyph;
        if (blank && !s.underline) {
          same = same && !got.underline &&
                 (s.reverse
                      ? got.reverse && got.fg == s.fg && got.bold == s.bold && got.blink == s.blink
                      : !got.reverse && got.bg == s.bg);
        } else {
          same = same && got.fg == s.fg && got.bg == s.bg && got.bold == s.bold &&
                 got.blink == s.blink && got.underline == s.underline && got.reverse == s.reverse;
        }
        if (!same && ++count <= 5) {
          char line[160];
          std::snprintf(line, sizeof line,
                        "row %d column %d: shows U+%04X fg %d bg %d%s%s%s%s, wants U+%04X fg %d "
                        "bg %d%s%s%s%s\n",
                        r, c, static_cast<unsigned>(got.ch), got.fg, got.bg,
                        got.bold ? " bold" : "", got.blink ? " blink" : "",
                        got.underline ? " underline" : "", got.reverse ? " reverse" : "",
                        static_cast<unsigned>(glyph), s.fg, s.bg, s.bold ? " bold" : "",
                        s.blink ? " blink" : "", s.underline ? " underline" : "",
                        s.reverse ? " reverse" : "");
          diffs += line;
        }
      }
    }
    if (count > 5) diffs += std::to_string(count) + " cells differ\n";
    return diffs;
  }

  // The terminal's cursor where the frame has it, showing as the frame says.
  void ExpectCursorAt(const ScreenFrame& f) const {
    const int visibility = CursorVisibility(f.cursor_shape, f.cursor_visible, f.monochrome);
    if (caps_.civis.empty() && visibility == 0) return;  // it cannot be hidden there
    EXPECT_EQ(vt_->cursor_visible(), visibility > 0);
    if (visibility > 0) {
      EXPECT_EQ(vt_->cursor_row(), f.cursor_row);
      EXPECT_EQ(vt_->cursor_column(), f.cursor_column);
    }
  }

  TermCase term_{};
  TermCaps caps_;
  int master_ = -1, slave_ = -1;
  ScreenRenderer renderer_;
  std::unique_ptr<VtScreen> vt_;
  std::unique_ptr<LibVtermScreen> lib_;
  std::thread reader_;
  std::atomic<bool> closing_{false};
  std::mutex mutex_;
  std::string received_;
};

// xterm with 256 colours, the tty without ONLCR as the terminal runs it.
class RendererOnPty : public PtyTerminal, public testing::Test {
 protected:
  void SetUp() override { Open({"xterm-256color"}); }
  void TearDown() override { Close(); }
};

TEST_F(RendererOnPty, DrawsCp437GlyphsNeverTheRawBytes) {
  ScreenFrame f = MainScreen(0);
  PutText(f, 18, 0, "\x1b\x07\x0d\x10\xe9", 0x07);
  const std::string out = Frame(f, 0);
  EXPECT_NE(out.find("╔═══"), std::string::npos);
  EXPECT_NE(out.find("║"), std::string::npos);
  EXPECT_NE(out.find("←•♪►Θ"), std::string::npos);
  EXPECT_EQ(out.find('\x07'), std::string::npos);
  EXPECT_EQ(Differences(f), "");
  EXPECT_TRUE(vt_->errors().empty()) << vt_->errors()[0];
}

TEST_F(RendererOnPty, UnchangedFrameWritesAlmostNothing) {
  const ScreenFrame f = MainScreen(0);
  Frame(f, 0);
  EXPECT_LT(Frame(f, 1000).size(), 16u);
}

TEST_F(RendererOnPty, ScrollingWindowIsNotRedrawnCellByCell) {
  const std::string full = Frame(MainScreen(0), 0);
  size_t total = 0;
  for (int step = 1; step <= 10; ++step) {
    total += Frame(MainScreen(step), static_cast<uint64_t>(step) * 500'000).size();
  }
  // One new line with its colours (about 60 bytes) per step, plus the scrolling
  // itself; the window redrawn would cost some 1400 bytes a step.
  EXPECT_LT(total / 10, 120u) << "full screen took " << full.size();
  EXPECT_EQ(Differences(MainScreen(10)), "");
}

TEST_F(RendererOnPty, SmallTerminalShowsNoticeUntilLargeEnough) {
  Frame(MainScreen(0), 0);
  ResizeTo(20, 60);
  const std::string small = Frame(MainScreen(1), 1000);
  EXPECT_NE(small.find("needs a terminal of 80 x 25"), std::string::npos);
  EXPECT_NE(small.find("this one is 60 x 20"), std::string::npos);
  EXPECT_EQ(small.find("DL1ABC"), std::string::npos);
  ResizeTo(25, 80);
  const std::string again = Frame(MainScreen(1), 2000);
  EXPECT_NE(again.find("DL1ABC"), std::string::npos);
  EXPECT_NE(again.find("╔"), std::string::npos);
  EXPECT_EQ(Differences(MainScreen(1)), "");
}

// A line of text streaming into the receive window, a character a frame (8 ms apart, as
// at 1200 bit/s), then the line end that scrolls the window; the same line over and
// over, until the window is full of it and a scroll changes nothing but the bottom row.
// On a terminal that erases in the default colours the new line's blanks are drawn
// too; either way a character costs itself alone, the blanks between words included.
struct StreamCase {
  TermCase term;
  Scheme scheme;
  size_t scroll_bytes;  // at most, for the line end
};

void PrintTo(const StreamCase& c, std::ostream* os) {
  PrintTo(c.term, os);
}

class StreamOnEachTerminal : public PtyTerminal, public testing::TestWithParam<StreamCase> {
 protected:
  void SetUp() override { Open(GetParam().term); }
  void TearDown() override { Close(); }
};

TEST_P(StreamOnEachTerminal, StreamedLineCostsItsTextAndOneLineFeed) {
  const Scheme& scheme = GetParam().scheme;
  ScreenFrame f = MainScreen(0, scheme);
  ReceiveWindow window{1, scheme};
  Frame(f, 0);
  uint64_t now = 1'000'000;
  const std::string text = (std::string("CQ CQ DE K1ABC K1ABC PSE K ") + "RYRYRYRYRY" +
                            "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789")
                               .substr(0, 78);
  size_t line_bytes = 0, text_bytes = 0;
  for (int round = 0; round < 18; ++round) {
    line_bytes = text_bytes = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      window.Take(f, text[i]);
      const size_t n = Frame(f, now += 8'000).size();
      if (i > 0) text_bytes += n;
      line_bytes += n;
      if (i == 1) {
        // The clock's second, in the status row's colours, between two characters.
        PutText(f, 16, 77, std::to_string(round % 10), scheme.status);
        const size_t tick = Frame(f, now += 1'000).size();
        line_bytes += tick;
        // The way there and back: a move, the status colours, the digit, a restore.
        EXPECT_LE(tick, 30u);
      }
    }
    window.Take(f, '\n');
    const std::string scroll = Frame(f, now += 8'000);
    line_bytes += scroll.size();
    if (round > 0) {
      // A line feed at the bottom of the region and the window's two side bars in
      // their colour (and, erasing in the default colours, the blanks); a redraw of
      // the window would be more than a thousand bytes.
      EXPECT_LE(scroll.size(), GetParam().scroll_bytes) << testing::PrintToString(scroll);
    }
    ASSERT_EQ(Differences(f), "") << "round " << round;
  }
  // After the first (which takes its colour after the side bar), the characters cost
  // themselves alone, but for the way back from the clock (a restore and a column
  // move); a space goes out with the character after it.
  EXPECT_LE(text_bytes, text.size() - 1 + 6);
  // The text, its colour after the side bar, the clock and the scroll.
  EXPECT_LE(line_bytes, text.size() + 16 + 30 + GetParam().scroll_bytes);
  EXPECT_TRUE(vt_->errors().empty()) << vt_->errors()[0];
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, StreamOnEachTerminal,
    testing::Values(StreamCase{{"xterm-256color"}, {}, 24}, StreamCase{{"linux", false}, {}, 24},
                    StreamCase{{"linux", false}, kOnBlack, 24},
                    StreamCase{{"screen", true, false, false}, {}, 24 + 78},
                    StreamCase{{"screen", true, false, false}, kOnBlack, 24 + 78}),
    [](const testing::TestParamInfo<StreamCase>& info) {
      const std::string name = Identifier(info.param.term.name);
      return name + (info.param.scheme.blank == kOnBlack.blank ? "_on_black" : "_on_blue");
    });

TEST_F(RendererOnPty, CursorHidesWhileTextStreamsAndComesBackWhenQuiet) {
  ScreenFrame f = MainScreen(0);
  ReceiveWindow window;
  Frame(f, 0);
  ExpectCursorAt(f);
  uint64_t now = 2'000'000;
  // The first character after a quiet time: drawn, and the cursor back in its place.
  window.Take(f, 'A');
  Frame(f, now);
  ExpectCursorAt(f);
  // More come in: the cursor stays hidden where the text goes on.
  // One of them late (the machine was busy) is no change of pace.
  for (char ch : std::string("BCDEFG")) {
    window.Take(f, ch);
    Frame(f, now += ch == 'E' ? 25'000 : 8'000);
    EXPECT_FALSE(vt_->cursor_visible()) << ch;
  }
  EXPECT_EQ(vt_->cursor_row(), 14);
  EXPECT_EQ(vt_->cursor_column(), window.column);
  EXPECT_EQ(renderer_.DueUs(), now + ScreenRenderer::kQuietUs);
  TickAt(now + ScreenRenderer::kQuietUs - 1);
  EXPECT_FALSE(vt_->cursor_visible());
  TickAt(now + ScreenRenderer::kQuietUs);
  ExpectCursorAt(f);
  EXPECT_EQ(renderer_.DueUs(), ScreenRenderer::kNoDeadline);
  EXPECT_EQ(Differences(f), "");
}

// A middle-speed stream (300 baud, a character every 33 ms, some frames bringing two):
// each frame draws its text and puts the cursor back at once, so nothing is left for a
// wake-up when the screen has been quiet.
TEST_F(RendererOnPty, MiddleSpeedStreamPutsTheCursorBackInTheSameFrame) {
  ScreenFrame f = MainScreen(0);
  ReceiveWindow window;
  Frame(f, 0);
  uint64_t now = 2'000'000;
  const std::string text = "CQ CQ DE K1ABC K1ABC PSE K";
  for (size_t i = 0; i < text.size(); ++i) {
    window.Take(f, text[i]);
    if (i % 5 == 4) continue;  // drawn with the next one
    const std::string out = Frame(f, now += i % 5 == 0 ? 66'000 : 33'000);
    ASSERT_EQ(Differences(f), "") << "character " << i;
    ExpectCursorAt(f);
    EXPECT_EQ(renderer_.DueUs(), ScreenRenderer::kNoDeadline) << "character " << i;
    // Neither hidden nor shown again: the way to the text, the text, the way back.
    EXPECT_EQ(out.find(caps_.civis), std::string::npos) << testing::PrintToString(out);
    if (i > 2) {
      EXPECT_LE(out.size(), 14u) << testing::PrintToString(out);
    }
  }
  EXPECT_TRUE(vt_->errors().empty()) << vt_->errors()[0];
}

// Whether the bytes change the rendition (an SGR sequence).
bool ChangesRendition(const std::string& out) {
  for (size_t at = out.find("\033["); at != std::string::npos; at = out.find("\033[", at + 1)) {
    size_t end = at + 2;
    while (end < out.size() && ((out[end] >= '0' && out[end] <= '9') || out[end] == ';')) ++end;
    if (end < out.size() && out[end] == 'm') return true;
  }
  return false;
}

// A slow stream (45.45 baud, a character every 165 ms): each character is drawn and the
// cursor put back in the same frame, and so is the clock's second that follows one
// closely: no frame waits for the quiet time to bring the cursor back. The way back is
// a restore of the cursor saved at its place, in the text's rendition, so a character
// costs the way to the text, itself and the restore, and a clock tick in between brings
// no change of colours with the next character.
TEST_F(RendererOnPty, SlowStreamGoesBackToTheCursorWithARestore) {
  ScreenFrame f = MainScreen(0);
  ReceiveWindow window;
  Frame(f, 0);
  uint64_t now = 2'000'000;
  const std::string text = "CQ CQ DE K1ABC K1ABC PSE K";
  size_t worst = 0;
  int second = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    window.Take(f, text[i]);
    const std::string out = Frame(f, now += 165'000);
    ASSERT_EQ(Differences(f), "") << "character " << i;
    ExpectCursorAt(f);
    if (i >= 3 && text[i] != ' ') worst = std::max(worst, out.size());
    if (i % 6 == 5) {
      // The clock's second, between two characters: soon after the one before (within
      // the quiet time, or not), it is no stream, and the cursor goes back at once.
      const uint64_t after_us = i % 12 == 5 ? 10'000 : ScreenRenderer::kQuietUs;
      PutText(f, 16, 77, std::to_string(second++ % 10), kStatusAttr);
      const std::string tick = Frame(f, now += after_us);
      ASSERT_EQ(Differences(f), "");
      ExpectCursorAt(f);
      EXPECT_EQ(tick.find(caps_.civis), std::string::npos) << testing::PrintToString(tick);
      EXPECT_EQ(renderer_.DueUs(), ScreenRenderer::kNoDeadline);
      window.Take(f, text[++i]);
      const std::string next = Frame(f, now += 165'000 - after_us);
      EXPECT_FALSE(ChangesRendition(next)) << next;
      ASSERT_EQ(Differences(f), "");
      ExpectCursorAt(f);
    }
  }
  // A move to the text (ESC[6A ESC[nnG), the character and the restore; a move back
  // to the cursor instead of the restore (ESC[21;6H) is 5 bytes more.
  EXPECT_LE(worst, 11u);
  // A new line at that pace: the bars, and the cursor back with a restore.
  window.Take(f, '\n');
  const std::string line = Frame(f, now += 165'000);
  EXPECT_EQ(Differences(f), "");
  ExpectCursorAt(f);
  EXPECT_NE(line.find(caps_.rc), std::string::npos) << testing::PrintToString(line);
  window.Take(f, 'R');
  Frame(f, now += 165'000);
  EXPECT_EQ(Differences(f), "");
  ExpectCursorAt(f);
  EXPECT_TRUE(vt_->errors().empty()) << vt_->errors()[0];
}

// What comes before a stream can keep the cursor saved at the program's cursor in its
// own colours: the clock's second alone (once a second: no slow stream), or a message
// line written a few times in a row in other colours and then the clock. A stream that
// starts after either gets no rendition back from that cursor, and changes colours
// only at its first character.
TEST_F(RendererOnPty, StreamAfterOtherOutputChangesColoursOnce) {
  const struct {
    const char* name;
    int messages;  // a message line written this many times, 200 ms apart, first
  } cases[] = {{"the clock alone", 0}, {"a message line, then the clock", 4}};
  uint64_t now = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenFrame f = MainScreen(0);
    ReceiveWindow window;
    Frame(f, now += 10'000'000);
    for (int m = 0; m < c.messages; ++m) {
      PutText(f, 22, 2, "Link down " + std::to_string(m), 0x4F);
      Frame(f, now += 200'000);
      ExpectCursorAt(f);
    }
    for (int second = 0; second < 4; ++second) {
      PutText(f, 16, 77, std::to_string(second), kStatusAttr);
      Frame(f, now += 1'000'000);
      ExpectCursorAt(f);
    }
    const std::string text = "CQ CQ DE K1ABC";
    for (size_t i = 0; i < text.size(); ++i) {
      window.Take(f, text[i]);
      const std::string out = Frame(f, now += i == 0 ? 300'000 : 8'000);
      ASSERT_EQ(Differences(f), "") << "character " << i;
      if (i > 0) {
        EXPECT_FALSE(ChangesRendition(out)) << i << ": " << testing::PrintToString(out);
      }
    }
    TickAt(now += ScreenRenderer::kQuietUs);
    ExpectCursorAt(f);
  }
}

// A fast stream of full lines after a slow one (or after the clock alone), with no trip
// elsewhere: the cursor saved at the program's cursor is no use to it. Its first line
// saves one on the stream's row, so that every new line goes back to the text in its
// colours with a restore: the first character of each later line costs the restore and
// itself alone.
TEST_F(RendererOnPty, FastStreamAfterASlowOneGoesBackToEachNewLineWithARestore) {
  ScreenFrame f = MainScreen(0);
  ReceiveWindow window;
  Frame(f, 0);
  uint64_t now = 2'000'000;
  for (int second = 0; second < 3; ++second) {
    PutText(f, 16, 77, std::to_string(second), kStatusAttr);
    Frame(f, now += 1'000'000);
  }
  for (char ch : std::string("RYRY")) {
    window.Take(f, ch);
    Frame(f, now += 165'000);
  }
  window.Take(f, '\n');
  Frame(f, now += 165'000);
  const std::string text = ("CQ CQ DE K1ABC K1ABC PSE K " + std::string(60, 'R')).substr(0, 78);
  for (int line = 0; line < 3; ++line) {
    for (size_t i = 0; i < text.size(); ++i) {
      window.Take(f, text[i]);
      const std::string out = Frame(f, now += 8'000);
      if (line > 0 && i == 0) {
        // The first new line goes back to where the cursor was saved on the row, and
        // saves it again at the row's start.
        EXPECT_FALSE(ChangesRendition(out)) << "line " << line << ": " << out;
        if (line > 1) {
          EXPECT_EQ(out, caps_.rc + text.substr(0, 1)) << "line " << line;
        }
      }
    }
    window.Take(f, '\n');
    Frame(f, now += 8'000);
    ASSERT_EQ(Differences(f), "") << "line " << line;
  }
  TickAt(now + ScreenRenderer::kQuietUs);
  ExpectCursorAt(f);
  EXPECT_EQ(Differences(f), "");
}

TEST_F(RendererOnPty, TypingIntoAStreamBringsTheCursorBackOnlyWhenItPauses) {
  ScreenFrame f = MainScreen(0);
  ReceiveWindow window;
  Frame(f, 0);
  uint64_t now = 2'000'000;
  for (char ch : std::string("zxzxzx")) {
    window.Take(f, ch);
    Frame(f, now += 8'000);
  }
  EXPECT_FALSE(vt_->cursor_visible());
  // A key echoed in the type-ahead window moves the program's cursor: the echo shows at
  // once, the cursor stays hidden and nothing shows or hides it.
  PutText(f, 20, 5, "k", 0x07);
  f.cursor_column = 6;
  std::string out = Frame(f, now += 3'000);
  EXPECT_EQ(Differences(f), "");
  EXPECT_FALSE(vt_->cursor_visible());
  EXPECT_EQ(out.find(caps_.cnorm), std::string::npos) << out;
  EXPECT_EQ(out.find(caps_.civis), std::string::npos) << out;
  // Text streaming on after the echo: the first character goes back to the text (a
  // restore of the cursor saved there), the others cost themselves alone.
  const std::string text = "CQ CQ DE";
  for (size_t i = 0; i < text.size(); ++i) {
    window.Take(f, text[i]);
    out = Frame(f, now += 8'000);
    EXPECT_LE(out.size(), i == 0 ? 10u : 1u) << out;
    EXPECT_FALSE(vt_->cursor_visible());
  }
  // The next key: echoed, the cursor still with the stream.
  PutText(f, 20, 6, "j", 0x07);
  f.cursor_column = 7;
  Frame(f, now += 3'000);
  EXPECT_EQ(Differences(f), "");
  EXPECT_FALSE(vt_->cursor_visible());
  // The key's echo is not a stream: quiet counts from it too, and once the screen has
  // been quiet the cursor is where the typing goes on.
  EXPECT_EQ(renderer_.DueUs(), now + ScreenRenderer::kQuietUs);
  TickAt(now + ScreenRenderer::kQuietUs - 1);
  EXPECT_FALSE(vt_->cursor_visible());
  TickAt(now += ScreenRenderer::kQuietUs);
  ExpectCursorAt(f);
  // Typing with no stream: each echo shows the cursor at once, however fast the keys.
  for (int k = 0; k < 3; ++k) {
    PutText(f, 20, 7 + k, "m", 0x07);
    f.cursor_column = 8 + k;
    Frame(f, now += 15'000);
    ExpectCursorAt(f);
  }
  // Text after a pause: drawn and the cursor back at once; the text after that hides it,
  // and a key then waits for the pause again.
  window.Take(f, 'D');
  Frame(f, now += ScreenRenderer::kQuietUs);
  ExpectCursorAt(f);
  window.Take(f, 'E');
  Frame(f, now += 8'000);
  EXPECT_FALSE(vt_->cursor_visible());
  PutText(f, 20, 10, "n", 0x07);
  f.cursor_column = 11;
  Frame(f, now += 3'000);
  EXPECT_FALSE(vt_->cursor_visible());
  TickAt(now + ScreenRenderer::kQuietUs);
  ExpectCursorAt(f);
  EXPECT_EQ(Differences(f), "");
}

TEST_F(RendererOnPty, LeaveBytesGiveTheTerminalBackFromAnyState) {
  ScreenFrame f = MainScreen(0);
  ReceiveWindow window;
  Frame(f, 0);
  uint64_t now = 1'000'000;
  for (char ch : std::string("CQ\nCQ\nDE")) {
    window.Take(f, ch);
    Frame(f, now += 8'000);
  }
  ASSERT_EQ(vt_->region_top(), 1);  // the receive window's region is set
  ASSERT_TRUE(vt_->alternate_screen());
  EXPECT_TRUE(vt_->bracketed_paste());
  vt_->Feed("\033[?7l");  // as a child program may leave it
  vt_->Feed(renderer_.LeaveBytes());
  EXPECT_TRUE(vt_->autowrap());
  EXPECT_FALSE(vt_->bracketed_paste());
  EXPECT_EQ(vt_->region_top(), 0);
  EXPECT_EQ(vt_->region_bottom(), 24);
  EXPECT_TRUE(vt_->cursor_visible());
  EXPECT_FALSE(vt_->alternate_screen());
  EXPECT_TRUE(vt_->attributes_plain());
  EXPECT_TRUE(vt_->errors().empty()) << vt_->errors()[0];
}

TEST_F(RendererOnPty, ResizeSetsTheWholeScreenAsRegionAgain) {
  ScreenFrame f = MainScreen(0);
  ReceiveWindow window;
  Frame(f, 0);
  window.Take(f, '\n');
  Frame(f, 10'000);
  ASSERT_EQ(vt_->region_top(), 1);
  ResizeTo(30, 100);
  PutText(f, 20, 0, "after the resize", 0x07);
  Frame(f, 500'000);
  EXPECT_EQ(vt_->region_top(), 0);
  EXPECT_EQ(vt_->region_bottom(), 29);
  EXPECT_EQ(Differences(f), "");
}

// Everything a program's screen does, on each kind of terminal: after every frame the
// terminal must show the frame exactly, and nothing it cannot take may reach it.
class RendererOnEachTerminal : public PtyTerminal, public testing::TestWithParam<TermCase> {
 protected:
  void SetUp() override { Open(GetParam()); }
  void TearDown() override { Close(); }
};

// A small fixed pseudo-random sequence, the same on every run.
struct Lcg {
  uint32_t state = 12345;
  uint32_t Next(uint32_t n) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % n;
  }
};

TEST_P(RendererOnEachTerminal, EveryFrameShowsAsDrawn) {
  ScreenFrame f = MainScreen(0);
  ReceiveWindow window;
  Lcg rng;
  uint64_t now = 0;
  // A twin told which rows each frame changed (as the terminal tells it from the video
  // memory, with a few more rows named than changed) must write the same bytes as the
  // renderer that compares every row.
  ScreenRenderer told;
  told.Begin(caps_, {term_.utf8, term_.onlcr}, 25, 80);
  told.Enter();
  told.output().clear();
  Lcg extra_rows{777};
  ScreenFrame drawn;
  bool have_drawn = false;
  const auto frame_both = [&](const ScreenFrame& frame, uint64_t at) {
    ScreenFrame hinted = frame;
    hinted.changed_rows = have_drawn ? ScreenRowBit(static_cast<int>(extra_rows.Next(25))) : 0;
    for (int r = 0; r < kScreenRows; ++r) {
      const auto first = frame.cells.begin() + r * kScreenColumns;
      if (!have_drawn ||
          !std::equal(first, first + kScreenColumns, drawn.cells.begin() + r * kScreenColumns)) {
        hinted.changed_rows |= ScreenRowBit(r);
      }
    }
    drawn = frame;
    have_drawn = true;
    told.Render(hinted, at);
    renderer_.Render(frame, at);
    const std::string told_bytes = told.output();
    told.output().clear();
    EXPECT_EQ(told_bytes, renderer_.output());
    Send();
  };
  const auto tick_both = [&](uint64_t at) {
    told.Tick(at);
    renderer_.Tick(at);
    EXPECT_EQ(told.output(), renderer_.output());
    told.output().clear();
    Send();
  };
  frame_both(f, now);
  ASSERT_EQ(Differences(f), "");
  const std::string line = "CQ CQ DE K1ABC K1ABC PSE K \x10\xb3\xc4\xe9\xfe ";
  static const uint8_t kAttrs[] = {0x07, 0x0F, 0x1E, 0x70, 0x87, 0xF0, 0x00, 0x11,
                                   0x01, 0x09, 0x4F, 0x5A, 0x2C, 0x08, 0x77, 0xE1};
  for (int step = 0; step < 600; ++step) {
    const uint32_t what = rng.Next(100);
    if (what < 55) {
      window.Take(f, rng.Next(9) == 0 ? '\n' : line[rng.Next(static_cast<uint32_t>(line.size()))]);
    } else if (what < 65) {
      char clock[16];
      std::snprintf(clock, sizeof clock, "%02u:%02u:%02u", step / 3600 % 24, step / 60 % 60,
                    step % 60);
      PutText(f, 16, 70, clock, kStatusAttr);
    } else if (what < 75) {
      const int row = static_cast<int>(rng.Next(25)), column = static_cast<int>(rng.Next(80));
      const auto code = static_cast<uint8_t>(rng.Next(256));
      PutText(f, row, column, std::string(1 + rng.Next(6), static_cast<char>(code)),
              kAttrs[rng.Next(sizeof kAttrs)]);
    } else if (what < 80) {
      // The type-ahead window (rows 17-23) scrolls up or down a few lines.
      const int k = 1 + static_cast<int>(rng.Next(3));
      const bool down = rng.Next(2) == 0;
      auto copy = f.cells;
      for (int row = 17; row <= 23; ++row) {
        const int from = down ? row - k : row + k;
        for (int c = 1; c <= 78; ++c) {
          f.cells[static_cast<size_t>(row * 80 + c)] =
              from >= 17 && from <= 23 ? copy[static_cast<size_t>(from * 80 + c)] : 0x0720;
        }
      }
    } else if (what < 84) {
      // A box pops up over the middle of the screen, or the main screen comes back.
      if (rng.Next(2) == 0) {
        for (int row = 5; row <= 10; ++row) {
          PutText(f, row, 20, std::string(40, row == 5 || row == 10 ? '\xcd' : ' '), 0x4F);
        }
        PutText(f, 7, 25, "Save received text?", 0x4E);
      } else {
        f = MainScreen(step);
        window = ReceiveWindow{};
      }
    } else if (what < 88) {
      f.monochrome = !f.monochrome;
    } else if (what < 94) {
      f.cursor_row = 17 + static_cast<int>(rng.Next(7));
      f.cursor_column = static_cast<int>(rng.Next(80));
      static const uint16_t kShapes[] = {0x0607, 0x2000, 0x0007, 0x0407};
      f.cursor_shape = kShapes[rng.Next(4)];
      f.cursor_visible = f.cursor_shape != 0x2000;
    } else {
      ScreenFrame all;
      for (size_t i = 0; i < all.cells.size(); ++i) {
        all.cells[i] = static_cast<uint16_t>(kAttrs[rng.Next(sizeof kAttrs)] << 8 | rng.Next(256));
      }
      all.cursor_row = f.cursor_row;
      all.cursor_column = f.cursor_column;
      f = all;
    }
    static const uint64_t kGaps[] = {1'000, 8'000, 8'000, 20'000, 150'000, 1'200'000};
    now += kGaps[rng.Next(6)];
    frame_both(f, now);
    ASSERT_FALSE(HasFailure()) << "step " << step;
    const std::string diffs = Differences(f);
    ASSERT_EQ(diffs, "") << "step " << step;
    if (rng.Next(4) == 0) {
      now += ScreenRenderer::kQuietUs;
      tick_both(now);
      ASSERT_FALSE(HasFailure()) << "step " << step << ", the cursor going back";
      ExpectCursorAt(f);
      ASSERT_EQ(Differences(f), "") << "step " << step << ", after the cursor went back";
    }
  }
  EXPECT_TRUE(vt_->errors().empty()) << vt_->errors()[0];
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, RendererOnEachTerminal,
    testing::Values(TermCase{"xterm-256color"}, TermCase{"xterm-256color", true, true},
                    TermCase{"xterm-256color", false},
                    TermCase{"xterm-256color", true, false, true, true, 16},
                    TermCase{"tmux-256color"}, TermCase{"screen", true, false, false},
                    TermCase{"vt100", false, true, false}, TermCase{"linux", false},
                    TermCase{"ansi", true, true, false, false}),
    [](const testing::TestParamInfo<TermCase>& info) {
      const std::string name = Identifier(info.param.name);
      return name + (info.param.utf8 ? "_utf8" : "_narrow") + (info.param.onlcr ? "_onlcr" : "") +
             (info.param.colours > 0 ? "_" + std::to_string(info.param.colours) + "colours" : "");
    });

// The package's own colours on the real descriptions of the terminals users have, each
// as close as the terminal can show them: 8 colours with bold for the bright
// foregrounds (colour pairs play no part), the 256-colour palette, direct colours where
// COLORTERM says so, and bold and reverse on a terminal without colours. The meta key
// sends Esc-prefixed Alt keys while the screen is up, and is given back as it was.
struct ShippedColoursCase {
  TermCase term;
  // Magenta frame, light cyan letters, yellow version line (all on black), black on
  // magenta (the menu bar).
  std::array<VtCell, 4> shown;
};

void PrintTo(const ShippedColoursCase& c, std::ostream* os) {
  PrintTo(c.term, os);
}

class ShippedColours : public PtyTerminal, public testing::TestWithParam<ShippedColoursCase> {
 protected:
  void SetUp() override { Open(GetParam().term); }
  void TearDown() override { Close(); }
};

TEST_P(ShippedColours, EachTerminalShowsThemAsClosely) {
  constexpr uint8_t kAttrs[4] = {0x05, 0x0B, 0x0E, 0x50};
  ScreenFrame f;
  for (uint16_t& c : f.cells) c = 0x0720;
  for (int i = 0; i < 4; ++i) PutText(f, 3, 10 * i, "DORV", kAttrs[i]);
  Frame(f, 0);
  EXPECT_TRUE(vt_->meta_sends_escape());
  for (int i = 0; i < 4; ++i) {
    // Compared by what shows: a pair may be written as its reverse.
    const VtCell got = Shown(vt_->At(3, 10 * i + 1));
    const VtCell want = Shown(GetParam().shown[static_cast<size_t>(i)]);
    EXPECT_EQ(got.ch, U'O');
    EXPECT_EQ(std::tuple(got.fg, got.bg, got.bold, got.reverse),
              std::tuple(want.fg, want.bg, want.bold, want.reverse))
        << "attribute " << std::hex << int(kAttrs[i]);
  }
  renderer_.Leave();
  Send();
  EXPECT_FALSE(vt_->meta_sends_escape());
  EXPECT_TRUE(vt_->errors().empty()) << vt_->errors()[0];
}

VtCell Shown(int fg, int bg, bool bold = false, bool reverse = false) {
  VtCell c;
  c.fg = fg;
  c.bg = bg;
  c.bold = bold;
  c.reverse = reverse;
  return c;
}

constexpr int kRgb = test::kDirect;
const std::array<VtCell, 4> kOn8 = {Shown(5, 0), Shown(6, 0, true), Shown(3, 0, true), Shown(0, 5)};
const std::array<VtCell, 4> kOn256 = {Shown(127, 16), Shown(87, 16), Shown(227, 16),
                                      Shown(16, 127)};
const std::array<VtCell, 4> kDirect = {Shown(kRgb | 0xAA00AA, kRgb), Shown(kRgb | 0x55FFFF, kRgb),
                                       Shown(kRgb | 0xFFFF55, kRgb), Shown(kRgb, kRgb | 0xAA00AA)};
const std::array<VtCell, 4> kNoColours = {Shown(-1, -1), Shown(-1, -1, true), Shown(-1, -1, true),
                                          Shown(-1, -1, false, true)};

INSTANTIATE_TEST_SUITE_P(
    Terminals, ShippedColours,
    testing::Values(ShippedColoursCase{{"xterm"}, kOn8}, ShippedColoursCase{{"linux", false}, kOn8},
                    ShippedColoursCase{{"screen", true, false, false}, kOn8},
                    ShippedColoursCase{{"ansi", true, true, false, false}, kOn8},
                    ShippedColoursCase{{"xterm-color"}, kOn8},
                    ShippedColoursCase{{"vt100", false, true, false}, kNoColours},
                    ShippedColoursCase{{"xterm-256color"}, kOn256},
                    ShippedColoursCase{{"tmux-256color"}, kOn256},
                    ShippedColoursCase{{"xterm-256color", true, false, true, true, 0, true},
                                       kDirect}),
    [](const testing::TestParamInfo<ShippedColoursCase>& info) {
      const std::string name = Identifier(info.param.term.name);
      return name + (info.param.term.colorterm ? "_truecolor" : "");
    });

}  // namespace
}  // namespace pc::host
