// The built-in stand-in for the TONO unit on the serial line: a model of the unit that
// takes its command vocabulary, keys a simulated transmitter, paces and echoes what it
// sends, holds CTS while its buffer is full, and brings a small band of other stations
// to the receive side. Deterministic from its seed; quiet gives a unit with no band.
#pragma once

#include <cstdint>
#include <memory>

#include "pc/hw/serial_line.h"

namespace tono {

struct SimOptions {
  uint32_t seed = 1;
  bool quiet = false;
};

std::unique_ptr<pc::SerialLine> MakeSimUnit(const SimOptions& options);

}  // namespace tono
