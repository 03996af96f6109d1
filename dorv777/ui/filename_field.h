// The file-name field on the bottom frame row: " Enter Filename: " at column 5 of row 25
// and the name edited from column 22, up to 54 characters, starting with the current
// name. Used for the file that received text is saved to and the file to send; chosen
// is cleared when the user escapes, and the name is then left as it was.
#pragma once

#include "dorv777/station/directories.h"

namespace dorv {

void EnterFilename(pc::rt::PString<kFileNameLength>& name, bool& chosen);

}  // namespace dorv
