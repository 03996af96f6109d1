// DORV777's own configuration block, in its initialised data (config_block_data.cpp),
// where CONFIGDO finds it by its marker. Code reads its fields by name through Cfg(),
// e.g. Cfg().TonoPort.
#pragma once

#include "config_block/config_block.h"

namespace dorv {

extern config::ConfigBlockLayout ConfigBlock;

// Short form for the settings bytes.
inline config::ConfigSettings& Cfg() {
  return ConfigBlock.Settings;
}

}  // namespace dorv
