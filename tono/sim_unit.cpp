#include "tono/sim_unit.h"

#include "tono/unit/unit.h"

namespace tono {

std::unique_ptr<pc::SerialLine> MakeSimUnit(const SimOptions& options) {
  return std::make_unique<Unit>(options);
}

void PowerCycle(pc::SerialLine& line) {
  if (auto* unit = dynamic_cast<Unit*>(&line)) unit->PowerCycle();
}

}  // namespace tono
