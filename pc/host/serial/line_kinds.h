// Serial-line kinds by name, for the lines that are not host devices. A program's start
// registers the kinds it brings (DORV777 its stand-in for the unit, as "sim") before it
// runs on the host; a DORV_COMn naming a registered kind then gets a fresh line of that
// kind, made with the stand-in settings the environment gave.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "pc/hw/serial_line.h"

namespace pc::host {

// DORV_SIM_SEED, DORV_SIM_QUIET and DORV_SIM_FIRST_CALL_S.
struct SimSettings {
  uint32_t seed = 1;
  bool quiet = false;
  // Seconds from the start until the band's first call; unset: the stand-in's own choice.
  std::optional<uint32_t> first_call_s;
};

using LineFactory = std::function<std::unique_ptr<SerialLine>(const SimSettings& settings)>;

// Registering a name again replaces its factory; an empty factory takes the name away.
// Names are matched without regard to case.
void RegisterLineKind(std::string_view name, LineFactory make);
// The factory registered under name, or nullptr.
const LineFactory* FindLineKind(std::string_view name);

// A kind with nothing on its cable, for a program that never talks on the line (INSTALL,
// COMPROBE): the port a DORV_COMn names is there with its UART, as DORV777 has it,
// without the program bringing what DORV777 plugs into it.
void RegisterUnpluggedLineKind(std::string_view name);

}  // namespace pc::host
