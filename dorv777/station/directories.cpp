#include "dorv777/station/directories.h"

#include <string>

#include "dorv777/station/text.h"

namespace dorv {
namespace {

constexpr std::string_view kUserDataDir = "USERDATA";
constexpr std::string_view kDefaultSaveFile = "ZUDORER.IZI";

}  // namespace

DirectoryState& directory_state() {
  static DirectoryState state;
  return state;
}

void ResetDirectoryState() {
  directory_state() = {};
}

pc::rt::PString<255> WithoutTrailingBackslash(const pc::rt::PString<255>& dir) {
  pc::rt::PString<255> path = dir;
  if (!path.empty() && path.At(path.size()) == '\\') path.DropLast();
  return path;
}

bool IsDosPathName(std::string_view name) {
  constexpr std::string_view kRefused = "\"*+,;<=>?[]|";
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (kRefused.find(c) != std::string_view::npos) return false;
    if (c == ':' && i != 1) return false;
  }
  return true;
}

void FindStartAndDataDirs() {
  DirectoryState& st = directory_state();
  const std::string current = pc::rt::GetDir(0);
  st.StartDir = current;
  if (st.StartDir.empty() || st.StartDir.At(st.StartDir.size()) != '\\') {
    // A path that fills the whole room gives up its last character for the backslash.
    if (!st.StartDir.Append('\\')) {
      st.StartDir.DropLast();
      st.StartDir.Append('\\');
    }
  }

  pc::rt::PString<255> user_data = st.StartDir;
  bool fits = AppendText(user_data, kUserDataDir);
  if (fits) {
    pc::rt::ChDir(user_data.view());
    fits = pc::rt::IOResult() == 0;
  }
  st.DataDir = st.StartDir;
  if (fits && user_data.Append('\\')) st.DataDir = user_data;
}

void ResetDirectories() {
  DirectoryState& st = directory_state();
  st.SaveFileName = st.DataDir.view();
  AppendText(st.SaveFileName, kDefaultSaveFile);
  st.SendFileName = st.DataDir.view();
  pc::rt::ChDir(WithoutTrailingBackslash(st.DataDir).view());
  pc::rt::IOResult();  // DataDir was there a moment ago; nothing to report
}

}  // namespace dorv
