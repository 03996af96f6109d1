// What a shell command writes to its standard output, for the tests and benchmarks that
// run minimodem beside the modem.
#pragma once

#include <cstdio>
#include <string>

namespace tono::modem {

inline std::string CommandOutput(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buffer[512];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

}  // namespace tono::modem
