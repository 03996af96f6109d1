// "Print Log": DORV.LOG to the printer with a heading on every page, in a box of its
// own, reception and sending carrying on between characters. A key or a mouse button
// asks whether to terminate ("PRINTING HALTED"); a printer off line, out of paper or in
// error says so and asks the same. The page state is shared with the echo of received
// text: a page the echo had started is ejected first, and a fresh page is left.
#pragma once

namespace dorv {

void PrintLog();

}  // namespace dorv
