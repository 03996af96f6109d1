// Ctrl-T: a command typed for the unit directly.
#include "dorv777/ui/direct_command.h"

#include "dorv777/link/tono_commands.h"
#include "dorv777/ui/entry_field.h"

namespace dorv {
namespace {

constexpr uint8_t kMaxDirectCommand = 5;
constexpr FieldPlace kTonoCommandField{" Enter Tono Command: [Esc]+      ", 23, 50,
                                       kMaxDirectCommand};

}  // namespace

void EnterTonoCommand() {
  pc::rt::PString<kMaxDirectCommand> typed;
  bool accepted = true;
  AskInField(kTonoCommandField, typed, accepted);
  if (accepted) SendTonoCommand(typed.view());
}

}  // namespace dorv
