// The program's directories and default file names.
//
// StartDir: the current directory at start-up, always ending in a backslash; the set-up
//   file, the message buffers and the external editor live there.
// DataDir: StartDir + "USERDATA\" when that sub-directory exists at start-up, else
//   StartDir; the log and saved received text live there.
// SaveFileName / SendFileName: the default names for saving received text and sending a
//   disk file, set by ResetDirectories (each cut at 54 characters).
// TransferFile: the one file variable used for saving received text and for sending a
//   disk file, closed by the exit handler whatever state it is in.
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/rt/files.h"
#include "pc/rt/pstring.h"

namespace dorv {

inline constexpr uint8_t kFileNameLength = 54;

struct DirectoryState {
  pc::rt::PString<255> StartDir;
  pc::rt::PString<255> DataDir;
  pc::rt::PString<kFileNameLength> SaveFileName;
  pc::rt::PString<kFileNameLength> SendFileName;
  pc::rt::Text TransferFile;
};
DirectoryState& directory_state();
void ResetDirectoryState();

inline pc::rt::PString<255>& StartDir() {
  return directory_state().StartDir;
}
inline pc::rt::PString<255>& DataDir() {
  return directory_state().DataDir;
}
inline pc::rt::PString<kFileNameLength>& SaveFileName() {
  return directory_state().SaveFileName;
}
inline pc::rt::PString<kFileNameLength>& SendFileName() {
  return directory_state().SendFileName;
}
inline pc::rt::Text& TransferFile() {
  return directory_state().TransferFile;
}

// Start-up: StartDir from the current directory, DataDir by trying USERDATA.
void FindStartAndDataDirs();
// SaveFileName := DataDir + "ZUDORER.IZI", SendFileName := DataDir, and DataDir
// (without its final backslash) becomes the current directory.
void ResetDirectories();

// Whether DOS would take name as a file's path: none of " * + , ; < = > ? [ ] | and no
// colon but the one after a drive letter. Our DOS takes any name; a name the user types
// is held to what DOS allows, so a file never gets a name that DOS could not open.
bool IsDosPathName(std::string_view name);

// A path without its final backslash ("C:\DORV\" -> "C:\DORV", "C:\" -> "C:").
pc::rt::PString<255> WithoutTrailingBackslash(const pc::rt::PString<255>& dir);

}  // namespace dorv
