// The escape sequences that draw on the user's terminal, and what the terminal is known
// to be doing after them: where its cursor is (and whether it waits in the last column
// to wrap), the rendition and line-drawing set in force, the scrolling region, the
// cursor's visibility and the saved cursor (sc/rc). All of it is written into one
// buffer, which the terminal gets in one write per frame.
//
// Every placement takes the shortest way the terminal offers from where the cursor is
// known to be: absolute or relative moves, carriage return, a restore of the saved
// cursor (whose saved rendition may spare a change of colours), and the fewest
// rendition changes, with adjacent SGR sequences merged into one. Nothing is ever
// written while the cursor waits to wrap, so no write scrolls the screen by itself.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "pc/host/terminal/attribute_style.h"
#include "pc/host/terminal/terminfo_strings.h"

namespace pc::host {

struct WriterOptions {
  bool utf8 = true;
  // The tty turns a line feed into CR LF (ONLCR).
  bool lf_returns_carriage = false;
};

class TermWriter {
 public:
  static constexpr int kMaxRows = 25;
  static constexpr int kMaxColumns = 80;

  void Begin(const TermCaps& caps, const WriterOptions& options, int rows, int columns);
  void SetSize(int rows, int columns);
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  // The colours the terminal can be given (0 when it has no usable colour strings).
  int colours() const { return colours_; }
  const TermCaps& caps() const { return caps_; }

  // Bytes for the terminal, to be written in one go and then cleared.
  std::string& out() { return out_; }

  // Nothing about the terminal's state is known any more.
  void Forget();
  // Takes the screen (alternate screen, no automatic margins where they cannot be made
  // harmless, bracketed paste) and gives it back (region, rendition, cursor, margins,
  // paste marks and screen as they were); LeaveBytes are the same for a signal handler
  // to write.
  void Enter();
  void Leave();
  std::string LeaveBytes() const;

  // The whole screen in the default colours, the cursor at home.
  bool CanClear() const { return !caps_.clear.empty(); }
  void ClearScreen();

  // Whether a character can be written at a cell: never the bottom-right corner of a
  // terminal that wraps at once after the last column, which would scroll.
  bool CanWrite(int row, int column) const;
  // Puts the cursor on a cell and the rendition in a style that satisfies `look`
  // (the look of what is to be written there; `style` is the cell's own). True when the
  // cursor was there already or came back by restoring the saved cursor.
  bool Place(int row, int column, const CellStyle& style, const CellStyle& look);
  // The same for the cursor or the rendition alone.
  void MoveTo(int row, int column);
  void Style(const CellStyle& style, const CellStyle& look);
  // A rendition for what erasing and scrolling fill with (`look` a blank's): its
  // background as it is, never a reversed pair's foreground.
  void FillStyle(const CellStyle& style, const CellStyle& look);
  // The glyph of a code page 437 code at the cursor, which then moves on.
  void Glyph(uint8_t code);
  // Plain text (ASCII) at the cursor, for the notice; cut at the right margin.
  void Text(const std::string& text);

  // Scrolling a band of rows: up moves the rows up (new lines at the bottom), down the
  // other way. The band's new rows are blank in the rendition's background on a
  // terminal that erases with it (bce), else in the default colours; the region stays
  // set on the band afterwards.
  bool CanScroll(bool down) const;
  void Scroll(int top, int bottom, int lines, bool down);
  void SetRegion(int top, int bottom);
  bool RegionIs(int top, int bottom) const {
    return region_known_ && region_top_ == top && region_bottom_ == bottom;
  }
  bool region_known() const { return region_known_; }
  int region_top() const { return region_top_; }
  int region_bottom() const { return region_bottom_; }
  bool ErasesInRendition() const { return caps_.bce; }

  // 0 hidden, 1 normal, 2 very visible.
  void Visibility(int visibility);
  int visibility() const { return visibility_known_ ? visibility_ : -1; }
  // Saves the cursor (and, with DECSC, its rendition) to come back to with one restore.
  void Save();
  int saved_row() const { return saved_.row; }
  int saved_column() const { return saved_.column; }
  // A cursor is saved on this row, or at this place.
  bool SavedOnRow(int row) const { return saved_valid_ && saved_.row == row; }
  bool SavedAt(int row, int column) const { return SavedOnRow(row) && saved_.column == column; }
  // The rendition in force after a restore.
  CellStyle StyleAfterRestore() const { return rc_restores_rendition_ ? saved_.style : style_; }
  // The rendition in force is known and a restore keeps it.
  bool RestoreKeepsStyle() const { return style_known() && StyleAfterRestore() == style_; }
  void Restore();
  // The bytes of a restore alone (for the cursor, whose rendition does not matter).
  size_t RestoreBytes() const { return caps_.rc.size(); }
  // The bytes Place would write for a cell, and those of a restore followed by the
  // rendition for it.
  size_t PlaceCost(int row, int column, const CellStyle& style, const CellStyle& look) const;
  // A restore and a move along the saved cursor's row to the cell, with the rendition
  // for it; nothing when the cell is not on that row.
  std::optional<size_t> RestoreAndMoveCost(int row, int column, const CellStyle& style,
                                           const CellStyle& look) const;
  size_t RestoreCost(const CellStyle& style, const CellStyle& look) const;

  bool known() const { return known_; }
  bool pending_wrap() const { return pending_; }
  int row() const { return row_; }
  int column() const { return column_; }
  bool At(int row, int column) const {
    return known_ && !pending_ && row_ == row && column_ == column;
  }
  bool style_known() const { return style_known_; }
  const CellStyle& style() const { return style_; }
  // The bytes a move to a cell would take from here (for choosing between ways).
  size_t MoveCost(int row, int column) const { return MoveSeq(row, column).size(); }
  // The style the terminal shows for one that asks for more than it has (no blink ...).
  CellStyle Displayable(CellStyle style) const;

 private:
  // smam on a terminal whose margins wrap by default; nothing elsewhere.
  std::string AutoMarginsOn() const;
  struct StyleChange {
    std::string bytes;
    CellStyle result;
    int acs = -1;  // the line-drawing set afterwards: -1 as before, 0 off, 1 on
  };
  struct Saved {
    int row = 0, column = 0;
    CellStyle style;
    bool style_known = false;
    bool acs_on = false, acs_known = false;
  };

  std::string MoveSeq(int row, int column) const;
  // The shortest move along a row between columns (from -1: the column is not known).
  std::optional<std::string> AlongRow(int from, int to) const;
  std::optional<std::string> Horizontal(int from, int to) const;
  std::optional<std::string> Vertical(int from, int to, bool at_column_zero) const;
  std::string Cup(int row, int column) const;
  // The change to a rendition in which a glyph (or, with `fill`, what erasing fills
  // with) looks as `look` asks.
  StyleChange StyleSeq(const CellStyle& from, bool from_known, const CellStyle& style,
                       const CellStyle& look, bool fill = false) const;
  std::optional<StyleChange> Incremental(const CellStyle& from, const CellStyle& to) const;
  StyleChange Reset(const CellStyle& to) const;
  void ApplyStyle(const StyleChange& change);
  // Writes a move found for the cell and takes the cursor there.
  void MoveWith(const std::string& move, int row, int column);
  void Acs(bool on);
  void Advance();

  TermCaps caps_;
  WriterOptions options_;
  int rows_ = kMaxRows;
  int columns_ = kMaxColumns;
  int colours_ = 0;
  bool wraps_at_once_ = false;  // am without xenl and no way to turn it off
  bool margins_turned_off_ = false;
  bool rc_restores_rendition_ = false;
  bool sgr0_ends_acs_ = false;
  bool ind_is_line_feed_ = false;

  std::vector<std::string> cup_;  // kMaxRows x kMaxColumns
  std::array<std::string, kMaxColumns + 1> cuf_, cub_, hpa_;
  std::array<std::string, kMaxRows + 1> cuu_, cud_, vpa_;
  // Colours 0-255, then the 16 PC colours as direct colours (kDirectColour + n).
  std::array<std::string, 256 + 16> setaf_, setab_;
  bool direct_colour_ = false;
  static size_t ColourIndex(int colour) {
    return static_cast<size_t>(colour >= kDirectColour ? 256 + colour - kDirectColour : colour);
  }
  std::array<std::string, 32> sgr_;  // by bold, blink, underline, reverse, acs
  std::array<char, 128> acs_map_{};

  std::string out_;
  bool known_ = false;
  bool pending_ = false;
  int row_ = 0, column_ = 0;
  bool style_known_ = false;
  CellStyle style_;
  bool acs_known_ = false;
  bool acs_on_ = false;
  bool region_known_ = false;
  int region_top_ = 0, region_bottom_ = 0;
  bool visibility_known_ = false;
  int visibility_ = 1;
  bool saved_valid_ = false;
  Saved saved_;
};

}  // namespace pc::host
