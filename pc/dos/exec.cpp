// Program execution (function 4Bh) and its exit code (4Dh): the program found on a
// drive as DOS finds it, and run on the host in the host directory of the current DOS
// directory (child_process.h). The command interpreter is the host's own: the program
// that the environment's COMSPEC names by a host path runs from there, the one name
// that reaches past the drives, and only to be run.
#include <strings.h>

#include "pc/board/config.h"
#include "pc/dos/child_process.h"
#include "pc/dos/dos_internal.h"

namespace pc::dos {
namespace {

constexpr const char* kBatchShell = "/bin/sh";

bool IsBatchFile(const std::string& host) {
  return host.size() >= 4 && strcasecmp(host.c_str() + host.size() - 4, ".BAT") == 0;
}

std::vector<std::string> SplitTail(std::string_view tail) {
  std::vector<std::string> args;
  std::size_t i = 0;
  while (i < tail.size()) {
    while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < tail.size() && tail[i] != ' ' && tail[i] != '\t' && tail[i] != '\r') ++i;
    if (i > start) args.emplace_back(tail.substr(start, i - start));
    if (i < tail.size() && tail[i] == '\r') break;  // a DOS tail ends at its CR
  }
  return args;
}

// The environment's COMSPEC when it is a host path and the program asked for.
bool IsHostShell(std::string_view program) {
  return program[0] == '/' && program == GetEnvironment("COMSPEC");
}

uint16_t FindHostShell(std::string_view program, Resolved& r) {
  r = {};
  r.on = &LocalDrive::HostFiles();
  r.path = std::string(program);
  const uint16_t err = r.on->Stat(r.path, r.info);
  r.exists = err == 0;
  return err == kErrFileNotFound || err == kErrPathNotFound ? 0 : err;
}

}  // namespace

uint16_t Exec(std::string_view program, std::string_view command_tail) {
  ServicePoint();
  if (program.empty()) return kErrFileNotFound;
  Resolved r;
  const uint16_t err = IsHostShell(program) ? FindHostShell(program, r) : Resolve(program, r);
  if (err == kErrPathNotFound) return kErrFileNotFound;
  if (err != 0) return err;
  if (!r.exists) return kErrFileNotFound;
  if (!r.info.regular) return kErrAccessDenied;
  const std::string host = r.on->HostPath(r.path);
  if (host.empty()) return kErrFileNotFound;  // nothing the host could run
  const bool batch = IsBatchFile(host);
  if (!batch && !r.info.executable) return kErrAccessDenied;

  std::vector<std::string> args;
  if (batch) args.emplace_back(kBatchShell);
  args.push_back(host);
  for (std::string& a : SplitTail(command_tail)) args.push_back(std::move(a));

  const DosState& s = dos_state();
  Drive& current = *s.drives[s.current_drive];
  const std::string dir_path = DrivePath(s.current_dirs[s.current_drive]);
  EntryInfo dir_info;
  if (current.Stat(dir_path, dir_info) != 0 || !dir_info.directory) return kErrPathNotFound;
  const std::string dir = current.HostPath(dir_path);
  if (dir.empty()) return kErrPathNotFound;

  uint16_t exit_code = 0;
  const uint16_t run_err =
      RunChild(dir, batch ? kBatchShell : host, std::move(args), config().console, exit_code);
  if (run_err != 0) return run_err;
  dos_state().child_exit_code = exit_code;
  return 0;
}

uint16_t ChildExitCode() {
  ServicePoint();
  return dos_state().child_exit_code;
}

}  // namespace pc::dos
