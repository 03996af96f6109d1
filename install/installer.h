// INSTALL: puts the package onto a hard drive directory (with USERDATA and DOCUMENT) or
// into the current directory of a floppy disk, from the drive it is started on. A
// line-by-line console program: its lines scroll, only the title is in colour.
#pragma once

namespace install {

// The program's main: ends with exit code 0 on every path it controls, or with the DOS
// error number when the new directory cannot be made current.
int InstallMain();

}  // namespace install
