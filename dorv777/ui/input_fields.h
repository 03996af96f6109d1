// Entry fields on row 25 that the traffic procedures use: the four-letter AMTOR code
// check and the file-name field.
//
// ValidAmtorCode: exactly four letters A-Z, or nothing; sounds the error beep otherwise.
// EnterFilename: " Enter Filename: " at column 5, the name edited at column 22, at most
//   54 characters, no check; the name is changed only when the user ends with Enter,
//   and escaping clears chosen.
#pragma once

#include <string_view>

#include "dorv777/station/directories.h"
#include "pc/rt/pstring.h"

namespace dorv {

bool ValidAmtorCode(std::string_view code);
void EnterFilename(pc::rt::PString<kFileNameLength>& name, bool& chosen);

}  // namespace dorv
