// The unit's answer to ESC "?": its settings as a few short lines of text (each
// shorter than the PC's 78-column receive window), opened and closed by CR LF.
#pragma once

#include <string>

#include "tono/unit/unit_settings.h"

namespace tono {

// selfec_target: the code of the SEL-FEC transmission going out, empty for plain FEC.
std::string StatusText(const UnitSettings& settings, AmtorState amtor,
                       const std::string& selfec_target);

}  // namespace tono
