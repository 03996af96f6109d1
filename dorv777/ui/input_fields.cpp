#include "dorv777/ui/input_fields.h"

#include <cstdint>

#include "dorv777/ui/bottom_row_field.h"
#include "screen/screen.h"

namespace dorv {
namespace {

constexpr uint8_t kAmtorCodeLength = 4;
// The prompt's trailing blanks clear the whole edit area.
constexpr BottomRowField kFilenameField{
    " Enter Filename:                                                        ", 5, 22,
    kFileNameLength};
static_assert(kFilenameField.prompt.size() == 17 + 55);

}  // namespace

bool ValidAmtorCode(std::string_view code) {
  // Only the first four characters count, as the field holds no more.
  code = code.substr(0, code.size() < kAmtorCodeLength ? code.size() : kAmtorCodeLength);
  bool valid = code.empty() || code.size() == kAmtorCodeLength;
  for (char c : code) valid = valid && c >= 'A' && c <= 'Z';
  if (!valid) screen::ErrorBeep();
  return valid;
}

void EnterFilename(pc::rt::PString<kFileNameLength>& name, bool& chosen) {
  EditOnBottomRow(kFilenameField, name, chosen);
}

}  // namespace dorv
