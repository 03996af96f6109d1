// DOS names on the drives: drive letters, "\" and "/", "." and "..", matching without
// regard to case; the current drive and directories. A name never leaves the drives: a
// leading "/" is the drive's root, as a leading "\" is.
#include <strings.h>

#include <cctype>

#include "pc/dos/dos_internal.h"

namespace pc::dos {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// Finds name in the directory dir of drive: the exact name first, then any that differs
// only in case. Returns 0 (found_name and info set), 2 when there is none, or the error.
uint16_t Lookup(Drive& drive, const std::string& dir, std::string_view name,
                std::string& found_name, EntryInfo& info) {
  const uint16_t exact = drive.Stat(JoinPath(dir, name), info);
  if (exact == 0) {
    found_name = std::string(name);
    return 0;
  }
  // Only a missing name is worth a search by case; any other failure is passed on as it is.
  if (exact != kErrFileNotFound) return exact;
  std::vector<std::string> names;
  if (const uint16_t err = drive.List(dir, names); err != 0) return err;
  const std::string wanted(name);
  // Where several entries differ only in case and none matches exactly, the first one listed that
  // can be examined wins.
  for (const std::string& n : names) {
    if (strcasecmp(n.c_str(), wanted.c_str()) != 0) continue;
    if (drive.Stat(JoinPath(dir, n), info) != 0) continue;
    found_name = n;
    return 0;
  }
  return kErrFileNotFound;
}

}  // namespace

// An empty dir is the root of a drive and adds no slash: "" and "A" give "A", "A" and "B" give
// "A/B", "/" and "B" give "/B".
std::string JoinPath(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string path = dir;
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

std::string DrivePath(const std::vector<std::string>& components) {
  std::string path;
  for (const std::string& c : components) path = JoinPath(path, c);
  return path;
}

uint16_t Resolve(std::string_view name, Resolved& out) {
  out = {};
  DosState& s = dos_state();
  int drive = s.current_drive;
  std::string_view rest = name;
  if (name.size() >= 2 && name[1] == ':') {
    const unsigned char letter = static_cast<unsigned char>(name[0]);
    if (!std::isalpha(letter)) return kErrInvalidDrive;
    drive = std::toupper(letter) - 'A';
    rest = name.substr(2);
  }
  if (s.drives[drive] == nullptr) return kErrInvalidDrive;
  Drive& on = *s.drives[drive];
  out.on = &on;
  out.drive = drive;
  if (!rest.empty() && IsSeparator(rest[0])) {
    out.components.clear();
  } else {
    out.components = s.current_dirs[drive];
  }

  // Split into pieces first, so the last one is known: only it may be missing.
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= rest.size(); ++i) {
    if (i == rest.size() || IsSeparator(rest[i])) {
      if (i > start) pieces.push_back(rest.substr(start, i - start));
      start = i + 1;
    }
  }

  std::string dir = DrivePath(out.components);
  bool last_looked_up = false;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::string_view piece = pieces[i];
    const bool last = i + 1 == pieces.size();
    if (piece == ".") continue;
    if (piece == "..") {
      // Climbing above the root stays at the root, as DOS does.
      if (!out.components.empty()) out.components.pop_back();
      dir = DrivePath(out.components);
      continue;
    }
    std::string found;
    EntryInfo info;
    const uint16_t err = Lookup(on, dir, piece, found, info);
    if (err == kErrFileNotFound) {
      if (!last) return kErrPathNotFound;
      out.components.emplace_back(piece);  // a new file takes the name as given
      out.path = JoinPath(dir, piece);
      out.exists = false;
      return 0;
    }
    if (err != 0) return err;
    if (!last && !info.directory) return kErrPathNotFound;
    out.components.push_back(found);
    dir = JoinPath(dir, found);
    if (last) {
      out.info = info;
      last_looked_up = true;
    }
  }
  out.path = dir;
  if (last_looked_up) {
    out.exists = true;
    return 0;
  }
  // The name ends in a directory reached by ".", ".." or a separator (or is empty).
  if (on.Stat(dir, out.info) != 0) return kErrPathNotFound;
  out.exists = true;
  return 0;
}

// The name need not exist, as long as Resolve accepts it. On an error host_path is left alone.
uint16_t HostPath(std::string_view name, std::string& host_path) {
  Resolved r;
  const uint16_t err = Resolve(name, r);
  if (err != 0) return err;
  host_path = r.on->HostPath(r.path);
  return 0;
}

uint8_t CurrentDrive() {
  ServicePoint();
  return dos_state().current_drive;
}

// A letter without a drive is refused, leaving the current drive as it was.
uint16_t SetCurrentDrive(uint8_t drive) {
  ServicePoint();
  DosState& s = dos_state();
  if (drive >= kDriveCount || s.drives[drive] == nullptr) return kErrInvalidDrive;
  s.current_drive = drive;
  return 0;
}

// Here 0 means the current drive and 1 is A:, while SetCurrentDrive counts A: as 0. The path has
// no drive letter or leading "\": {Games, Doom} gives "GAMES\DOOM", and the root gives an empty
// string.
uint16_t GetCurrentDirectory(uint8_t drive, std::string& path) {
  ServicePoint();
  const DosState& s = dos_state();
  const int d = drive == 0 ? s.current_drive : drive - 1;
  if (d >= kDriveCount || s.drives[d] == nullptr) return kErrInvalidDrive;
  path.clear();
  for (const std::string& c : s.current_dirs[d]) {
    if (!path.empty()) path += '\\';
    for (char ch : c) path += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
  return 0;
}

uint16_t ChangeDirectory(std::string_view path) {
  ServicePoint();
  if (path.empty()) return kErrPathNotFound;
  Resolved r;
  const uint16_t err = Resolve(path, r);
  if (err != 0) return err;
  if (!r.exists || !r.info.directory) return kErrPathNotFound;
  dos_state().current_dirs[r.drive] = r.components;
  return 0;
}

// Makes one level only, since Resolve fails if a parent is missing. An existing file or directory
// of that name is refused.
uint16_t MakeDirectory(std::string_view path) {
  ServicePoint();
  if (path.empty()) return kErrPathNotFound;
  Resolved r;
  const uint16_t err = Resolve(path, r);
  if (err != 0) return err;
  if (r.exists) return kErrAccessDenied;
  return r.on->MakeDirectory(r.path);
}

uint16_t RemoveDirectory(std::string_view path) {
  ServicePoint();
  if (path.empty()) return kErrPathNotFound;
  Resolved r;
  const uint16_t err = Resolve(path, r);
  if (err != 0) return err;
  if (!r.exists || !r.info.directory) return kErrPathNotFound;
  if (r.components == dos_state().current_dirs[r.drive]) return kErrCurrentDirectory;
  if (r.components.empty()) return kErrAccessDenied;  // the root
  return r.on->RemoveDirectory(r.path);
}

}  // namespace pc::dos
