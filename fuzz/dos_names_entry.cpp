// DOS names into host paths in the file layer: the input is one name as a program
// would pass it (a typed file name, a name from a file), with the first byte choosing
// the current directory (0: the root, else C:\SUB). Besides the sanitizers' checks:
// - the name resolves inside drive C:'s directory, whatever "..", absolute parts (a
//   leading "\" or "/" alike), long names or bytes above 127 it holds;
// - creating, making a directory, renaming to it and deleting it never touch anything
//   outside drive C:'s directory.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "fuzz/entries.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_pc.h"
#include "pc/dos/dos.h"
#include "pc/dos/drive.h"
#include "pc/dos/local_drive.h"

namespace fuzz {
namespace {

namespace fs = std::filesystem;

// The entries beside drive C:'s directory: what a name that escaped would change.
std::set<std::string> Beside(const fs::path& root) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(root.parent_path(), ec)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

bool Inside(const std::string& root, const std::string& host) {
  return host == root || host.compare(0, root.size() + 1, root + "/") == 0;
}

}  // namespace

void RunDosNames(const uint8_t* data, std::size_t size) {
  if (size == 0) return;
  BootFuzzPc(nullptr);
  // Drive C: one level down in the entry's own directory, so that everything beside it
  // is the entry's too.
  const fs::path root = DriveCFile("drive");
  std::error_code ec;
  fs::remove_all(root, ec);
  fs::create_directories(root / "SUB", ec);
  pc::dos::LocalDrive drive(root.string());
  pc::dos::MountDrive(2, &drive);
  if (std::FILE* f = std::fopen((root / "A.TXT").c_str(), "w"); f != nullptr) std::fclose(f);
  if (data[0] != 0) pc::dos::ChangeDirectory("C:\\SUB");

  std::string name(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::set<std::string> beside = Beside(root);

  std::string host;
  if (pc::dos::HostPath(name, host) == 0) {
    Check(Inside(root.string(), host), "a DOS name resolves outside its drive");
  }
  pc::dos::Handle h = 0;
  if (pc::dos::Create(name, 0, h) == 0) pc::dos::Close(h);
  pc::dos::MakeDirectory(name);
  pc::dos::Rename("C:\\A.TXT", name);
  pc::dos::Delete(name);
  Check(Beside(root) == beside, "a DOS name changed something outside its drive");
  pc::dos::MountDrive(2, nullptr);
}

}  // namespace fuzz
