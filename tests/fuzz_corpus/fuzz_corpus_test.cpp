// Every input of a fuzz target's corpus through the target's entry: the invariants the
// entry checks fail the test here (naming the input) instead of trapping.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz/entries.h"
#include "fuzz/fuzz_check.h"

namespace {

struct Target {
  const char* name;
  void (*entry)(const uint8_t*, std::size_t);
};

void PrintTo(const Target& target, std::ostream* os) {
  *os << target.name;
}

const Target kTargets[] = {
    {"setup_file", fuzz::RunSetupFile},            // DORV777.CFG
    {"message_buffers", fuzz::RunMessageBuffers},  // DORV777.BFR
    {"receive_path", fuzz::RunReceivePath},        // the serial line into DORV777
    {"call_capture", fuzz::RunCallCapture},        // received text into the captured call
    {"command_parser", fuzz::RunCommandParser},    // the PC's bytes into the unit stand-in
    {"config_block", fuzz::RunConfigBlock},        // DORV777.EXE into CONFIGDO
    {"log_pages", fuzz::RunLogPages},              // DORV.LOG into the log viewer
    {"menu_keys", fuzz::RunMenuKeys},              // keys and mouse events into the menus
    {"browse", fuzz::RunBrowse},                   // received text walked in browse mode
    {"host_env", fuzz::RunHostEnvironment},        // the environment into the host settings
    {"dos_names", fuzz::RunDosNames},              // DOS names into host paths
    {"renderer", fuzz::RunRenderer},               // terminal sizes and descriptions
    {"dispatch", fuzz::RunDispatch},               // decoded keys into the whole program
    {"line_editor", fuzz::RunLineEditor},          // decoded keys into the line editor
    {"com_port", fuzz::RunComPortClient},          // an RFC 2217 server into the client
};

struct BrokenInvariant : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void ThrowOnFailure(const char* what) {
  throw BrokenInvariant(what);
}

std::vector<std::filesystem::path> CorpusOf(const char* target) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(DORV_FUZZ_CORPUS_DIR) / target)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class FuzzCorpusTest : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzCorpusTest, EveryInputKeepsTheReadersPromises) {
  fuzz::OnFailure() = ThrowOnFailure;
  const std::vector<std::filesystem::path> files = CorpusOf(GetParam().name);
  ASSERT_GE(files.size(), 10u) << "the corpus of " << GetParam().name << " is missing";
  for (const std::filesystem::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> data{std::istreambuf_iterator<char>(in), {}};
    try {
      GetParam().entry(data.data(), data.size());
    } catch (const BrokenInvariant& e) {
      ADD_FAILURE() << file.filename().string() << ": " << e.what();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpusTest, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
