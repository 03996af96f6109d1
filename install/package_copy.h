// Copying one package file and the guard against replacing a newer installation.
//
// CopyPackageFile copies in 32000-byte pieces and gives the copy the source's date and
// time. A file that cannot be opened, created, read or written gets the COPY FAILED line
// and the installation goes on; a target disk that fills up ends the program (exit code
// 0) after deleting the target cut short. CheckInstalledVersion ends the program when the
// source is missing or the installed file's stamp is later than the source's.
// CheckNotOwnSource ends the program (exit code 1) when the target is the source file
// itself, reached through another drive letter or a link: creating the target would
// empty the source before it is read.
#pragma once

#include <string_view>

namespace install {

void CopyPackageFile(std::string_view source, std::string_view target);
void CheckInstalledVersion(std::string_view source, std::string_view target);
void CheckNotOwnSource(std::string_view source, std::string_view target);

}  // namespace install
