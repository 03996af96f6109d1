// What CONFIGDO's load costs on the built DORV777.EXE: the scan from nine tenths of the
// file one byte a read, the read of the 15 bytes and the close, on the virtual PC with
// drive C: in a host directory (counter reads_per_load: DOS read calls of one load).
//
//   build/bench/config_scan_bench build/dist/DORV777.EXE
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "configdo/config_file.h"
#include "pc/boot/pc.h"
#include "pc/machine/virtual_clock.h"

namespace {

std::string g_program_file;

void BM_LoadConfigBlock(benchmark::State& state) {
  std::string dir = (std::filesystem::temp_directory_path() / "dorv-bench-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) std::abort();
  std::filesystem::copy_file(g_program_file, std::filesystem::path(dir) / "DORV777.EXE");
  pc::VirtualClock clock;
  pc::PcConfig config;
  config.drives['C' - 'A'] = dir;
  pc::BootPc(&clock, config);
  const auto size = static_cast<uint32_t>(std::filesystem::file_size(g_program_file));
  for (auto _ : state) {
    configdo::ResetConfigFile();
    if (configdo::ReadConfigBlock() != 0) std::abort();
  }
  const uint32_t reads = configdo::config_file().ConfigOffset +
                         static_cast<uint32_t>(configdo::kImageSize) - configdo::ScanStart(size);
  state.counters["reads_per_load"] = reads;
  state.counters["file_bytes"] = size;
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadConfigBlock)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DORV777.EXE [benchmark options]\n", argv[0]);
    return 2;
  }
  g_program_file = argv[1];
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
