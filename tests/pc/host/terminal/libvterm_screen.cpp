/*
 * Runs one libvterm terminal for the tests: Feed pushes bytes through its parser, and At turns a
 * cell of the resulting screen into a VtCell.
 */
#include "tests/pc/host/terminal/libvterm_screen.h"

#include <vterm.h>

namespace pc::host::test {
namespace {

int ColourNumber(const VTermColor& colour, bool foreground) {
  // Tested first because libvterm marks a default colour with a flag beside its indexed or RGB
  // type, so a default could otherwise come out as a palette number or -3.
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return -1;
  }
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  return -3;  // a direct colour: never what the renderer asks for
}

}  // namespace

LibVtermScreen::LibVtermScreen(int rows, int columns, bool utf8) {
  vt_ = vterm_new(rows, columns);
  vterm_set_utf8(vt_, utf8 ? 1 : 0);
  screen_ = vterm_obtain_screen(vt_);
  // Without this libvterm has no alternate buffer to switch to.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

LibVtermScreen::~LibVtermScreen() {
  // Frees the screen too, which belongs to vt_.
  vterm_free(vt_);
}

void LibVtermScreen::Feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
}

void LibVtermScreen::Resize(int rows, int columns) {
  vterm_set_size(vt_, rows, columns);
}

VtCell LibVtermScreen::At(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
  VtCell out;
  // An erased cell holds 0 and reads as a space; combining characters after the first are ignored.
  out.ch = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  // libvterm draws the line-drawing set's less- and greater-or-equal slanted.
  if (out.ch == U'⩽') out.ch = U'≤';
  if (out.ch == U'⩾') out.ch = U'≥';
  out.fg = ColourNumber(cell.fg, true);
  out.bg = ColourNumber(cell.bg, false);
  out.bold = cell.attrs.bold != 0;
  out.blink = cell.attrs.blink != 0;
  out.underline = cell.attrs.underline != 0;
  out.reverse = cell.attrs.reverse != 0;
  return out;
}

}  // namespace pc::host::test
