#include "pc/host/terminal/escape_writer.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "pc/host/terminal/cp437.h"
#include "pc/host/terminal/glyph_text.h"

namespace pc::host {
namespace {

constexpr std::string_view kDecsc = "\0337";

// The pieces of one rendition change: a reset, four attributes, the default colours and
// two colours at the most. Fixed room, as the renderer weighs several changes a cell.
class SgrPieces {
 public:
  void push_back(std::string_view piece) { pieces_[count_++] = piece; }
  const std::string_view* begin() const { return pieces_.data(); }
  const std::string_view* end() const { return pieces_.data() + count_; }

 private:
  std::array<std::string_view, 8> pieces_{};
  size_t count_ = 0;
};

// Joins the pieces of a rendition change, with every SGR sequence (ESC [ params m)
// among them merged into one; other bytes (shift in, charset designations) keep their
// order after it: they are independent of the rendition.
std::string MergeSgr(const SgrPieces& pieces) {
  std::string sgr = "\033[", rest;
  bool any = false;
  for (std::string_view piece : pieces) {
    size_t i = 0;
    while (i < piece.size()) {
      if (piece[i] == '\033' && i + 1 < piece.size() && piece[i + 1] == '[') {
        size_t j = i + 2;
        while (j < piece.size() && ((piece[j] >= '0' && piece[j] <= '9') || piece[j] == ';')) ++j;
        if (j < piece.size() && piece[j] == 'm') {
          std::string_view p = piece.substr(i + 2, j - i - 2);
          if (any) sgr.push_back(';');
          sgr.append(p.empty() ? std::string_view("0") : p);
          any = true;
          i = j + 1;
          continue;
        }
      }
      rest.push_back(piece[i]);
      ++i;
    }
  }
  if (!any) return rest;
  sgr.push_back('m');
  sgr.append(rest);
  return sgr;
}

// Alt keys as Esc and the key (xterm's metaSendsEscape, 1036) while the screen is ours,
// saved before and restored after (XTSAVE, XTRESTORE) with the meta mode (1034) that
// smm and rmm set; a terminal that cannot restore is left with both off.
constexpr char kAltKeysOn[] = "\033[?1034;1036s\033[?1036h";
constexpr char kAltKeysOff[] = "\033[?1036l\033[?1034;1036r";
// Bracketed paste, where the description does not name it (BE, BD): pasted text arrives
// marked, so that what it holds presses no keys.
constexpr char kPasteMarksOn[] = "\033[?2004h";
constexpr char kPasteMarksOff[] = "\033[?2004l";

// A PC colour as a direct colour: through the description's own setaf or setab where
// it takes 0xRRGGBB (2^24 colours), else in the ISO 8613-6 form most terminals take.
std::string DirectColourSeq(const std::string& cap, int colours, int sgr, int pc_colour) {
  const uint32_t rgb = PcColourRgb(pc_colour);
  if (colours >= (1 << 24)) return ExpandCap(cap, static_cast<int>(rgb));
  return "\033[" + std::to_string(sgr) + ";2;" + std::to_string(rgb >> 16) + ";" +
         std::to_string(rgb >> 8 & 0xFF) + ";" + std::to_string(rgb & 0xFF) + "m";
}

int SgrIndex(const CellStyle& s, bool acs) {
  return (s.bold ? 1 : 0) | (s.blink ? 2 : 0) | (s.underline ? 4 : 0) | (s.reverse ? 8 : 0) |
         (acs ? 16 : 0);
}

}  // namespace

void TermWriter::Begin(const TermCaps& caps, const WriterOptions& options, int rows, int columns) {
  caps_ = caps;
  options_ = options;
  colours_ = caps.setaf.empty() || caps.setab.empty() ? 0 : caps.colours;
  margins_turned_off_ = caps.am && !caps.xenl && !caps.rmam.empty();
  wraps_at_once_ = caps.am && !caps.xenl && caps.rmam.empty();
  rc_restores_rendition_ = caps.sc == kDecsc;
  sgr0_ends_acs_ = !caps.rmacs.empty() && caps.sgr0.find(caps.rmacs) != std::string::npos;
  ind_is_line_feed_ = caps.ind.find('\n') != std::string::npos;

  cup_.assign(static_cast<size_t>(kMaxRows * kMaxColumns), {});
  for (int r = 0; r < kMaxRows; ++r) {
    for (int c = 0; c < kMaxColumns; ++c) {
      cup_[static_cast<size_t>(r * kMaxColumns + c)] = ExpandCap(caps.cup, r, c);
    }
  }
  for (int n = 0; n <= kMaxColumns; ++n) {
    cuf_[static_cast<size_t>(n)] = ExpandCap(caps.cuf, n);
    cub_[static_cast<size_t>(n)] = ExpandCap(caps.cub, n);
    hpa_[static_cast<size_t>(n)] = ExpandCap(caps.hpa, n);
  }
  for (int n = 0; n <= kMaxRows; ++n) {
    cuu_[static_cast<size_t>(n)] = ExpandCap(caps.cuu, n);
    cud_[static_cast<size_t>(n)] = ExpandCap(caps.cud, n);
    vpa_[static_cast<size_t>(n)] = ExpandCap(caps.vpa, n);
  }
  for (int n = 0; n < 256; ++n) {
    setaf_[static_cast<size_t>(n)] = n < colours_ ? ExpandCap(caps.setaf, n) : std::string();
    setab_[static_cast<size_t>(n)] = n < colours_ ? ExpandCap(caps.setab, n) : std::string();
  }
  direct_colour_ = colours_ > 0 && caps.direct_colour;
  for (int n = 0; n < 16; ++n) {
    const size_t i = ColourIndex(kDirectColour + n);
    setaf_[i] = direct_colour_ ? DirectColourSeq(caps.setaf, colours_, 38, n) : std::string();
    setab_[i] = direct_colour_ ? DirectColourSeq(caps.setab, colours_, 48, n) : std::string();
  }
  for (int i = 0; i < 32; ++i) {
    // sgr's parameters: standout, underline, reverse, blink, dim, bold, invisible,
    // protect, alternate character set.
    sgr_[static_cast<size_t>(i)] =
        ExpandCap(caps.sgr, 0, (i & 4) ? 1 : 0, (i & 8) ? 1 : 0, (i & 2) ? 1 : 0, 0,
                  (i & 1) ? 1 : 0, 0, 0, (i & 16) ? 1 : 0);
  }
  acs_map_.fill(0);
  for (size_t i = 0; i + 1 < caps.acsc.size(); i += 2) {
    const auto key = static_cast<unsigned char>(caps.acsc[i]);
    if (key < acs_map_.size()) acs_map_[key] = caps.acsc[i + 1];
  }
  out_.clear();
  SetSize(rows, columns);
  Forget();
}

void TermWriter::SetSize(int rows, int columns) {
  rows_ = rows > 0 ? rows : kMaxRows;
  columns_ = columns > 0 ? columns : kMaxColumns;
  Forget();
}

void TermWriter::Forget() {
  known_ = false;
  pending_ = false;
  style_known_ = false;
  acs_known_ = false;
  region_known_ = false;
  visibility_known_ = false;
  saved_valid_ = false;
}

void TermWriter::Enter() {
  out_ += caps_.smcup;
  out_ += kAltKeysOn;
  out_ += caps_.smm;
  // The margins as the writer counts on them, whatever a program before left them at.
  out_ += margins_turned_off_ ? caps_.rmam : AutoMarginsOn();
  out_ += caps_.be.empty() ? kPasteMarksOn : caps_.be;
  if (!options_.utf8) out_ += caps_.enacs;
  Forget();
}

std::string TermWriter::LeaveBytes() const {
  std::string bytes;
  if (!caps_.csr.empty()) bytes += ExpandCap(caps_.csr, 0, rows_ - 1);
  bytes += caps_.sgr0;
  if (!caps_.rmacs.empty() && !sgr0_ends_acs_) bytes += caps_.rmacs;
  bytes += ExpandCap(caps_.cup, rows_ - 1, 0);
  bytes += caps_.cnorm;
  bytes += caps_.rmcup;
  // A screen switch that restores a saved cursor may bring back a rendition.
  if (!caps_.rmcup.empty()) bytes += caps_.sgr0;
  // Automatic margins back on as the description has them, also when a child program
  // turned them off.
  bytes += AutoMarginsOn();
  bytes += caps_.rmm;
  bytes += kAltKeysOff;
  bytes += caps_.bd.empty() ? kPasteMarksOff : caps_.bd;
  return bytes;
}

std::string TermWriter::AutoMarginsOn() const {
  return caps_.am ? caps_.smam : std::string();
}

void TermWriter::Leave() {
  out_ += LeaveBytes();
  Forget();
}

void TermWriter::ClearScreen() {
  SetRegion(0, rows_ - 1);
  out_ += caps_.sgr0;
  style_ = {};
  style_known_ = true;
  if (sgr0_ends_acs_) {
    acs_on_ = false;
    acs_known_ = true;
  }
  out_ += caps_.clear;
  known_ = true;
  pending_ = false;
  row_ = column_ = 0;
}

bool TermWriter::CanWrite(int row, int column) const {
  return !(wraps_at_once_ && row == rows_ - 1 && column == columns_ - 1);
}

std::string TermWriter::Cup(int row, int column) const {
  if (row >= 0 && row < kMaxRows && column >= 0 && column < kMaxColumns) {
    return cup_[static_cast<size_t>(row * kMaxColumns + column)];
  }
  return ExpandCap(caps_.cup, row, column);
}

std::optional<std::string> TermWriter::Horizontal(int from, int to) const {
  if (from == to) return std::string();
  std::optional<std::string> best;
  const auto consider = [&best](std::string s) {
    if (!s.empty() && (!best || s.size() < best->size())) best = std::move(s);
  };
  if (to > from) {
    const int n = to - from;
    if (n == 1) consider(caps_.cuf1);
    if (n <= kMaxColumns) consider(cuf_[static_cast<size_t>(n)]);
  } else {
    const int n = from - to;
    if (!caps_.cub1.empty() && n <= 4) {
      std::string s;
      for (int i = 0; i < n; ++i) s += caps_.cub1;
      consider(s);
    }
    if (n <= kMaxColumns) consider(cub_[static_cast<size_t>(n)]);
  }
  return best;
}

// A relative move between rows; the region's margins stop the cursor-movement
// sequences (as on a VT100), and a line feed at the bottom margin would scroll.
std::optional<std::string> TermWriter::Vertical(int from, int to, bool at_column_zero) const {
  if (from == to) return std::string();
  if (!region_known_ || to < 0 || to >= rows_ || to > kMaxRows) return std::nullopt;
  std::optional<std::string> best;
  const auto consider = [&best](std::string s) {
    if (!s.empty() && (!best || s.size() < best->size())) best = std::move(s);
  };
  if (to > from) {
    const int n = to - from;
    const bool crosses_margin = from <= region_bottom_ && to > region_bottom_;
    // The tables reach kMaxRows; a taller terminal's cursor may be further away.
    if (!crosses_margin && n <= kMaxRows) consider(cud_[static_cast<size_t>(n)]);
    // cud1 is often a line feed: fine at column 0 (the tty may add a carriage return)
    // as long as no row on the way is the bottom margin, where it would scroll.
    const bool line_feed = caps_.cud1.find('\n') != std::string::npos;
    if (!caps_.cud1.empty() && n <= 2 && !crosses_margin && (at_column_zero || !line_feed)) {
      std::string s;
      for (int i = 0; i < n; ++i) s += caps_.cud1;
      consider(s);
    }
  } else {
    const int n = from - to;
    if (!(from >= region_top_ && to < region_top_) && n <= kMaxRows) {
      consider(cuu_[static_cast<size_t>(n)]);
    }
  }
  return best;
}

std::optional<std::string> TermWriter::AlongRow(int from, int to) const {
  std::optional<std::string> best;
  const auto consider = [&best](std::string s) {
    if (!best || s.size() < best->size()) best = std::move(s);
  };
  if (from == to) return std::string();
  if (!caps_.cr.empty()) {
    if (const auto h = Horizontal(0, to)) consider(caps_.cr + *h);
  }
  if (!caps_.hpa.empty() && to <= kMaxColumns) consider(hpa_[static_cast<size_t>(to)]);
  if (from >= 0) {
    if (const auto h = Horizontal(from, to)) consider(*h);
  }
  return best;
}

std::string TermWriter::MoveSeq(int row, int column) const {
  if (At(row, column)) return {};
  std::string best = Cup(row, column);
  if (!known_) return best;
  const auto consider = [&best](const std::string& s) {
    if (s.size() < best.size()) best = s;
  };
  const std::optional<std::string> from_zero = Horizontal(0, column);
  if (row == row_) {
    if (const auto along = AlongRow(pending_ ? -1 : column_, column)) consider(*along);
    return best;
  }
  if (!caps_.cr.empty() && from_zero) {
    if (const auto v = Vertical(row_, row, true)) consider(caps_.cr + *v + *from_zero);
  }
  if (!pending_) {
    if (const auto v = Vertical(row_, row, false)) {
      if (const auto h = Horizontal(column_, column)) consider(*v + *h);
    }
  }
  if (!caps_.vpa.empty() && row <= kMaxRows) {
    const std::string& v = vpa_[static_cast<size_t>(row)];
    if (!pending_) {
      if (const auto h = Horizontal(column_, column)) consider(v + *h);
    }
    if (!caps_.cr.empty() && from_zero) consider(caps_.cr + v + *from_zero);
  }
  return best;
}

CellStyle TermWriter::Displayable(CellStyle s) const {
  const bool sgr = !caps_.sgr.empty();
  s.bold = s.bold && (sgr || !caps_.bold.empty());
  s.blink = s.blink && (sgr || !caps_.blink.empty());
  s.underline = s.underline && (sgr || !caps_.smul.empty());
  s.reverse = s.reverse && (sgr || !caps_.rev.empty());
  const auto shows = [&](int c) {
    return c < 0 || (c >= kDirectColour ? direct_colour_ : c < colours_ && c < 256);
  };
  if (!shows(s.fg)) s.fg = -1;
  if (!shows(s.bg)) s.bg = -1;
  s.invisible = false;
  return s;
}

TermWriter::StyleChange TermWriter::Reset(const CellStyle& to) const {
  StyleChange change;
  change.result = to;
  SgrPieces pieces;
  const bool acs = acs_known_ && acs_on_;
  if (!caps_.sgr.empty()) {
    pieces.push_back(sgr_[static_cast<size_t>(SgrIndex(to, acs))]);
    change.acs = acs ? 1 : 0;
  } else {
    pieces.push_back(caps_.sgr0);
    if (sgr0_ends_acs_) change.acs = 0;
    if (to.bold) pieces.push_back(caps_.bold);
    if (to.blink) pieces.push_back(caps_.blink);
    if (to.underline) pieces.push_back(caps_.smul);
    if (to.reverse) pieces.push_back(caps_.rev);
  }
  if (to.fg >= 0) pieces.push_back(setaf_[ColourIndex(to.fg)]);
  if (to.bg >= 0) pieces.push_back(setab_[ColourIndex(to.bg)]);
  change.bytes = MergeSgr(pieces);
  return change;
}

std::optional<TermWriter::StyleChange> TermWriter::Incremental(const CellStyle& from,
                                                               const CellStyle& to) const {
  if ((from.bold && !to.bold) || (from.blink && !to.blink) || (from.underline && !to.underline) ||
      (from.reverse && !to.reverse)) {
    return std::nullopt;
  }
  SgrPieces pieces;
  if (to.bold && !from.bold) pieces.push_back(caps_.bold);
  if (to.blink && !from.blink) pieces.push_back(caps_.blink);
  if (to.underline && !from.underline) pieces.push_back(caps_.smul);
  if (to.reverse && !from.reverse) pieces.push_back(caps_.rev);
  for (std::string_view p : pieces) {
    if (p.empty()) return std::nullopt;
  }
  int fg = from.fg, bg = from.bg;
  if ((to.fg == -1 && fg != -1) || (to.bg == -1 && bg != -1)) {
    if (caps_.op.empty()) return std::nullopt;
    pieces.push_back(caps_.op);
    fg = bg = -1;
  }
  if (to.fg != fg) pieces.push_back(setaf_[ColourIndex(to.fg)]);
  if (to.bg != bg) pieces.push_back(setab_[ColourIndex(to.bg)]);
  StyleChange change;
  change.result = to;
  change.bytes = MergeSgr(pieces);
  return change;
}

TermWriter::StyleChange TermWriter::StyleSeq(const CellStyle& from, bool from_known,
                                             const CellStyle& style, const CellStyle& look_asked,
                                             bool fill) const {
  const CellStyle look = Displayable(look_asked);
  if (from_known && (fill ? Satisfies(from, look) : WritesAs(from, look))) {
    return {std::string(), from, -1};
  }
  CellStyle to = Displayable(style);
  if (look.fg == kAnyColour) {
    // A blank: only its background shows, so keep what else is in force.
    if (look.bg == -1) {
      to = CellStyle{};
    } else if (from_known) {
      to = from;
      to.bg = look.bg;
      to.underline = to.reverse = false;
    } else {
      to = CellStyle{-1, look.bg};
    }
  } else if (look.bg == kAnyColour && from_known) {
    // A reversed blank: its foreground shows as the background.
    to = from;
    to.fg = look.fg;
    to.bold = look.bold;
    to.blink = look.blink;
    to.reverse = true;
    to.underline = false;
  }
  if (to.bg == kAnyColour) to.bg = -1;
  StyleChange best = Reset(to);
  const auto consider = [&](const CellStyle& target) {
    StyleChange reset = Reset(target);
    if (reset.bytes.size() < best.bytes.size()) best = std::move(reset);
    if (!from_known) return;
    if (auto inc = Incremental(from, target); inc && inc->bytes.size() <= best.bytes.size()) {
      best = std::move(*inc);
    }
  };
  consider(to);
  // From a plain rendition, reverse and a colour may be shorter than two colours. Never
  // the other way: text kept in the reversed form would make every blank after it cost
  // a change of rendition.
  if (from_known && !from.reverse && !to.reverse && HasReversedForm(to) &&
      (!caps_.rev.empty() || !caps_.sgr.empty())) {
    consider(ReversedForm(to));
  }
  return best;
}

void TermWriter::ApplyStyle(const StyleChange& change) {
  out_ += change.bytes;
  style_ = change.result;
  style_known_ = true;
  if (change.acs >= 0) {
    acs_on_ = change.acs == 1;
    acs_known_ = true;
  }
}

size_t TermWriter::RestoreCost(const CellStyle& style, const CellStyle& look) const {
  const bool restores = rc_restores_rendition_;
  return caps_.rc.size() + StyleSeq(restores ? saved_.style : style_,
                                    restores ? saved_.style_known : style_known_, style, look)
                               .bytes.size();
}

std::optional<size_t> TermWriter::RestoreAndMoveCost(int row, int column, const CellStyle& style,
                                                     const CellStyle& look) const {
  if (!saved_valid_ || saved_.row != row) return std::nullopt;
  const std::optional<std::string> h = AlongRow(saved_.column, column);
  if (!h) return std::nullopt;
  return RestoreCost(style, look) + h->size();
}

size_t TermWriter::PlaceCost(int row, int column, const CellStyle& style,
                             const CellStyle& look) const {
  const size_t direct =
      MoveSeq(row, column).size() + StyleSeq(style_, style_known_, style, look).bytes.size();
  if (direct == 0) return 0;  // nothing beats being there already (text streaming on)
  if (const auto via_saved = RestoreAndMoveCost(row, column, style, look)) {
    return std::min(direct, *via_saved);
  }
  return direct;
}

void TermWriter::Restore() {
  out_ += caps_.rc;
  known_ = true;
  pending_ = false;
  row_ = saved_.row;
  column_ = saved_.column;
  if (rc_restores_rendition_) {
    style_ = saved_.style;
    style_known_ = saved_.style_known;
  }
  // Terminals differ on whether a restore brings back the character set designated at
  // the save (xterm does, libvterm does not): unless both are the same, the next glyph
  // says which it needs.
  if (!(acs_known_ && saved_.acs_known && acs_on_ == saved_.acs_on)) acs_known_ = false;
}

bool TermWriter::Place(int row, int column, const CellStyle& style, const CellStyle& look) {
  const bool there = At(row, column);
  const StyleChange change = StyleSeq(style_, style_known_, style, look);
  const std::string move = MoveSeq(row, column);
  const size_t direct = move.size() + change.bytes.size();
  // Already there in the rendition (text streaming on): no restore can be shorter.
  if (direct == 0) {
    ApplyStyle(change);
    return there;
  }
  if (const auto via_saved = RestoreAndMoveCost(row, column, style, look);
      via_saved && *via_saved < direct) {
    // The saved cursor keeps the rendition of the text it was saved in: on its row, a
    // restore and a short move often reach a cell for less than the colours alone.
    Restore();
    MoveTo(row, column);
    ApplyStyle(StyleSeq(style_, style_known_, style, look));
    return true;
  }
  // A move changes neither the rendition nor the character set: both as weighed above.
  MoveWith(move, row, column);
  ApplyStyle(change);
  return there;
}

void TermWriter::MoveTo(int row, int column) {
  MoveWith(MoveSeq(row, column), row, column);
}

void TermWriter::MoveWith(const std::string& move, int row, int column) {
  out_ += move;
  known_ = true;
  pending_ = false;
  row_ = row;
  column_ = column;
}

void TermWriter::Style(const CellStyle& style, const CellStyle& look) {
  ApplyStyle(StyleSeq(style_, style_known_, style, look));
}

void TermWriter::FillStyle(const CellStyle& style, const CellStyle& look) {
  ApplyStyle(StyleSeq(style_, style_known_, style, look, true));
}

void TermWriter::Acs(bool on) {
  if (acs_known_ && acs_on_ == on) return;
  out_ += on ? caps_.smacs : caps_.rmacs;
  acs_on_ = on;
  acs_known_ = true;
}

void TermWriter::Advance() {
  if (column_ + 1 < columns_) {
    ++column_;
    return;
  }
  if (wraps_at_once_) {
    column_ = 0;
    if (row_ + 1 < rows_) ++row_;
    return;
  }
  // Waiting to wrap (xenl), or staying in the last column (no am): either way only an
  // absolute move or a carriage return is sure to go where it should.
  pending_ = true;
}

void TermWriter::Glyph(uint8_t code) {
  if (options_.utf8) {
    if (!caps_.rmacs.empty()) Acs(false);
    AppendGlyph(out_, code, true);
  } else {
    const NarrowGlyph g = Cp437Narrow(code);
    const char acs = g.acs != 0 ? acs_map_[static_cast<unsigned char>(g.acs)] : 0;
    if (acs != 0 && !caps_.smacs.empty() && !caps_.rmacs.empty()) {
      Acs(true);
      out_.push_back(acs);
    } else {
      if (!caps_.rmacs.empty()) Acs(false);
      out_.push_back(g.ascii);
    }
  }
  Advance();
}

void TermWriter::Text(const std::string& text) {
  if (!caps_.rmacs.empty()) Acs(false);
  for (char ch : text) {
    if (pending_) break;
    out_.push_back(ch);
    Advance();
  }
}

bool TermWriter::CanScroll(bool down) const {
  return !wraps_at_once_ && !caps_.csr.empty() && !(down ? caps_.ri : caps_.ind).empty();
}

void TermWriter::SetRegion(int top, int bottom) {
  if (caps_.csr.empty()) {
    // No regions: the whole screen is the only one there is.
    region_known_ = true;
    region_top_ = 0;
    region_bottom_ = rows_ - 1;
    return;
  }
  if (region_known_ && region_top_ == top && region_bottom_ == bottom) return;
  out_ += ExpandCap(caps_.csr, top, bottom);
  region_known_ = true;
  region_top_ = top;
  region_bottom_ = bottom;
  known_ = false;  // where csr leaves the cursor is up to the terminal
  pending_ = false;
}

void TermWriter::Scroll(int top, int bottom, int lines, bool down) {
  SetRegion(top, bottom);
  const int margin = down ? top : bottom;
  const bool keep_column = known_ && !pending_;
  if (!keep_column || row_ != margin) MoveTo(margin, keep_column ? column_ : 0);
  const std::string& step = down ? caps_.ri : caps_.ind;
  for (int i = 0; i < lines; ++i) out_ += step;
  if (!down && ind_is_line_feed_ && options_.lf_returns_carriage) column_ = 0;
}

void TermWriter::Visibility(int visibility) {
  if (visibility_known_ && visibility_ == visibility) return;
  if (visibility == 0) {
    out_ += caps_.civis;
  } else if (visibility == 1) {
    out_ += caps_.cnorm;
  } else {
    if (!visibility_known_ || visibility_ == 0 || caps_.cvvis.empty()) out_ += caps_.cnorm;
    out_ += caps_.cvvis;
  }
  visibility_ = visibility;
  visibility_known_ = true;
}

void TermWriter::Save() {
  if (caps_.sc.empty() || caps_.rc.empty() || !known_ || pending_) return;
  out_ += caps_.sc;
  saved_valid_ = true;
  saved_ = {row_, column_, style_, style_known_, acs_on_, acs_known_};
}

}  // namespace pc::host
