#include "pc/host/terminal/attribute_style.h"

namespace pc::host {
namespace {

// The PC's colours on an ANSI terminal: the PC counts blue as 1 and red as 4.
constexpr int kAnsiOfPc[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
// The PC's palette (00h/55h/AAh/FFh levels, brown as AA5500h) in the 256-colour cube and
// grey ramp, nearest entries.
constexpr int kXterm256OfPc[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                                   240, 63, 83, 87, 203, 207, 227, 231};
constexpr uint32_t kPcRgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                 0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
// How light each of the eight base colours looks, for terminals without colour.
constexpr int kLightness[8] = {0, 1, 4, 6, 2, 3, 5, 7};

constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kIntenseBit = 0x08;

CellStyle MdaStyle(uint8_t attr) {
  CellStyle s;
  s.blink = (attr & kBlinkBit) != 0;
  const int pattern = attr & 0x77;
  if (pattern == 0x00) {
    s.invisible = true;
    s.blink = false;
    return s;
  }
  s.bold = (attr & kIntenseBit) != 0;
  if (pattern == 0x70) {
    s.reverse = true;
    return s;
  }
  s.underline = (attr & 0x07) == 0x01;
  return s;
}

// A colour attribute on a terminal that has no colours: light backgrounds as reverse,
// bright foregrounds as bold.
CellStyle ColourOnMonoStyle(uint8_t attr) {
  CellStyle s;
  const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  s.blink = (attr & kBlinkBit) != 0;
  if (fg == bg) {  // same colour: nothing to see
    s.invisible = true;
    s.blink = false;
    return s;
  }
  s.bold = fg >= 8;
  s.reverse = bg != 0 && kLightness[bg] > kLightness[fg & 7];
  return s;
}

}  // namespace

ColourMode ColourModeFor(int colours, bool direct) {
  if (colours >= 8 && direct) return ColourMode::kDirect;
  if (colours >= 256) return ColourMode::k256;
  if (colours >= 16) return ColourMode::k16;
  if (colours >= 8) return ColourMode::k8;
  return ColourMode::kNone;
}

uint32_t PcColourRgb(int pc_colour) {
  return kPcRgb[pc_colour & 0x0F];
}

CellStyle StyleOf(uint8_t attribute, ColourMode mode, bool monochrome) {
  if (monochrome) return MdaStyle(attribute);
  if (mode == ColourMode::kNone) return ColourOnMonoStyle(attribute);
  CellStyle s;
  const int fg = attribute & 0x0F, bg = (attribute >> 4) & 0x07;
  s.blink = (attribute & kBlinkBit) != 0;
  switch (mode) {
    case ColourMode::kDirect:
      s.fg = kDirectColour + fg;
      s.bg = kDirectColour + bg;
      break;
    case ColourMode::k256:
      s.fg = kXterm256OfPc[fg];
      s.bg = kXterm256OfPc[bg];
      break;
    case ColourMode::k16:
      s.fg = kAnsiOfPc[fg];
      s.bg = kAnsiOfPc[bg];
      break;
    default:
      s.fg = kAnsiOfPc[fg & 7];
      s.bg = kAnsiOfPc[bg];
      s.bold = fg >= 8;
      break;
  }
  return s;
}

int CursorVisibility(uint16_t shape, bool visible, bool monochrome) {
  if (!visible) return 0;
  const int start = (shape >> 8) & 0x1F, end = shape & 0x1F;
  const int lines = monochrome ? 14 : 8;
  const int height = end >= start ? end - start + 1 : lines;
  return height * 3 <= lines ? 1 : 2;
}

CellStyle BlankLook(const CellStyle& style) {
  CellStyle look;
  if (style.invisible) {
    look.fg = kAnyColour;
    return look;
  }
  if (style.underline) return style;
  if (style.reverse) {
    look = style;
    look.bg = kAnyColour;
    return look;
  }
  look.fg = kAnyColour;
  look.bg = style.bg;
  return look;
}

bool HasReversedForm(const CellStyle& style) {
  return style.fg >= 0 && style.bg >= 0 && !style.bold && !style.blink && !style.invisible;
}

CellStyle ReversedForm(const CellStyle& style) {
  CellStyle r = style;
  r.fg = style.bg;
  r.bg = style.fg;
  r.reverse = !style.reverse;
  return r;
}

bool Satisfies(const CellStyle& current, const CellStyle& look) {
  if (current.invisible || current.underline != look.underline) return false;
  // A blank's look is also what erasing and scrolling fill with, which takes the
  // background as it is, reversed or not: only the plain form matches it.
  if (look.fg == kAnyColour) return current.bg == look.bg && !current.reverse;
  if (look.bg == kAnyColour) {
    return current.reverse && current.fg == look.fg && current.bold == look.bold &&
           current.blink == look.blink;
  }
  return current == look || (HasReversedForm(look) && current == ReversedForm(look));
}

bool WritesAs(const CellStyle& current, const CellStyle& look) {
  if (Satisfies(current, look)) return true;
  return look.fg == kAnyColour && !look.underline && HasReversedForm(current) && current.reverse &&
         !current.underline && current.fg == look.bg;
}

}  // namespace pc::host
