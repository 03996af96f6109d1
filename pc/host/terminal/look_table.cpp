/*
 * Works out the style numbers of all 256 attributes, colour and monochrome, ahead of time, so that
 * LookOf only has to look them up.
 */
#include "pc/host/terminal/look_table.h"

#include <cstddef>

namespace pc::host {

void LookTable::Build(ColourMode mode, const Shows& shows) {
  // Numbering restarts at 0, so looks made before this call no longer name their styles.
  styles_.clear();
  for (int mono = 0; mono < 2; ++mono) {
    for (int attr = 0; attr < 256; ++attr) {
      CellStyle s = StyleOf(static_cast<uint8_t>(attr), mode, mono != 0);
      // Masked before numbering, so styles differing only in something not shown share a number.
      s.bold = s.bold && shows.bold;
      s.blink = s.blink && shows.blink;
      s.underline = s.underline && shows.underline;
      s.reverse = s.reverse && shows.reverse;
      Entry& e = entries_[static_cast<size_t>(mono)][static_cast<size_t>(attr)];
      e.invisible = s.invisible;
      if (s.invisible) s = CellStyle{};  // drawn as a space in the default colours
      e.id = Intern(s);
      e.blank_id = Intern(BlankLook(s));
    }
  }
}

Look LookTable::BlankIn(const CellStyle& look) {
  return Make(' ', Intern(BlankLook(look)));
}

uint16_t LookTable::Intern(const CellStyle& style) {
  for (size_t i = 0; i < styles_.size(); ++i) {
    if (styles_[i] == style) return static_cast<uint16_t>(i);
  }
  // Growing may move the styles: references from DrawStyle or StyleOfLook do not outlive it.
  styles_.push_back(style);
  return static_cast<uint16_t>(styles_.size() - 1);
}

}  // namespace pc::host
