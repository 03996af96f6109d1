#include "pc/host/serial/tty_identity.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <system_error>

namespace pc::host {
namespace {

namespace fs = std::filesystem;

// The kernel's pty slaves: the Unix 98 ones (136-143) and the old BSD ones (3).
bool IsPtyMajor(unsigned major_number) {
  return (major_number >= 136 && major_number <= 143) || major_number == 3;
}

// The first line of a sysfs attribute; empty when there is none.
std::string Attribute(const fs::path& directory, const char* name) {
  std::ifstream in(directory / name);
  std::string value;
  std::getline(in, value);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\r')) value.pop_back();
  return value;
}

bool HasAttribute(const fs::path& directory, const char* name) {
  std::error_code error;
  return fs::is_regular_file(directory / name, error);
}

// vendor:product, serial number and interface of the USB device above the tty in sysfs;
// empty when the tty is not on USB.
std::string UsbKey(dev_t device, const std::string& sysfs_root) {
  std::error_code error;
  const fs::path root = fs::canonical(sysfs_root, error);
  if (error) return {};
  const fs::path entry =
      root / "dev" / "char" / (std::to_string(major(device)) + ":" + std::to_string(minor(device)));
  fs::path at = fs::canonical(entry, error);
  if (error) return {};
  std::string interface;
  for (; at != root && at.has_relative_path() && at.native().starts_with(root.native());
       at = at.parent_path()) {
    if (interface.empty() && HasAttribute(at, "bInterfaceNumber")) {
      interface = Attribute(at, "bInterfaceNumber");
    }
    if (HasAttribute(at, "idVendor") && HasAttribute(at, "idProduct")) {
      std::string key = Attribute(at, "idVendor") + ":" + Attribute(at, "idProduct");
      const std::string serial = Attribute(at, "serial");
      key += serial.empty() ? " without serial number" : " serial " + serial;
      if (!interface.empty()) key += " interface " + interface;
      return key;
    }
  }
  return {};
}

}  // namespace

LineIdentity IdentifyTty(dev_t device, const IdentityPlaces& places) {
  LineIdentity identity;
  identity.key = UsbKey(device, places.sysfs_root);
  if (!identity.key.empty()) {
    identity.kind = LineIdentity::Kind::kUsb;
  } else if (IsPtyMajor(major(device))) {
    identity.kind = LineIdentity::Kind::kPty;
  }
  std::error_code error;
  for (fs::directory_iterator it(places.by_id_directory, error), end; !error && it != end;
       it.increment(error)) {
    struct stat st {};
    if (::stat(it->path().c_str(), &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == device) {
      identity.names.push_back(it->path().string());
    }
  }
  return identity;
}

}  // namespace pc::host
