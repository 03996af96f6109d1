// DOS's own state, reset at boot: drives, current directories, open handles, the
// Ctrl-Break switch, the last child's exit code.
#pragma once

#include "pc/board/config.h"

namespace pc::dos {

void ResetDos(const PcConfig& config);

}  // namespace pc::dos
