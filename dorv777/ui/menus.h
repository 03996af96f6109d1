// The menu bar and the pull-down menus on the status row. F10 turns the status line into
// the menu bar with nine titles (RunMenuBar); Enter or a title's hot letter opens its
// pull-down just below it, whose numbered items are chosen with the arrows and Enter, a
// digit, or a short-cut key of the menu. Items that need a value ask for it first in an
// entry field; escaping from the field leaves the pull-down open.
//
// The bar opens on the menu used last and each pull-down with its marker on the item
// chosen last (MenuIndex, MenuItem). Keys without a meaning where they are pressed sound
// the error beep; Up and Down on the bar are ignored. The background pumps run while the
// menus wait for a key or a mouse event.
//
// RunMenuBar gives true when an item was chosen: the caller then performs it
// (DispatchMenuChoice with MenuIndex and MenuItem, which may turn it into a short-cut
// key's code). The status line is drawn again before it returns.
#pragma once

#include <cstdint>

namespace dorv {

bool RunMenuBar();

// The bar's inner steps, open for tests.
void DrawMenuBar();
void DrawMenuTitle(uint8_t menu, bool selected);

}  // namespace dorv
