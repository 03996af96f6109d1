/*
 * Turns key codes into changes of ConfigImage and of the screen. RunEditor draws the items from
 * ConfigImage, so the block must be loaded and the frame drawn before it runs; it then feeds codes
 * to HandleKey until QuitRequested is set. Changes stay in memory until S writes the whole block.
 */
#include "configdo/editor.h"

#include "config_block/config_block.h"
#include "configdo/config_file.h"
#include "configdo/editor_screen.h"
#include "configdo/items.h"
#include "pc/rt/console.h"
#include "screen/key_codes.h"
#include "screen/screen.h"

namespace configdo {
namespace {

constexpr uint8_t kKeySpace = ' ';
constexpr uint8_t kBlinkingLightGray = 7 + 128, kBlack = 0;
constexpr uint16_t kSaveShown_ms = 3000;

// The pointer moves first, because MovePointer needs the old CurrentItem to know which row to
// blank.
void SelectItem(uint8_t item) {
  MovePointer(editor().CurrentItem, item);
  editor().CurrentItem = item;
}

void StepCurrentItem() {
  const uint8_t item = editor().CurrentItem;
  uint8_t& value = ConfigImage()[item - 1];
  value = NextValue(item, value);
  DrawItem(item);
}

void LoadPreset(const config::ColourPreset& preset) {
  // All seven bytes are stored before anything is drawn: drawing item 1 also draws labels 5-7 from
  // their own bytes, which would still be the old colours.
  for (uint8_t item = 1; item <= kColourItems; ++item) ConfigImage()[item - 1] = preset[item - 1];
  for (uint8_t item = 1; item <= kColourItems; ++item) DrawItem(item);
}

// "Save" of "Press S To Save Configuration" blinks while the block is written and for
// three seconds after.
void SaveWithFeedback() {
  WriteInColourAt(kSaveColumn, kSaveRow, "Save", kBlinkingLightGray, kBlack);
  // A failed write ends the program here, so the delay and the steady "Save" follow only a
  // successful one.
  SaveConfigBlock();
  pc::rt::Delay(kSaveShown_ms);
  WriteAt(kSaveColumn, kSaveRow, "Save");
}

}  // namespace

EditorState& editor() {
  static EditorState state;
  return state;
}

void ResetEditor() {
  editor() = {};
}

void HandleKey(uint8_t code) {
  const uint8_t item = editor().CurrentItem;
  switch (code) {
    case screen::kKeyUp:
      SelectItem(item == 1 ? kItemCount : static_cast<uint8_t>(item - 1));
      break;
    case screen::kKeyDown:
      SelectItem(item == kItemCount ? 1 : static_cast<uint8_t>(item + 1));
      break;
    case kKeySpace:
      StepCurrentItem();
      break;
    case 'S':
    case 's':
      SaveWithFeedback();
      break;
    case screen::kKeyAltB:
      LoadPreset(config::BwScheme);
      break;
    case screen::kKeyAltC:
      LoadPreset(config::ColorScheme);
      break;
    case screen::kKeyEsc:
      editor().QuitRequested = true;
      break;
    default:
      screen::ErrorBeep();
      break;
  }
}

void RunEditor() {
  for (uint8_t item = 1; item <= kItemCount; ++item) DrawItem(item);
  editor().CurrentItem = 1;
  DrawPointer(1);
  while (!editor().QuitRequested) HandleKey(screen::ReadKeyCode());
}

}  // namespace configdo
