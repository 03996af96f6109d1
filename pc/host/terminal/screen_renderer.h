// Draws the PC's 80 x 25 text screen on the user's terminal: each cell's code page 437
// glyph (as Unicode, or the terminal's line drawing and ASCII stand-ins) in its style
// (attribute_style.h), and the cursor where the PC's is, hidden, normal or very visible by
// its shape. A terminal smaller than 80 x 25 shows a notice instead until it is large
// enough.
//
// Each frame is compared with what the terminal shows, and only the difference is sent,
// in the fewest bytes the terminal description allows (escape_writer.h). A band of rows
// that moved up or down (a window that scrolled) is moved by the terminal within a
// scrolling region, which then stays set on the band, so the next scroll is one line
// feed.
//
// The cursor: while output streams in (frames that draw come less than kQuietUs apart,
// and not at the pace of a slower stream, kStreamGapUs),
// the terminal's cursor is hidden and stays where the last write ended, where the next
// one most likely starts; once the screen has been quiet for kQuietUs it goes back to
// the program's cursor and shows again. When the program moves its cursor itself (the
// user types), it goes there at once unless text streamed in within kQuietUs: then the
// echo is drawn and the cursor stays hidden until the stream pauses, so typing into a
// stream costs neither a cursor trip per received character nor one per key. A slow
// stream (each character after quiet, drawn and the cursor put back in its own frame)
// keeps the cursor saved at the program's cursor in the text's rendition, so each way
// back is a restore; a frame soon after such a one that draws elsewhere (the clock's
// second) puts the cursor back at once too, instead of hiding it until quiet.
//
// The renderer produces bytes (output()); writing them to the terminal, bringing the
// full screen up and taking key input are the terminal's business.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pc/host/terminal/attribute_style.h"
#include "pc/host/terminal/escape_writer.h"
#include "pc/host/terminal/look_table.h"
#include "pc/host/terminal/terminfo_strings.h"
#include "pc/hw/video.h"

namespace pc::host {

struct ScreenFrame {
  std::array<uint16_t, kScreenCells> cells{};
  int cursor_row = 0;
  int cursor_column = 0;
  uint16_t cursor_shape = 0x0607;
  bool cursor_visible = true;
  bool monochrome = false;  // the adapter is an MDA: its attribute meanings apply
  // The rows that may differ from the frame drawn before; the others are the same, and
  // neither compared nor copied again (a received character changes one row of 25).
  uint32_t changed_rows = kAllScreenRows;
};

struct RendererOptions {
  bool utf8 = true;
  // The tty turns a line feed into CR LF (ONLCR).
  bool lf_returns_carriage = false;
};

class ScreenRenderer {
 public:
  static constexpr uint64_t kQuietUs = 40'000;
  // Frames that draw at least this far apart, twice in a row, are a slower stream (300
  // baud brings a character every 33 ms; a fast line's come 8 ms apart, and one late
  // frame among them is no change of pace): each is drawn and the cursor put back in
  // the same frame, so a character costs one wake-up and none kQuietUs later.
  static constexpr uint64_t kStreamGapUs = 20'000;
  static constexpr uint64_t kNoDeadline = UINT64_MAX;
  // Frames further apart than this are no stream, however slow (45.45 baud Baudot
  // brings a character every 165 ms).
  static constexpr uint64_t kSlowStreamGapUs = 500'000;

  // Looks at the terminal's description; rows and columns are its size.
  void Begin(const TermCaps& caps, const RendererOptions& options, int rows, int columns);
  // Takes the terminal's screen; the next Render draws everything.
  void Enter();
  // Gives it back as it was (scrolling region, rendition, cursor, main screen).
  void Leave();
  // What Leave writes, from any state: for a fatal signal's handler.
  std::string LeaveBytes() const { return writer_.LeaveBytes(); }
  void Resize(int rows, int columns);
  // The next Render draws everything (after a child program's output).
  void Invalidate();

  // Draws what differs from what the terminal shows, and sees to the cursor.
  void Render(const ScreenFrame& frame, uint64_t now_us);
  // Puts the cursor back once output has been quiet; DueUs says when that is.
  void Tick(uint64_t now_us);
  uint64_t DueUs() const;

  // The bytes for the terminal; the caller writes them and clears the string.
  std::string& output() { return writer_.out(); }
  ColourMode colour_mode() const { return mode_; }

 private:
  struct Cursor {
    int row = 0, column = 0, visibility = 0;
    bool operator==(const Cursor&) const = default;
  };
  void ShowTooSmallNotice();
  void FullReset();
  void ComputeLooks(const ScreenFrame& frame, bool all);
  void TryScroll();
  void DrawRows();
  void DrawCell(int index);
  void FillGap(int row, int from, int to);
  bool GapRewritable(int row, int from, int to, const CellStyle& style) const;
  void BeforeMove(int row, int column);
  void Park();
  int DiffCount(int want_row, int shown_row) const;
  int DiffCountWith(int want_row, Look look) const;
  Look FillFor(int first_row, int last_row);

  TermWriter writer_;
  LookTable looks_;
  ColourMode mode_ = ColourMode::kNone;
  bool notice_shown_ = false;
  bool screen_valid_ = false;

  ScreenFrame frame_;
  bool frame_valid_ = false;
  std::array<Look, kScreenCells> want_{};
  std::array<Look, kScreenCells> shown_{};
  // Rows (bit r) in which want_ may differ from shown_: those the last frames changed,
  // moved or have not drawn yet; every other row is known to show what is wanted.
  uint32_t open_rows_ = 0;

  Cursor cursor_;  // the program's, in the last frame
  bool have_visible_cursor_ = false;
  Cursor last_visible_;  // the program's cursor when it last showed
  bool parked_ = false;  // the terminal's cursor is where the program's is
  bool save_before_moving_ = false;
  // The last frame wrote only on the row where the one before it ended (or where a
  // restore took it): where it ended is where a stream of text goes on, worth saving
  // before the cursor goes elsewhere.
  bool on_stream_ = false;
  int stream_row_ = -1;
  bool excursion_ = false;
  // Rows (bit r) the frame drew cells on, and those the frame before it drew on.
  uint32_t frame_rows_ = 0, last_frame_rows_ = 0;
  bool scrolled_ = false;         // the frame moved a band of rows
  bool streaming_frame_ = false;  // the frame came while output streams in
  bool paced_ = false;            // it came within kSlowStreamGapUs of the one before
  // Where the cursor was last put back.
  bool have_park_ = false;
  int park_row_ = 0, park_column_ = 0;
  // The last frame that put the cursor back was one of a slow stream, and the cursor
  // saved there is in the stream's rendition.
  bool slow_stream_saved_ = false;
  bool have_output_ = false;
  uint64_t last_output_us_ = 0;
  uint64_t last_gap_us_ = 0;  // between the last two frames that drew
  // The last frame that drew without the program moving its cursor: streamed text.
  bool have_stream_ = false;
  uint64_t last_stream_us_ = 0;
};

}  // namespace pc::host
