// DOS names on host directories: drive letters, "\" and "/", "." and "..", matching
// without regard to case; the current drive and directories.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "pc/dos/dos_internal.h"

namespace pc::dos {
namespace {

std::string Join(const std::string& dir, std::string_view name) {
  std::string path = dir;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

std::string HostDirOf(int drive, const std::vector<std::string>& components) {
  std::string path = dos_state().drive_roots[drive];
  for (const std::string& c : components) path = Join(path, c);
  return path;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Finds name in the host directory dir: the exact name first, then any that differs
// only in case. Returns 0 (found_name and st set), 2 when there is none, or the error.
uint16_t Lookup(const std::string& dir, std::string_view name, std::string& found_name,
                struct stat& st) {
  const std::string exact = Join(dir, name);
  if (stat(exact.c_str(), &st) == 0) {
    found_name = std::string(name);
    return 0;
  }
  if (errno != ENOENT) return ErrnoToDos(errno);
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return errno == ENOENT ? kErrPathNotFound : ErrnoToDos(errno);
  const std::string wanted(name);
  uint16_t result = kErrFileNotFound;
  while (const dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, wanted.c_str()) != 0) continue;
    if (stat(Join(dir, e->d_name).c_str(), &st) != 0) continue;
    found_name = e->d_name;
    result = 0;
    break;
  }
  closedir(d);
  return result;
}

uint16_t ResolveHostPath(std::string_view name, Resolved& out) {
  out.host = std::string(name);
  out.drive = -1;
  if (stat(out.host.c_str(), &out.st) == 0) {
    out.exists = true;
    return 0;
  }
  if (errno == ENOTDIR) return kErrPathNotFound;
  if (errno != ENOENT) return ErrnoToDos(errno);
  const std::size_t slash = out.host.find_last_of('/');
  const std::string parent = slash == 0 ? "/" : out.host.substr(0, slash);
  struct stat pst {};
  if (stat(parent.c_str(), &pst) != 0 || !S_ISDIR(pst.st_mode)) return kErrPathNotFound;
  return 0;
}

}  // namespace

uint16_t Resolve(std::string_view name, Resolved& out) {
  out = {};
  if (!name.empty() && name[0] == '/') return ResolveHostPath(name, out);
  DosState& s = dos_state();
  int drive = s.current_drive;
  std::string_view rest = name;
  if (name.size() >= 2 && name[1] == ':') {
    const unsigned char letter = static_cast<unsigned char>(name[0]);
    if (!std::isalpha(letter)) return kErrInvalidDrive;
    drive = std::toupper(letter) - 'A';
    rest = name.substr(2);
  }
  if (s.drive_roots[drive].empty()) return kErrInvalidDrive;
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

  std::string dir = HostDirOf(drive, out.components);
  bool last_looked_up = false;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::string_view piece = pieces[i];
    const bool last = i + 1 == pieces.size();
    if (piece == ".") continue;
    if (piece == "..") {
      // Climbing above the root stays at the root, as DOS does.
      if (!out.components.empty()) out.components.pop_back();
      dir = HostDirOf(drive, out.components);
      continue;
    }
    std::string found;
    struct stat st {};
    const uint16_t err = Lookup(dir, piece, found, st);
    if (err == kErrFileNotFound) {
      if (!last) return kErrPathNotFound;
      out.components.emplace_back(piece);  // a new file takes the name as given
      out.host = Join(dir, piece);
      out.exists = false;
      return 0;
    }
    if (err != 0) return err;
    if (!last && !S_ISDIR(st.st_mode)) return kErrPathNotFound;
    out.components.push_back(found);
    dir = Join(dir, found);
    if (last) {
      out.st = st;
      last_looked_up = true;
    }
  }
  out.host = dir;
  if (last_looked_up) {
    out.exists = true;
    return 0;
  }
  // The name ends in a directory reached by ".", ".." or a separator (or is empty).
  if (stat(dir.c_str(), &out.st) != 0) return kErrPathNotFound;
  out.exists = true;
  return 0;
}

std::string CurrentHostDir() {
  const DosState& s = dos_state();
  return HostDirOf(s.current_drive, s.current_dirs[s.current_drive]);
}

uint16_t HostPath(std::string_view name, std::string& host_path) {
  Resolved r;
  const uint16_t err = Resolve(name, r);
  if (err != 0) return err;
  host_path = r.host;
  return 0;
}

uint8_t CurrentDrive() {
  ServicePoint();
  return dos_state().current_drive;
}

uint16_t SetCurrentDrive(uint8_t drive) {
  ServicePoint();
  DosState& s = dos_state();
  if (drive >= kDriveCount || s.drive_roots[drive].empty()) return kErrInvalidDrive;
  s.current_drive = drive;
  return 0;
}

uint16_t GetCurrentDirectory(uint8_t drive, std::string& path) {
  ServicePoint();
  const DosState& s = dos_state();
  const int d = drive == 0 ? s.current_drive : drive - 1;
  if (d >= kDriveCount || s.drive_roots[d].empty()) return kErrInvalidDrive;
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
  // The current directory is always a directory on a drive.
  if (!r.exists || !S_ISDIR(r.st.st_mode) || r.drive < 0) return kErrPathNotFound;
  dos_state().current_dirs[r.drive] = r.components;
  return 0;
}

uint16_t MakeDirectory(std::string_view path) {
  ServicePoint();
  if (path.empty()) return kErrPathNotFound;
  Resolved r;
  const uint16_t err = Resolve(path, r);
  if (err != 0) return err;
  if (r.exists) return kErrAccessDenied;
  if (mkdir(r.host.c_str(), 0777) != 0) {
    return errno == ENOENT ? kErrPathNotFound : ErrnoToDos(errno);
  }
  return 0;
}

uint16_t RemoveDirectory(std::string_view path) {
  ServicePoint();
  if (path.empty()) return kErrPathNotFound;
  Resolved r;
  const uint16_t err = Resolve(path, r);
  if (err != 0) return err;
  if (!r.exists || !S_ISDIR(r.st.st_mode)) return kErrPathNotFound;
  if (r.drive >= 0) {
    if (r.components == dos_state().current_dirs[r.drive]) return kErrCurrentDirectory;
    if (r.components.empty()) return kErrAccessDenied;  // the root
  }
  if (rmdir(r.host.c_str()) != 0) return ErrnoToDos(errno);
  return 0;
}

}  // namespace pc::dos
