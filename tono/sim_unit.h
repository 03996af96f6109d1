// The built-in stand-in for the TONO unit on the serial line: a model of the unit that
// takes its command vocabulary, keys a simulated transmitter, paces and echoes what it
// sends, holds CTS while its buffer is full, and brings a small band of other stations
// to the receive side: the unit (tono/unit) on the simulated band (tono/band) as its
// air. Deterministic from its seed; quiet gives a band with nobody on it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "pc/hw/serial_line.h"
#include "tono/air/air.h"

namespace tono {

struct SimOptions {
  SimOptions(uint32_t seed_ = 1, bool quiet_ = false,
             std::optional<uint64_t> first_call_us_ = std::nullopt)
      : seed(seed_), quiet(quiet_), first_call_us(first_call_us_) {}
  uint32_t seed;
  bool quiet;
  // When the band's first station calls CQ; without it, 40-120 s in as the seed chooses.
  std::optional<uint64_t> first_call_us;
};

// The simulated band as an air, and a unit on it.
std::unique_ptr<Air> MakeBand(const SimOptions& options);
std::unique_ptr<pc::SerialLine> MakeSimUnit(const SimOptions& options);

// The stand-in's power switch, off and on again as an operator re-powers a real unit: it
// comes back as at power-on (BAUDOT, every switch off, no codes, empty buffers). line: a
// line MakeSimUnit made; any other line is left alone.
void PowerCycle(pc::SerialLine& line);

}  // namespace tono
