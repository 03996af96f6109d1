// The exit confirmation: a small box "Exit Program  (Y/N)?" opened by Alt-Q, Alt-X and
// the mIsc Quit item. It opens with N marked; the letter marked when the user ends with
// Enter, Esc, N or Y decides QuitRequested. Only the clock runs while the box is open.
#pragma once

namespace dorv {

void ConfirmExit();

}  // namespace dorv
