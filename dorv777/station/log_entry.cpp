#include "dorv777/station/log_entry.h"

namespace dorv {
namespace {

LogEntryState state;

}  // namespace

LogEntryState& log_entry_state() {
  return state;
}
void ResetLogEntry() {
  state = {};
}

}  // namespace dorv
