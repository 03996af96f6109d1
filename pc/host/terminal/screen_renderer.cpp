#include "pc/host/terminal/screen_renderer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace pc::host {
namespace {

// A row counts as moved when at most this many of its cells differ from the row it
// came from (text written in the same frame as the scroll).
constexpr int kMovedRowTolerance = 8;
// Unchanged cells between two changed ones on a row are written again rather than
// skipped when that is shorter; never more than this many.
constexpr int kMaxGap = 4;
// Fewer changed cells than this are simply drawn.
constexpr int kMinScrollGain = 8;
// What setting a new scrolling region costs, in cells: its sequence and a cursor move.
constexpr int kNewRegionCost = 16;

Look* RowOf(std::array<Look, kScreenCells>& cells, int row) {
  return cells.data() + row * kScreenColumns;
}
const Look* RowOf(const std::array<Look, kScreenCells>& cells, int row) {
  return cells.data() + row * kScreenColumns;
}

bool RowsEqual(const Look* a, const Look* b) {
  return std::memcmp(a, b, sizeof(Look) * kScreenColumns) == 0;
}

}  // namespace

void ScreenRenderer::Begin(const TermCaps& caps, const RendererOptions& options, int rows,
                           int columns) {
  writer_.Begin(caps, {options.utf8, options.lf_returns_carriage}, rows, columns);
  mode_ = ColourModeFor(writer_.colours(), caps.direct_colour);
  const bool sgr = !caps.sgr.empty();
  looks_.Build(mode_, {sgr || !caps.bold.empty(), sgr || !caps.blink.empty(),
                       sgr || !caps.smul.empty(), sgr || !caps.rev.empty()});
  notice_shown_ = false;
  screen_valid_ = false;
  frame_valid_ = false;
  parked_ = false;
  have_visible_cursor_ = false;
  have_output_ = false;
  have_stream_ = false;
}

void ScreenRenderer::Enter() {
  writer_.Enter();
  Invalidate();
}

void ScreenRenderer::Leave() {
  writer_.Leave();
  Invalidate();
}

void ScreenRenderer::Resize(int rows, int columns) {
  writer_.SetSize(rows, columns);
  Invalidate();
}

void ScreenRenderer::Invalidate() {
  writer_.Forget();
  screen_valid_ = false;
  notice_shown_ = false;
  parked_ = false;
  have_park_ = false;
  slow_stream_saved_ = false;
}

void ScreenRenderer::ShowTooSmallNotice() {
  if (notice_shown_) return;
  writer_.ClearScreen();
  char line[96];
  std::snprintf(line, sizeof line, "This program needs a terminal of 80 x 25;");
  writer_.MoveTo(0, 0);
  writer_.Text(line);
  if (writer_.rows() > 1) {
    std::snprintf(line, sizeof line, "this one is %d x %d. Please enlarge it.", writer_.columns(),
                  writer_.rows());
    writer_.MoveTo(1, 0);
    writer_.Text(line);
  }
  writer_.Visibility(0);
  notice_shown_ = true;
  screen_valid_ = false;
  parked_ = true;
}

void ScreenRenderer::FullReset() {
  if (writer_.CanClear()) {
    writer_.ClearScreen();
    shown_.fill(looks_.BlankIn(CellStyle{}));
  } else {
    shown_.fill(kUnknownLook);
  }
  open_rows_ = kAllScreenRows;
  screen_valid_ = true;
  notice_shown_ = false;
  parked_ = false;
}

// The looks of the frame's cells, only for the rows that changed since the last frame
// unless everything has to be looked at again.
// The frame is kept as the one drawn before the next.
void ScreenRenderer::ComputeLooks(const ScreenFrame& frame, bool all) {
  for (int r = 0; r < kScreenRows; ++r) {
    const size_t first = static_cast<size_t>(r * kScreenColumns);
    if (!all && ((frame.changed_rows & ScreenRowBit(r)) == 0 ||
                 std::memcmp(&frame.cells[first], &frame_.cells[first],
                             sizeof(uint16_t) * kScreenColumns) == 0)) {
      continue;
    }
    for (size_t i = first; i < first + kScreenColumns; ++i) {
      want_[i] = looks_.LookOf(frame.cells[i], frame.monochrome);
    }
    std::memcpy(&frame_.cells[first], &frame.cells[first], sizeof(uint16_t) * kScreenColumns);
    open_rows_ |= ScreenRowBit(r);
  }
  frame_.cursor_row = frame.cursor_row;
  frame_.cursor_column = frame.cursor_column;
  frame_.cursor_shape = frame.cursor_shape;
  frame_.cursor_visible = frame.cursor_visible;
  frame_.monochrome = frame.monochrome;
}

void ScreenRenderer::Render(const ScreenFrame& frame, uint64_t now_us) {
  if (writer_.rows() < kScreenRows || writer_.columns() < kScreenColumns) {
    ShowTooSmallNotice();
    frame_valid_ = false;
    return;
  }
  if (!screen_valid_) FullReset();
  ComputeLooks(frame, !frame_valid_ || frame.monochrome != frame_.monochrome);
  frame_valid_ = true;

  Cursor cursor;
  cursor.visibility = CursorVisibility(frame.cursor_shape, frame.cursor_visible, frame.monochrome);
  cursor.row = std::clamp(frame.cursor_row, 0, kScreenRows - 1);
  cursor.column = std::clamp(frame.cursor_column, 0, kScreenColumns - 1);
  cursor_ = cursor;
  // The program moved its cursor itself (a frame with the cursor hidden is one drawn
  // in the middle of its drawing, and does not count).
  const bool moved = cursor.visibility > 0 && (!have_visible_cursor_ || !(cursor == last_visible_));
  if (cursor.visibility > 0) {
    last_visible_ = cursor;
    have_visible_cursor_ = true;
  }

  // Only the open rows can differ; those that do not are closed again.
  for (int r = 0; r < kScreenRows; ++r) {
    if ((open_rows_ & ScreenRowBit(r)) != 0 && RowsEqual(RowOf(want_, r), RowOf(shown_, r))) {
      open_rows_ &= ~ScreenRowBit(r);
    }
  }
  const bool changes = open_rows_ != 0;
  const uint64_t gap = have_output_ ? now_us - last_output_us_ : kNoDeadline;
  const bool slower_pace = gap >= kStreamGapUs && last_gap_us_ >= kStreamGapUs;
  const bool streaming = gap < kQuietUs && !slower_pace;
  // At a slower stream's pace the cursor goes back with every frame, so a key typed
  // into it shows the cursor at once too, as it would with no stream.
  const bool stream_recent = have_stream_ && now_us - last_stream_us_ < kQuietUs && !slower_pace;
  // Typing into a stream: the echo is drawn at once, but the cursor stays hidden with the
  // stream and comes back only when the stream pauses (Tick), so a key costs its echo
  // and no trip of the cursor. Typing without a stream shows the cursor at once.
  // A frame soon after one that put the cursor back, drawing where that one did not (the
  // clock's second after a character of a slow stream), is no stream going on: the
  // cursor goes back at once, as it did after the frame before, instead of hiding and
  // coming back with a frame of its own once it is quiet.
  const bool goes_on = !parked_ || (open_rows_ & ~frame_rows_) == 0;
  const bool stay_away = moved ? stream_recent : changes && streaming && goes_on;
  if (changes) {
    if (stay_away || cursor.visibility == 0) writer_.Visibility(0);
    save_before_moving_ = !parked_ && on_stream_;
    stream_row_ = writer_.known() ? writer_.row() : -1;
    excursion_ = false;
    last_frame_rows_ = frame_rows_;
    frame_rows_ = 0;
    scrolled_ = false;
    streaming_frame_ = streaming;
    paced_ = have_output_ && now_us - last_output_us_ < kSlowStreamGapUs;
    TryScroll();
    DrawRows();
    on_stream_ = !excursion_;
    if (!writer_.At(cursor.row, cursor.column)) parked_ = false;
    have_output_ = true;
    last_output_us_ = now_us;
    last_gap_us_ = gap;
    if (!moved) {
      have_stream_ = true;
      last_stream_us_ = now_us;
    }
  }
  if (cursor.visibility == 0) {
    writer_.Visibility(0);
    parked_ = true;
    return;
  }
  if (stay_away) {
    writer_.Visibility(0);
    parked_ = false;
    return;
  }
  if (!changes && !moved && !parked_ && streaming) return;  // Tick brings it back
  Park();
}

void ScreenRenderer::Park() {
  const int row = cursor_.row, column = cursor_.column;
  if (!writer_.At(row, column)) {
    const bool saved_here = writer_.SavedAt(row, column);
    // A slow stream: the frame drew on the row the one before it drew on, a character
    // time of the slowest line or so before, from the cursor and back to it, and moved
    // nothing. Its text comes a character a frame, so the way back is the one taken
    // most often, and the rendition in force is the text's. (The clock's second alone
    // is no such stream: its colours kept with the cursor would cost the text that
    // follows a change of colours.)
    const bool slow_stream = !on_stream_ && !scrolled_ && paced_ && frame_rows_ != 0 &&
                             (frame_rows_ & (frame_rows_ - 1)) == 0 &&
                             frame_rows_ == last_frame_rows_ && have_park_ && park_row_ == row &&
                             park_column_ == column;
    const bool same_rendition = writer_.RestoreKeepsStyle();
    if (!parked_ && on_stream_) {
      // Where the last write ended is where the next one most likely starts.
      writer_.Save();
      writer_.MoveTo(row, column);
      slow_stream_saved_ = false;
    } else if (saved_here && (same_rendition || (!slow_stream && slow_stream_saved_)) &&
               writer_.RestoreBytes() < writer_.MoveCost(row, column)) {
      // Back with a restore. In another rendition only right after the slow stream's
      // own frames (a trip to the clock between two characters): the rendition saved
      // here is the stream's, which its next character needs.
      writer_.Restore();
      slow_stream_saved_ = slow_stream;
    } else {
      writer_.MoveTo(row, column);
      // Kept here, the cursor saved also brings back the stream's rendition after a trip
      // elsewhere (the clock).
      if (slow_stream) writer_.Save();
      slow_stream_saved_ = slow_stream;
    }
  }
  writer_.Visibility(cursor_.visibility);
  parked_ = true;
  have_park_ = true;
  park_row_ = row;
  park_column_ = column;
}

void ScreenRenderer::Tick(uint64_t now_us) {
  if (!screen_valid_ || parked_ || cursor_.visibility == 0) return;
  if (now_us - last_output_us_ < kQuietUs) return;
  Park();
}

uint64_t ScreenRenderer::DueUs() const {
  if (!screen_valid_ || parked_ || cursor_.visibility == 0) return kNoDeadline;
  return last_output_us_ + kQuietUs;
}

void ScreenRenderer::BeforeMove(int row, int column) {
  if (!save_before_moving_ || writer_.At(row, column)) return;
  if (writer_.known() && writer_.row() == row && writer_.MoveCost(row, column) <= 4) return;
  save_before_moving_ = false;
  // A cursor saved earlier on this row in the rendition in force brings us back with a
  // restore and a short move; kept, it also stays where the row's next line starts.
  if (writer_.known() && writer_.SavedOnRow(writer_.row()) && writer_.RestoreKeepsStyle()) return;
  // Leaving the place where streamed output goes on: a restore will bring us back.
  writer_.Save();
}

int ScreenRenderer::DiffCount(int want_row, int shown_row) const {
  const Look* a = RowOf(want_, want_row);
  const Look* b = RowOf(shown_, shown_row);
  int n = 0;
  for (int c = 0; c < kScreenColumns; ++c) n += a[c] != b[c] ? 1 : 0;
  return n;
}

int ScreenRenderer::DiffCountWith(int want_row, Look look) const {
  const Look* a = RowOf(want_, want_row);
  int n = 0;
  for (int c = 0; c < kScreenColumns; ++c) n += a[c] != look ? 1 : 0;
  return n;
}

// What a terminal fills new rows with: blanks in the background most wanted there, when
// it erases in the rendition's background.
Look ScreenRenderer::FillFor(int first_row, int last_row) {
  if (!writer_.ErasesInRendition()) return looks_.BlankIn(CellStyle{});
  for (int r = first_row; r <= last_row; ++r) {
    const Look* row = RowOf(want_, r);
    for (int c = 0; c < kScreenColumns; ++c) {
      const CellStyle& s = looks_.StyleOfLook(row[c]);
      if (LookTable::GlyphOf(row[c]) == ' ' && s.fg == kAnyColour) return row[c];
    }
  }
  return looks_.BlankIn(CellStyle{});
}

void ScreenRenderer::TryScroll() {
  const bool up_ok = writer_.CanScroll(false), down_ok = writer_.CanScroll(true);
  if (!up_ok && !down_ok) return;
  // diff[r][s]: the cells in which row r of the frame differs from row s on the screen.
  std::array<std::array<int, kScreenRows>, kScreenRows> diff{};
  int changed_cells = 0;
  for (int r = 0; r < kScreenRows; ++r) {
    if ((open_rows_ & ScreenRowBit(r)) == 0) continue;
    diff[static_cast<size_t>(r)][static_cast<size_t>(r)] = DiffCount(r, r);
    changed_cells += diff[static_cast<size_t>(r)][static_cast<size_t>(r)];
  }
  // A few cells are drawn faster than any scroll could spare.
  if (changed_cells < kMinScrollGain) return;
  for (int r = 0; r < kScreenRows; ++r) {
    for (int t = 0; t < kScreenRows; ++t) {
      if (t != r && !RowsEqual(RowOf(want_, r), RowOf(shown_, t))) {
        diff[static_cast<size_t>(r)][static_cast<size_t>(t)] = DiffCount(r, t);
      }
    }
  }
  const auto d = [&diff](int r, int t) {
    return diff[static_cast<size_t>(r)][static_cast<size_t>(t)];
  };

  struct Plan {
    int top = 0, bottom = 0, lines = 0;
    bool down = false;
    int gain = 0;
  } best;
  // A band [top, bottom] moved by `lines`, its new rows [fresh_first, fresh_last]: the
  // cells it spares against drawing the band as it is, less the cost of the scroll.
  const auto consider = [&](int top, int bottom, int lines, bool down, int fresh_first,
                            int fresh_last, int moved_cost) {
    int base = 0;
    for (int r = top; r <= bottom; ++r) base += d(r, r);
    const Look fill = FillFor(fresh_first, fresh_last);
    int cost = moved_cost + lines + (writer_.RegionIs(top, bottom) ? 0 : kNewRegionCost);
    for (int r = fresh_first; r <= fresh_last; ++r) cost += DiffCountWith(r, fill);
    // Of bands that spare as much, the widest: it stays the region for the next scroll.
    const int gain = base - cost;
    if (gain > best.gain ||
        (gain == best.gain && gain > 0 && bottom - top > best.bottom - best.top)) {
      best = {top, bottom, lines, down, gain};
    }
  };
  for (int k = 1; k < kScreenRows; ++k) {
    for (int edge = 0; edge < kScreenRows; ++edge) {
      if (d(edge, edge) == 0) continue;  // a band's new rows are among the changed ones
      if (up_ok && edge - k >= 0) {
        // Up: rows above the new ones came from k rows lower.
        int moved = 0;
        for (int top = edge - k; top >= 0 && d(top, top + k) <= kMovedRowTolerance; --top) {
          moved += d(top, top + k);
          consider(top, edge, k, false, edge - k + 1, edge, moved);
        }
      }
      if (down_ok && edge + k < kScreenRows) {
        int moved = 0;
        for (int bottom = edge + k;
             bottom < kScreenRows && d(bottom, bottom - k) <= kMovedRowTolerance; ++bottom) {
          moved += d(bottom, bottom - k);
          consider(edge, bottom, k, true, edge, edge + k - 1, moved);
        }
      }
    }
  }
  if (best.gain <= 0) return;

  const int fresh_first = best.down ? best.top : best.bottom - best.lines + 1;
  const int fresh_last = best.down ? best.top + best.lines - 1 : best.bottom;
  Look fill = FillFor(fresh_first, fresh_last);
  if (writer_.ErasesInRendition()) {
    const CellStyle& look = looks_.StyleOfLook(fill);
    writer_.FillStyle(CellStyle{-1, look.bg}, look);
    fill = looks_.BlankIn(writer_.style());
  }
  BeforeMove(best.down ? best.top : best.bottom, writer_.known() ? writer_.column() : 0);
  if (!writer_.ErasesInRendition()) {
    // A terminal may erase in more than its description says (GNU screen with bce on,
    // tmux under another name, some in the reverse or underline in force too): in the
    // default rendition the new rows are blank in the default colours on all of them.
    writer_.FillStyle(CellStyle{}, CellStyle{});
  }
  scrolled_ = true;
  writer_.Scroll(best.top, best.bottom, best.lines, best.down);

  const int keep = best.bottom - best.top + 1 - best.lines;
  const size_t row_bytes = sizeof(Look) * kScreenColumns;
  if (best.down) {
    std::memmove(RowOf(shown_, best.top + best.lines), RowOf(shown_, best.top),
                 row_bytes * static_cast<size_t>(keep));
  } else {
    std::memmove(RowOf(shown_, best.top), RowOf(shown_, best.top + best.lines),
                 row_bytes * static_cast<size_t>(keep));
  }
  for (int r = fresh_first; r <= fresh_last; ++r) {
    std::fill_n(RowOf(shown_, r), kScreenColumns, fill);
  }
  for (int r = best.top; r <= best.bottom; ++r) open_rows_ |= ScreenRowBit(r);
}

void ScreenRenderer::DrawCell(int index) {
  const int row = index / kScreenColumns, column = index % kScreenColumns;
  const Look look = want_[static_cast<size_t>(index)];
  if (shown_[static_cast<size_t>(index)] == look) return;  // written on the way
  if (!writer_.CanWrite(row, column)) {
    shown_[static_cast<size_t>(index)] = look;  // as near as such a terminal gets
    return;
  }
  const CellStyle& style =
      looks_.DrawStyle(frame_.cells[static_cast<size_t>(index)], frame_.monochrome);
  const CellStyle& look_style = looks_.StyleOfLook(look);
  const bool on_row = writer_.known() && !writer_.pending_wrap() && writer_.row() == row &&
                      writer_.column() < column;
  bool resumed = false;
  if (!on_row && writer_.SavedOnRow(row) && writer_.saved_column() < column &&
      column - writer_.saved_column() <= kMaxGap &&
      GapRewritable(row, writer_.saved_column(), column, writer_.StyleAfterRestore())) {
    // Back to where the stream of text stopped, a few unchanged cells short of this one.
    const size_t gap = static_cast<size_t>(column - writer_.saved_column());
    if (writer_.RestoreCost(style, look_style) + gap <
        writer_.PlaceCost(row, column, style, look_style)) {
      writer_.Restore();
      resumed = true;
    }
  }
  if (resumed || on_row) FillGap(row, writer_.column(), column);
  BeforeMove(row, column);
  if (writer_.Place(row, column, style, look_style) || resumed) {
    if (writer_.SavedOnRow(row)) stream_row_ = row;
  }
  // Text going on left of the saved cursor in its rendition (a new line of the stream):
  // saved here instead, a restore and a move to the right reach all of the row.
  if (writer_.SavedOnRow(row) && column < writer_.saved_column() &&
      writer_.StyleAfterRestore() == writer_.style()) {
    writer_.Save();
  }
  if (row != stream_row_) {
    excursion_ = true;
  } else if (streaming_frame_ && on_stream_ && !writer_.SavedOnRow(row)) {
    // Text streaming in with no cursor saved on its row (it was saved elsewhere, or
    // never): saved here, it becomes the row's start at the next new line, where the
    // side bars go back to the text with a restore.
    writer_.Save();
  }
  frame_rows_ |= ScreenRowBit(row);
  writer_.Glyph(LookTable::GlyphOf(look));
  shown_[static_cast<size_t>(index)] = look;
}

// Writes the unchanged cells between two changed ones again when that is shorter than
// moving over them: plain ASCII that the rendition in force already shows as it is (a
// blank in a reversed rendition too, where its foreground is the blank's colour).
bool ScreenRenderer::GapRewritable(int row, int from, int to, const CellStyle& style) const {
  for (int c = from; c < to; ++c) {
    const Look look = want_[static_cast<size_t>(row * kScreenColumns + c)];
    const uint8_t glyph = LookTable::GlyphOf(look);
    if (glyph < 0x20 || glyph >= 0x7F || !writer_.CanWrite(row, c) ||
        !WritesAs(style, looks_.StyleOfLook(look))) {
      return false;
    }
  }
  return true;
}

void ScreenRenderer::FillGap(int row, int from, int to) {
  const int gap = to - from;
  if (gap <= 0 || gap > kMaxGap || !writer_.At(row, from) || !writer_.style_known() ||
      !GapRewritable(row, from, to, writer_.style())) {
    return;
  }
  if (static_cast<size_t>(gap) >= writer_.MoveCost(row, to)) return;
  for (int c = from; c < to; ++c) {
    const size_t i = static_cast<size_t>(row * kScreenColumns + c);
    writer_.Glyph(LookTable::GlyphOf(want_[i]));
    shown_[i] = want_[i];
  }
}

void ScreenRenderer::DrawRows() {
  // The cursor's row first, from the cursor on: a stream of text goes on where it was.
  const int cursor_row = writer_.known() && writer_.row() < kScreenRows ? writer_.row() : -1;
  std::array<int, kScreenRows + 1> order{};
  int n = 0;
  if (cursor_row >= 0) order[static_cast<size_t>(n++)] = cursor_row;
  for (int r = 0; r < kScreenRows; ++r) {
    if (r != cursor_row) order[static_cast<size_t>(n++)] = r;
  }
  for (int i = 0; i < n; ++i) {
    const int row = order[static_cast<size_t>(i)];
    const Look* want = RowOf(want_, row);
    const Look* shown = RowOf(shown_, row);
    if ((open_rows_ & ScreenRowBit(row)) == 0 || RowsEqual(want, shown)) continue;
    std::array<int, kScreenColumns> changed{};
    int count = 0;
    for (int c = 0; c < kScreenColumns; ++c) {
      if (want[c] != shown[c]) changed[static_cast<size_t>(count++)] = c;
    }
    int start = 0;
    if (row == cursor_row && !writer_.pending_wrap()) {
      while (start < count && changed[static_cast<size_t>(start)] < writer_.column()) ++start;
      if (start == count) start = 0;
    }
    for (int k = 0; k < count; ++k) {
      const int j = (start + k) % count;
      const int column = changed[static_cast<size_t>(j)];
      DrawCell(row * kScreenColumns + column);
      if (k + 1 < count) {
        const int next = changed[static_cast<size_t>((j + 1) % count)];
        if (next > column) FillGap(row, column + 1, next);
      }
    }
  }
  // Every cell that differed is drawn (or, where the terminal cannot write, taken as shown).
  open_rows_ = 0;
}

}  // namespace pc::host
