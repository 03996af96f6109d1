#include "tests/pc/host/terminal/vt_screen.h"

#include <algorithm>
#include <cstdlib>

namespace pc::host::test {

char32_t DecGraphic(char key) {
  switch (key) {
    case '`':
      return U'◆';
    case 'a':
      return U'▒';
    case 'b':
      return U'␉';
    case 'c':
      return U'␌';
    case 'd':
      return U'␍';
    case 'e':
      return U'␊';
    case 'f':
      return U'°';
    case 'g':
      return U'±';
    case 'h':
      return U'␤';
    case 'i':
      return U'␋';
    case 'j':
      return U'┘';
    case 'k':
      return U'┐';
    case 'l':
      return U'┌';
    case 'm':
      return U'└';
    case 'n':
      return U'┼';
    case 'o':
      return U'⎺';
    case 'p':
      return U'⎻';
    case 'q':
      return U'─';
    case 'r':
      return U'⎼';
    case 's':
      return U'⎽';
    case 't':
      return U'├';
    case 'u':
      return U'┤';
    case 'v':
      return U'┴';
    case 'w':
      return U'┬';
    case 'x':
      return U'│';
    case 'y':
      return U'≤';
    case 'z':
      return U'≥';
    case '{':
      return U'π';
    case '|':
      return U'≠';
    case '}':
      return U'£';
    case '~':
      return U'·';
    default:
      return static_cast<char32_t>(static_cast<unsigned char>(key));
  }
}

VtScreen::VtScreen(int rows, int columns, bool bce, bool xenl)
    : rows_(rows),
      columns_(columns),
      bce_(bce),
      xenl_(xenl),
      cells_(static_cast<size_t>(rows * columns)),
      bottom_(rows - 1) {}

void VtScreen::Error(const std::string& what) {
  errors_.push_back(what);
}

VtCell VtScreen::Blank() const {
  VtCell c;
  if (bce_) c.bg = pen_.bg;
  return c;
}

bool VtScreen::attributes_plain() const {
  return pen_.fg == -1 && pen_.bg == -1 && !pen_.bold && !pen_.blink && !pen_.underline &&
         !pen_.reverse;
}

void VtScreen::Resize(int rows, int columns) {
  std::vector<VtCell> cells(static_cast<size_t>(rows * columns));
  for (int r = 0; r < std::min(rows, rows_); ++r) {
    for (int c = 0; c < std::min(columns, columns_); ++c) {
      cells[static_cast<size_t>(r * columns + c)] = cells_[Index(r, c)];
    }
  }
  cells_ = std::move(cells);
  rows_ = rows;
  columns_ = columns;
  top_ = 0;
  bottom_ = rows - 1;
  row_ = std::min(row_, rows - 1);
  column_ = std::min(column_, columns - 1);
  pending_ = false;
}

void VtScreen::Feed(std::string_view bytes) {
  for (char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    switch (state_) {
      case State::kGround:
        if (utf8_left_ > 0) {
          if ((b & 0xC0) != 0x80) {
            Error("broken UTF-8");
            utf8_left_ = 0;
          } else {
            utf8_ = utf8_ << 6 | (b & 0x3F);
            if (--utf8_left_ == 0) Print(utf8_);
            continue;
          }
        }
        if (b >= 0xC0) {
          utf8_left_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
          utf8_ = b & (b >= 0xF0 ? 0x07 : b >= 0xE0 ? 0x0F : 0x1F);
        } else if (b >= 0x80) {
          Error("stray byte " + std::to_string(b));
        } else if (b == 0x1B) {
          state_ = State::kEscape;
        } else if (b == '\r') {
          column_ = 0;
          pending_ = false;
        } else if (b == '\n') {
          LineFeed();
        } else if (b == '\b') {
          pending_ = false;
          if (column_ > 0) --column_;
        } else if (b == 0x0E) {
          shifted_ = true;
        } else if (b == 0x0F) {
          shifted_ = false;
        } else if (b == 0x07) {
          // a bell changes nothing on the screen
        } else if (b < 0x20 || b == 0x7F) {
          Error("control " + std::to_string(b));
        } else {
          Print(b);
        }
        break;
      case State::kEscape:
        state_ = State::kGround;
        switch (byte) {
          case '[':
            sequence_.clear();
            state_ = State::kCsi;
            break;
          case '7':
            saved_ = {row_, column_, pen_, g0_, g1_, shifted_};
            break;
          case '8':
            row_ = saved_.row;
            column_ = saved_.column;
            pen_ = saved_.pen;
            g0_ = saved_.g0;
            g1_ = saved_.g1;
            shifted_ = saved_.shifted;
            pending_ = false;
            break;
          case 'M':
            ReverseIndex();
            break;
          case 'D':
            LineFeed();
            break;
          case 'E':
            column_ = 0;
            LineFeed();
            break;
          case '(':
          case ')':
            charset_slot_ = byte;
            state_ = State::kCharset;
            break;
          case '=':
          case '>':
            break;  // keypad modes
          default:
            Error(std::string("ESC ") + byte);
            break;
        }
        break;
      case State::kCharset:
        (charset_slot_ == '(' ? g0_ : g1_) = byte;
        state_ = State::kGround;
        break;
      case State::kCsi:
        if (b >= 0x40 && b <= 0x7E) {
          const bool private_mode = !sequence_.empty() && sequence_[0] == '?';
          Csi(byte, private_mode ? sequence_.substr(1) : sequence_, private_mode);
          state_ = State::kGround;
        } else if (b >= 0x20 && b <= 0x3F) {
          sequence_.push_back(byte);
        } else {
          Error("broken CSI");
          state_ = State::kGround;
        }
        break;
    }
  }
}

void VtScreen::Print(char32_t ch) {
  const char set = shifted_ ? g1_ : g0_;
  if (set == '0' && ch >= 0x5F && ch <= 0x7E) ch = DecGraphic(static_cast<char>(ch));
  if (pending_ && autowrap_) {
    column_ = 0;
    LineFeed();
  }
  pending_ = false;
  VtCell& cell = cells_[Index(row_, column_)];
  cell = pen_;
  cell.ch = ch;
  if (column_ + 1 < columns_) {
    ++column_;
  } else if (autowrap_ && xenl_) {
    pending_ = true;
  } else if (autowrap_) {
    column_ = 0;
    LineFeed();
  }
}

void VtScreen::LineFeed() {
  pending_ = false;
  if (row_ == bottom_) {
    ScrollUp(top_, bottom_, 1);
  } else if (row_ + 1 < rows_) {
    ++row_;
  }
}

void VtScreen::ReverseIndex() {
  pending_ = false;
  if (row_ == top_) {
    ScrollDown(top_, bottom_, 1);
  } else if (row_ > 0) {
    --row_;
  }
}

void VtScreen::ScrollUp(int top, int bottom, int n) {
  for (int r = top; r <= bottom; ++r) {
    for (int c = 0; c < columns_; ++c) {
      cells_[Index(r, c)] = r + n <= bottom ? cells_[Index(r + n, c)] : Blank();
    }
  }
}

void VtScreen::ScrollDown(int top, int bottom, int n) {
  for (int r = bottom; r >= top; --r) {
    for (int c = 0; c < columns_; ++c) {
      cells_[Index(r, c)] = r - n >= top ? cells_[Index(r - n, c)] : Blank();
    }
  }
}

void VtScreen::EraseCells(int row, int from, int to) {
  for (int c = from; c < to; ++c) cells_[Index(row, c)] = Blank();
}

void VtScreen::Csi(char final, const std::string& text, bool private_mode) {
  std::vector<int> params;
  {
    std::string number;
    bool any = false;
    for (char ch : text + ";") {
      if (ch == ';') {
        params.push_back(number.empty() ? -1 : std::atoi(number.c_str()));
        number.clear();
      } else if (ch >= '0' && ch <= '9') {
        number.push_back(ch);
        any = true;
      } else {
        Error("CSI " + text + final);
        return;
      }
    }
    if (!any && params.size() == 1) params.clear();
  }
  const auto param = [&](size_t i, int fallback) {
    return i < params.size() && params[i] > 0 ? params[i] : fallback;
  };
  if (private_mode) {
    if (final == 'c') return;  // the Linux console's cursor shape
    if (final == 's' || final == 'r') {
      // xterm's save and restore of modes; only the meta key's are kept here.
      for (int mode : params) {
        if (mode != 1034 && mode != 1036) Error("saved mode ?" + std::to_string(mode));
      }
      if (final == 's') {
        saved_meta_eighth_bit_ = meta_eighth_bit_;
        saved_meta_sends_escape_ = meta_sends_escape_;
      } else {
        meta_eighth_bit_ = saved_meta_eighth_bit_;
        meta_sends_escape_ = saved_meta_sends_escape_;
      }
      return;
    }
    if (final != 'h' && final != 'l') {
      Error("CSI ?" + text + final);
      return;
    }
    const bool on = final == 'h';
    for (int mode : params) {
      switch (mode) {
        case 25:
          cursor_visible_ = on;
          break;
        case 7:
          autowrap_ = on;
          break;
        case 12:
        case 1:
        case 1000:
        case 1002:
        case 1003:
        case 1006:
          break;
        case 1034:
          meta_eighth_bit_ = on;
          break;
        case 1036:
          meta_sends_escape_ = on;
          break;
        case 2004:
          bracketed_paste_ = on;
          break;
        case 47:
        case 1049:
          if (on == alternate_) break;
          if (on) {
            saved_ = {row_, column_, pen_, g0_, g1_, shifted_};
            main_cells_ = cells_;
            std::fill(cells_.begin(), cells_.end(), VtCell{});
          } else {
            cells_ = main_cells_;
            row_ = saved_.row;
            column_ = saved_.column;
            pen_ = saved_.pen;
          }
          alternate_ = on;
          break;
        default:
          Error("mode ?" + std::to_string(mode));
          break;
      }
    }
    return;
  }
  switch (final) {
    case 'H':
    case 'f':
      row_ = std::min(param(0, 1), rows_) - 1;
      column_ = std::min(param(1, 1), columns_) - 1;
      pending_ = false;
      break;
    case 'A': {
      const int limit = row_ >= top_ ? top_ : 0;
      row_ = std::max(limit, row_ - param(0, 1));
      pending_ = false;
      break;
    }
    case 'B': {
      const int limit = row_ <= bottom_ ? bottom_ : rows_ - 1;
      row_ = std::min(limit, row_ + param(0, 1));
      pending_ = false;
      break;
    }
    case 'C':
      column_ = std::min(columns_ - 1, column_ + param(0, 1));
      pending_ = false;
      break;
    case 'D':
      column_ = std::max(0, column_ - param(0, 1));
      pending_ = false;
      break;
    case 'G':
      column_ = std::min(param(0, 1), columns_) - 1;
      pending_ = false;
      break;
    case 'd':
      row_ = std::min(param(0, 1), rows_) - 1;
      pending_ = false;
      break;
    case 'r': {
      const int top = param(0, 1) - 1, bottom = param(1, rows_) - 1;
      if (top < bottom && bottom < rows_) {
        top_ = top;
        bottom_ = bottom;
      }
      row_ = column_ = 0;
      pending_ = false;
      break;
    }
    case 'm':
      Sgr(params);
      break;
    case 'J': {
      const int mode = params.empty() || params[0] < 0 ? 0 : params[0];
      if (mode == 0) {
        EraseCells(row_, column_, columns_);
        for (int r = row_ + 1; r < rows_; ++r) EraseCells(r, 0, columns_);
      } else if (mode == 1) {
        for (int r = 0; r < row_; ++r) EraseCells(r, 0, columns_);
        EraseCells(row_, 0, column_ + 1);
      } else {
        for (int r = 0; r < rows_; ++r) EraseCells(r, 0, columns_);
      }
      break;
    }
    case 'K': {
      const int mode = params.empty() || params[0] < 0 ? 0 : params[0];
      if (mode == 0) EraseCells(row_, column_, columns_);
      if (mode == 1) EraseCells(row_, 0, column_ + 1);
      if (mode == 2) EraseCells(row_, 0, columns_);
      break;
    }
    case 'S':
      ScrollUp(top_, bottom_, param(0, 1));
      break;
    case 'T':
      ScrollDown(top_, bottom_, param(0, 1));
      break;
    case 't':
      break;  // window title stack (xterm's alternate screen strings)
    case 'h':
    case 'l':
      if (param(0, 0) != 34) Error("mode " + text);
      break;  // 34: screen's and tmux's cursor shape
    default:
      Error("CSI " + text + final);
      break;
  }
}

void VtScreen::Sgr(const std::vector<int>& params) {
  if (params.empty()) {
    pen_ = VtCell{};
    return;
  }
  for (size_t i = 0; i < params.size(); ++i) {
    const int p = params[i] < 0 ? 0 : params[i];
    if (p == 0) {
      pen_ = VtCell{};
    } else if (p == 1) {
      pen_.bold = true;
    } else if (p == 4) {
      pen_.underline = true;
    } else if (p == 5) {
      pen_.blink = true;
    } else if (p == 7) {
      pen_.reverse = true;
    } else if (p == 10) {
      // the primary font (ANSI.SYS-style terminals end line drawing with it)
    } else if (p == 22) {
      pen_.bold = false;
    } else if (p == 24) {
      pen_.underline = false;
    } else if (p == 25) {
      pen_.blink = false;
    } else if (p == 27) {
      pen_.reverse = false;
    } else if (p >= 30 && p <= 37) {
      pen_.fg = p - 30;
    } else if (p == 39) {
      pen_.fg = -1;
    } else if (p >= 40 && p <= 47) {
      pen_.bg = p - 40;
    } else if (p == 49) {
      pen_.bg = -1;
    } else if (p >= 90 && p <= 97) {
      pen_.fg = p - 90 + 8;
    } else if (p >= 100 && p <= 107) {
      pen_.bg = p - 100 + 8;
    } else if ((p == 38 || p == 48) && i + 2 < params.size() && params[i + 1] == 5) {
      (p == 38 ? pen_.fg : pen_.bg) = params[i + 2];
      i += 2;
    } else if ((p == 38 || p == 48) && i + 4 < params.size() && params[i + 1] == 2) {
      (p == 38 ? pen_.fg : pen_.bg) =
          kDirect | params[i + 2] << 16 | params[i + 3] << 8 | params[i + 4];
      i += 4;
    } else {
      Error("SGR " + std::to_string(p));
    }
  }
}

std::string VtScreen::Text() const {
  std::string text;
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < columns_; ++c) {
      const char32_t ch = At(r, c).ch;
      if (ch < 0x80) {
        text.push_back(static_cast<char>(ch));
      } else if (ch < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (ch >> 6)));
        text.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
      } else {
        text.push_back(static_cast<char>(0xE0 | (ch >> 12)));
        text.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
      }
    }
    text.push_back('\n');
  }
  return text;
}

}  // namespace pc::host::test
