// The sign-on screen: framed title in block letters, the version, the welcome line with
// the station call, and the wait for a key (or a mouse button) before start-up goes on.
#pragma once

namespace dorv {

void ShowSignOn();

}  // namespace dorv
