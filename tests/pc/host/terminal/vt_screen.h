// A small VT100/xterm-style terminal for the renderer tests: it takes the bytes the
// renderer sends and keeps the screen they make (characters with their colours and
// attributes), the cursor, the scrolling region, the saved cursor, the alternate screen
// and the character sets, closely enough to tell whether the terminal shows the frame.
// Sequences it does not know are collected in errors(), so a test sees anything the
// renderer sends that a terminal might take differently. libvterm (libvterm_screen.h)
// checks the same frames independently; this one stays for what libvterm cannot tell:
// terminals that erase in the default colours or wrap at once, sequences a terminal
// would not know, and the cursor, region and screen the renderer leaves behind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc::host::test {

// A direct colour: kDirect | 0xRRGGBB.
inline constexpr int kDirect = 1 << 24;

struct VtCell {
  char32_t ch = U' ';
  int fg = -1, bg = -1;
  bool bold = false, blink = false, underline = false, reverse = false;
};

class VtScreen {
 public:
  // bce: erasing and scrolling fill in the current background, as xterm and tmux do;
  // xenl: after the last column the cursor waits to wrap until the next character
  // (else it wraps at once).
  VtScreen(int rows, int columns, bool bce, bool xenl = true);

  void Feed(std::string_view bytes);
  void Resize(int rows, int columns);

  const VtCell& At(int row, int column) const { return cells_[Index(row, column)]; }
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  int cursor_row() const { return row_; }
  int cursor_column() const { return column_; }
  bool cursor_visible() const { return cursor_visible_; }
  bool alternate_screen() const { return alternate_; }
  int region_top() const { return top_; }
  int region_bottom() const { return bottom_; }
  bool attributes_plain() const;
  // The meta key's modes: the eighth bit set (1034), Esc sent before the key (1036).
  bool meta_eighth_bit() const { return meta_eighth_bit_; }
  bool meta_sends_escape() const { return meta_sends_escape_; }
  bool autowrap() const { return autowrap_; }
  // Pastes are marked (2004).
  bool bracketed_paste() const { return bracketed_paste_; }
  const std::vector<std::string>& errors() const { return errors_; }
  // The screen as text, one line per row, for messages.
  std::string Text() const;

 private:
  size_t Index(int row, int column) const { return static_cast<size_t>(row * columns_ + column); }
  void Print(char32_t ch);
  void LineFeed();
  void ReverseIndex();
  void ScrollUp(int top, int bottom, int n);
  void ScrollDown(int top, int bottom, int n);
  void EraseCells(int row, int from, int to);
  void Csi(char final, const std::string& params, bool private_mode);
  void Sgr(const std::vector<int>& params);
  void Error(const std::string& what);
  VtCell Blank() const;

  int rows_, columns_;
  bool bce_;
  bool xenl_;
  std::vector<VtCell> cells_;
  std::vector<VtCell> main_cells_;
  int row_ = 0, column_ = 0;
  bool pending_ = false;
  bool autowrap_ = true;
  bool bracketed_paste_ = false;
  int top_ = 0, bottom_ = 0;
  VtCell pen_;
  bool cursor_visible_ = true;
  bool alternate_ = false;
  bool meta_eighth_bit_ = true, meta_sends_escape_ = false;  // xterm's defaults
  bool saved_meta_eighth_bit_ = true, saved_meta_sends_escape_ = false;
  // Character sets: G0 and G1 designations ('B' ASCII, '0' line drawing), shift state.
  char g0_ = 'B', g1_ = 'B';
  bool shifted_ = false;
  struct Saved {
    int row = 0, column = 0;
    VtCell pen;
    char g0 = 'B', g1 = 'B';
    bool shifted = false;
  } saved_;

  // Parser state.
  enum class State { kGround, kEscape, kCsi, kCharset } state_ = State::kGround;
  std::string sequence_;
  char charset_slot_ = '(';
  uint32_t utf8_ = 0;
  int utf8_left_ = 0;
  std::vector<std::string> errors_;
};

// The Unicode character the DEC line-drawing set shows for an ASCII key, or the key.
char32_t DecGraphic(char key);

}  // namespace pc::host::test
