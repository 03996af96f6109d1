#include "dorv777/station/contact.h"

namespace dorv {
namespace {

ContactState state;

}  // namespace

ContactState& contact() {
  return state;
}
void ResetContact() {
  state = {};
}

}  // namespace dorv
