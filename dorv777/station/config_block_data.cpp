// DORV777's configuration block. CONFIGDO finds it by its marker in the last tenth of
// DORV777.EXE, so it lives in a section of its own, which the linker places behind the
// rest of the initialised data, near the end of the program file. The marker and the
// version are spelled out character by character: as array initialisers they exist
// only in the block itself, never as a shared string constant elsewhere in the file.
#include "dorv777/station/config_block_data.h"

namespace dorv {

[[gnu::section("dorv_config"), gnu::used]] config::ConfigBlockLayout ConfigBlock = {
    {'C', 'o', 'n', 'f', 'i', 'g', 'u', 'r', 'A', 'r', 'r', 'a', 'y'},
    config::ConfigSettings{},
    {'8', '.', '0', '7'},
};

}  // namespace dorv
