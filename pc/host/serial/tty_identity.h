// The identity of a tty device (line_identity.h), from what the kernel tells of it: a
// pty by its device number; a USB serial adapter by the vendor, product, serial number
// and interface that sysfs shows above its tty; and the stable names under
// /dev/serial/by-id that point at it. Both places can be moved, so that tests put a
// made-up sysfs tree and by-id directory in their stead.
#pragma once

#include <sys/types.h>

#include <string>

#include "pc/host/serial/line_identity.h"

namespace pc::host {

struct IdentityPlaces {
  std::string sysfs_root = "/sys";
  std::string by_id_directory = "/dev/serial/by-id";
};

// device: the character device's number (st_rdev).
LineIdentity IdentifyTty(dev_t device, const IdentityPlaces& places);

}  // namespace pc::host
