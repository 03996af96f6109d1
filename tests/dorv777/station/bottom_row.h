// A recognisable bottom row for the tests of what row 25 shows: the frame's edge with
// a mark at each end.
#pragma once

#include "dorv777/station/message_line.h"
#include "pc/rt/console.h"
#include "screen/screen.h"

namespace bottom_row {

inline void DrawMarked() {
  screen::PushWindow(1, 24, 80, 25);
  pc::rt::GotoXY(1, 2);
  pc::rt::Write("<");
  dorv::RedrawBottomEdge();
  pc::rt::GotoXY(79, 2);
  pc::rt::Write(">");
  screen::PopWindow();
}

}  // namespace bottom_row
