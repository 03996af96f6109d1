// Directory search (functions 4Eh and 4Fh) over the drives' directories. Names that fit 8.3
// are matched the DOS way, field by field (a "*" fills the rest of its field with "?",
// and "?" also matches the blanks that pad a field); host names that do not fit 8.3 are
// matched by their upper-cased full name, with "*" for any run of characters and "?"
// for one, "*.*" matching every name.
#include <algorithm>
#include <array>
#include <cctype>

#include "pc/dos/dos_internal.h"

namespace pc::dos {
namespace {

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

bool Fits83(std::string_view name) {
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (ext.find('.') != std::string_view::npos) return false;
  return name.find(' ') == std::string_view::npos;
}

// The 11 characters of a name or pattern as a directory entry holds them.
std::array<char, 11> FcbForm(std::string_view name) {
  std::array<char, 11> fcb;
  fcb.fill(' ');
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  auto fill = [&fcb](std::string_view part, std::size_t first, std::size_t width) {
    for (std::size_t i = 0; i < width && i < part.size(); ++i) {
      if (part[i] == '*') {
        for (std::size_t j = i; j < width; ++j) fcb[first + j] = '?';
        return;
      }
      fcb[first + i] = part[i];
    }
  };
  fill(base, 0, 8);
  fill(ext, 8, 3);
  return fcb;
}

bool MatchFcb(std::string_view pattern, std::string_view name) {
  const std::array<char, 11> p = FcbForm(pattern);
  const std::array<char, 11> n = FcbForm(name);
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (p[i] != '?' && p[i] != n[i]) return false;
  }
  return true;
}

bool MatchGlob(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return name.empty();
  if (pattern[0] == '*') {
    for (std::size_t skip = 0; skip <= name.size(); ++skip) {
      if (MatchGlob(pattern.substr(1), name.substr(skip))) return true;
    }
    return false;
  }
  if (name.empty()) return false;
  if (pattern[0] != '?' && pattern[0] != name[0]) return false;
  return MatchGlob(pattern.substr(1), name.substr(1));
}

bool Matches(std::string_view pattern, std::string_view upper_name, bool fits83) {
  if (fits83) return MatchFcb(pattern, upper_name);
  return pattern == "*.*" || MatchGlob(pattern, upper_name);
}

constexpr int kNoSearch = -2;

Drive* SearchedDrive(int search_drive) {
  if (search_drive < 0 || search_drive >= kDriveCount) return nullptr;
  return dos_state().drives[search_drive];
}

uint16_t Scan(FindData& found) {
  if (found.search_attributes == kAttrVolume) return kErrNoMoreFiles;  // no labels here
  Drive* drive = SearchedDrive(found.search_drive);
  if (drive == nullptr) return kErrNoMoreFiles;
  std::vector<std::string> names;
  if (drive->List(found.search_dir, names) != 0) names.clear();
  // A stable order, so FindNext can go on by position.
  std::sort(names.begin(), names.end());
  const uint8_t special = kAttrHidden | kAttrSystem | kAttrDirectory;
  for (std::size_t i = found.next_index; i < names.size(); ++i) {
    const std::string& name = names[i];
    EntryInfo info;
    if (drive->Stat(JoinPath(found.search_dir, name), info) != 0) continue;
    if (!info.regular && !info.directory) continue;
    const uint8_t attributes = AttributesOf(name, info);
    // Hidden, system and directory entries only when asked for.
    if ((attributes & special & ~found.search_attributes) != 0) continue;
    const std::string upper = Upper(name);
    if (!Matches(found.pattern, upper, Fits83(name))) continue;
    found.attributes = attributes;
    DosStampFromTime(info.modified, found.time, found.date);
    found.size = info.size;
    found.name = upper;
    found.next_index = static_cast<uint32_t>(i + 1);
    return 0;
  }
  found.next_index = static_cast<uint32_t>(names.size());
  return kErrNoMoreFiles;
}

}  // namespace

uint16_t FindFirst(std::string_view pattern, uint8_t attributes, FindData& found) {
  ServicePoint();
  found = {};
  const std::size_t sep = pattern.find_last_of("\\/");
  std::string_view dir_part;
  std::string_view name_part = pattern;
  if (sep != std::string_view::npos) {
    dir_part = pattern.substr(0, sep == 0 || (sep == 2 && pattern[1] == ':') ? sep + 1 : sep);
    name_part = pattern.substr(sep + 1);
  } else if (pattern.size() >= 2 && pattern[1] == ':') {
    dir_part = pattern.substr(0, 2);
    name_part = pattern.substr(2);
  }
  if (name_part.empty()) return kErrPathNotFound;
  Resolved r;
  const uint16_t err = Resolve(dir_part, r);
  if (err != 0) return err;
  if (!r.exists || !r.info.directory) return kErrPathNotFound;
  found.search_drive = r.drive;
  found.search_dir = r.path;
  found.pattern = Upper(name_part);
  found.search_attributes = attributes;
  return Scan(found);
}

uint16_t FindNext(FindData& found) {
  ServicePoint();
  if (found.search_drive == kNoSearch) return kErrNoMoreFiles;
  return Scan(found);
}

}  // namespace pc::dos
