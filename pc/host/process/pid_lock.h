// A lock file that names the process holding it: its process id as ten right-aligned
// digits and a line feed, the form of the UUCP lock files that Linux serial programs
// share a port by (uucp_lock.h), used also for what only one program at a time may run
// in.
//
// Take creates the file, or takes it over when the process it names is gone (a stale
// lock, left by a crash). A lock of a live process refuses, with that process's name and
// id. Release removes only a file this process created.
#pragma once

#include <string>

namespace pc::host {

class PidLock {
 public:
  // On refusal returns false and sets why ("locked by minicom (process 1234)").
  bool Take(const std::string& path, std::string& why);
  void Release();
  // The lock file's path while held; "" otherwise.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace pc::host
