// The renderer tests' second terminal: libvterm, the terminal library behind well-known
// editors' terminals, written apart from the renderer and its own VT screen. It takes the
// same bytes and tells what each cell shows, so a frame is checked against a terminal
// whose reading of the escape sequences is not ours. It erases in the current
// background and waits to wrap after the last column, as xterm does.
#pragma once

#include <string_view>

#include "tests/pc/host/terminal/vt_screen.h"

struct VTerm;
struct VTermScreen;

namespace pc::host::test {

class LibVtermScreen {
 public:
  LibVtermScreen(int rows, int columns, bool utf8);
  ~LibVtermScreen();
  LibVtermScreen(const LibVtermScreen&) = delete;
  LibVtermScreen& operator=(const LibVtermScreen&) = delete;

  void Feed(std::string_view bytes);
  void Resize(int rows, int columns);
  // The cell's character (a space where nothing was written), colours as terminal
  // colour numbers (-1 the default) and attributes.
  VtCell At(int row, int column) const;

 private:
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
};

}  // namespace pc::host::test
