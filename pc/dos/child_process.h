// Exec's way onto the host: a host program run as a child process in a host directory,
// with its arguments, the terminal handed to it and taken back, and the machine kept
// servicing interrupts while it runs, so received text still collects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/board/config.h"

namespace pc::dos {

// Runs path with args (args[0] included) in dir and waits for it. Returns 0 and the
// exit code in DOS form (high byte 0 for a normal end, 1 for a child killed by a signal,
// whose low byte is then 128 + the signal number), or why it could not run: 2 not
// found, 5 access denied, 8 not enough memory, 10 bad environment, 11 bad format.
uint16_t RunChild(const std::string& dir, const std::string& path, std::vector<std::string> args,
                  ConsoleHost* console, uint16_t& exit_code);

}  // namespace pc::dos
