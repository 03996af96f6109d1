// The UUCP lock file that Linux serial programs share a port by: LCK..<device> in the
// system's lock directory, holding the owner's process id as ten right-aligned digits
// and a line feed. The device is named as /dev names it, with further slashes made
// underscores (/dev/ttyUSB0 -> LCK..ttyUSB0, /dev/pts/3 -> LCK..pts_3); a symbolic link
// such as /dev/serial/by-id/... is followed first, so every name of one port meets at
// one lock.
//
// The lock is a PidLock (pid_lock.h): a stale one is taken over, a live one refuses with
// its holder's name and id. A system without a writable lock directory has no locks to
// honour: Take then succeeds and creates nothing.
#pragma once

#include <string>

#include "pc/host/process/pid_lock.h"

namespace pc::host {

// The first of /run/lock and /var/lock that is a directory we may write in; "" if none.
std::string SystemLockDirectory();

// The lock file's name for a device path (after following its links).
std::string LockFileName(const std::string& device_path);

class UucpLock {
 public:
  // Takes the lock on device_path in lock_directory ("" for none). On refusal returns
  // false and sets why ("locked by minicom (process 1234)").
  bool Take(const std::string& lock_directory, const std::string& device_path, std::string& why);
  void Release();
  // The lock file's path while held, for the fatal-signal path; "" otherwise.
  const std::string& path() const { return lock_.path(); }

 private:
  PidLock lock_;
};

}  // namespace pc::host
