// The full-screen warning shown at start-up when no set-up file was read. It ends the
// program with exit code 2 on Esc (or a left-button release); any other key goes on.
#pragma once

namespace dorv {

void ShowSetupWarning();

}  // namespace dorv
