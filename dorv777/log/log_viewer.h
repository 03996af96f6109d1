// The log viewer (Log menu "Display"): DORV.LOG a page of 22 lines at a time in the
// large window (screen columns 2-79, rows 2-24), the page title and key hints on the
// bottom line. It opens on the last page. PgDn or the left button, PgUp or the right
// button, Ctrl-PgDn and Ctrl-PgUp page; Alt-F finds a text (his call at first); End,
// Esc or both buttons leave. While it is open the transmitter and the printer keep
// running; the receive window and the clock wait.
#pragma once

namespace dorv {

void ViewLog();

}  // namespace dorv
