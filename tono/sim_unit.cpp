#include "tono/sim_unit.h"

#include "tono/band/band_air.h"
#include "tono/unit/unit.h"

namespace tono {

std::unique_ptr<Air> MakeBand(const SimOptions& options) {
  return std::make_unique<BandAir>(options.seed, options.quiet, options.first_call_us);
}

std::unique_ptr<pc::SerialLine> MakeSimUnit(const SimOptions& options) {
  return std::make_unique<Unit>(MakeBand(options));
}

void PowerCycle(pc::SerialLine& line) {
  if (auto* unit = dynamic_cast<Unit*>(&line)) unit->PowerCycle();
}

}  // namespace tono
