#include "dorv777/station/menu_state.h"

namespace dorv {
namespace {

MenuState state;

}  // namespace

MenuState& menu_state() {
  return state;
}
void ResetMenuState() {
  state = {};
}

}  // namespace dorv
