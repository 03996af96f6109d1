/*
 * Writes "Y/N" at a given place and changes colours around the chosen letter only, so the caller's
 * text attribute holds before and after.
 */
#include "dorv777/ui/answer_mark.h"

#include "dorv777/station/config_block_data.h"
#include "pc/rt/console.h"

namespace dorv {
namespace {

constexpr uint8_t kBlink = 128;

void WriteHighlighted(char letter) {
  const config::ConfigSettings& cfg = Cfg();
  const uint8_t prompt_attr = pc::rt::TextAttr();
  const uint8_t background =
      cfg.MainMenuBackground == cfg.SubMenuBackground ? cfg.MenuForeground : cfg.MainMenuBackground;
  pc::rt::TextBackground(background);
  pc::rt::TextColor(static_cast<uint8_t>(cfg.MessageForeground + kBlink));
  pc::rt::Write(letter);
  // Putting back the whole attribute also ends the blinking for what is written next.
  pc::rt::TextAttr() = prompt_attr;
}

}  // namespace

void MarkAnswer(char answer, uint8_t y_column, uint8_t row) {
  pc::rt::GotoXY(y_column, row);
  if (answer == kAnswerYes) {
    WriteHighlighted('Y');
    pc::rt::Write("/N");
  } else {
    pc::rt::Write("Y/");
    WriteHighlighted('N');
  }
}

}  // namespace dorv
