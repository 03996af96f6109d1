/*
 * Translates between the PC's character codes and what a terminal can print, without any state.
 * Going out, a code indexes one table for its Unicode character, or a switch and a second table
 * for the narrow pair of line-drawing key and ASCII character. Coming in, a typed character is
 * searched for in the upper half of the same Unicode table, after ASCII has been passed straight
 * through. Both tables are indexed by the code itself, so their order is what makes the mappings
 * right.
 */
#include "pc/host/terminal/cp437.h"

#include <array>
#include <cstddef>

namespace pc::host {
namespace {

// The position of an entry is its code: é is the third entry after 80h, so it is code 130. An
// entry added or dropped in the middle would shift every later one.
constexpr std::array<char32_t, 256> kUnicode = {
    // 00h-1Fh: the pictures the character generator shows for the control codes.
    U' ',
    U'☺',
    U'☻',
    U'♥',
    U'♦',
    U'♣',
    U'♠',
    U'•',
    U'◘',
    U'○',
    U'◙',
    U'♂',
    U'♀',
    U'♪',
    U'♫',
    U'☼',
    U'►',
    U'◄',
    U'↕',
    U'‼',
    U'¶',
    U'§',
    U'▬',
    U'↨',
    U'↑',
    U'↓',
    U'→',
    U'←',
    U'∟',
    U'↔',
    U'▲',
    U'▼',
    // 20h-7Fh: ASCII, and the house at 7Fh.
    U' ',
    U'!',
    U'"',
    U'#',
    U'$',
    U'%',
    U'&',
    U'\'',
    U'(',
    U')',
    U'*',
    U'+',
    U',',
    U'-',
    U'.',
    U'/',
    U'0',
    U'1',
    U'2',
    U'3',
    U'4',
    U'5',
    U'6',
    U'7',
    U'8',
    U'9',
    U':',
    U';',
    U'<',
    U'=',
    U'>',
    U'?',
    U'@',
    U'A',
    U'B',
    U'C',
    U'D',
    U'E',
    U'F',
    U'G',
    U'H',
    U'I',
    U'J',
    U'K',
    U'L',
    U'M',
    U'N',
    U'O',
    U'P',
    U'Q',
    U'R',
    U'S',
    U'T',
    U'U',
    U'V',
    U'W',
    U'X',
    U'Y',
    U'Z',
    U'[',
    U'\\',
    U']',
    U'^',
    U'_',
    U'`',
    U'a',
    U'b',
    U'c',
    U'd',
    U'e',
    U'f',
    U'g',
    U'h',
    U'i',
    U'j',
    U'k',
    U'l',
    U'm',
    U'n',
    U'o',
    U'p',
    U'q',
    U'r',
    U's',
    U't',
    U'u',
    U'v',
    U'w',
    U'x',
    U'y',
    U'z',
    U'{',
    U'|',
    U'}',
    U'~',
    U'⌂',
    // 80h-FFh.
    U'Ç',
    U'ü',
    U'é',
    U'â',
    U'ä',
    U'à',
    U'å',
    U'ç',
    U'ê',
    U'ë',
    U'è',
    U'ï',
    U'î',
    U'ì',
    U'Ä',
    U'Å',
    U'É',
    U'æ',
    U'Æ',
    U'ô',
    U'ö',
    U'ò',
    U'û',
    U'ù',
    U'ÿ',
    U'Ö',
    U'Ü',
    U'¢',
    U'£',
    U'¥',
    U'₧',
    U'ƒ',
    U'á',
    U'í',
    U'ó',
    U'ú',
    U'ñ',
    U'Ñ',
    U'ª',
    U'º',
    U'¿',
    U'⌐',
    U'¬',
    U'½',
    U'¼',
    U'¡',
    U'«',
    U'»',
    U'░',
    U'▒',
    U'▓',
    U'│',
    U'┤',
    U'╡',
    U'╢',
    U'╖',
    U'╕',
    U'╣',
    U'║',
    U'╗',
    U'╝',
    U'╜',
    U'╛',
    U'┐',
    U'└',
    U'┴',
    U'┬',
    U'├',
    U'─',
    U'┼',
    U'╞',
    U'╟',
    U'╚',
    U'╔',
    U'╩',
    U'╦',
    U'╠',
    U'═',
    U'╬',
    U'╧',
    U'╨',
    U'╤',
    U'╥',
    U'╙',
    U'╘',
    U'╒',
    U'╓',
    U'╫',
    U'╪',
    U'┘',
    U'┌',
    U'█',
    U'▄',
    U'▌',
    U'▐',
    U'▀',
    U'α',
    U'ß',
    U'Γ',
    U'π',
    U'Σ',
    U'σ',
    U'µ',
    U'τ',
    U'Φ',
    U'Θ',
    U'Ω',
    U'δ',
    U'∞',
    U'φ',
    U'ε',
    U'∩',
    U'≡',
    U'±',
    U'≥',
    U'≤',
    U'⌠',
    U'⌡',
    U'÷',
    U'≈',
    U'°',
    U'∙',
    U'·',
    U'√',
    U'ⁿ',
    U'²',
    U'■',
    U' ',
};

// ASCII stand-ins, one per code, in code order.
constexpr char kAscii[] =
    " oo****o#o#mfdd*"
    "><|!PS_|^v><L-^v"
    " !\"#$%&'()*+,-./0123456789:;<=>?"
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmnopqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--%%!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsutFTOd8fen"
    "=+><()/~o..vn2# ";
// 256 characters and the terminating NUL; a row that is a character too long or too short fails to
// compile instead of shifting the codes after it.
static_assert(sizeof(kAscii) == 257);

// The alternate character set has single lines only: double and mixed lines fold onto
// them, which keeps frames joined.
char AcsKey(uint8_t code) {
  switch (code) {
    case 179:
    case 186:
      return 'x';  // │ ║
    case 196:
    case 205:
      return 'q';  // ─ ═
    case 191:
    case 183:
    case 184:
    case 187:
      return 'k';  // ┐ ╖ ╕ ╗
    case 192:
    case 200:
    case 211:
    case 212:
      return 'm';  // └ ╚ ╙ ╘
    case 217:
    case 188:
    case 189:
    case 190:
      return 'j';  // ┘ ╝ ╜ ╛
    case 218:
    case 201:
    case 213:
    case 214:
      return 'l';  // ┌ ╔ ╒ ╓
    case 195:
    case 198:
    case 199:
    case 204:
      return 't';  // ├ ╞ ╟ ╠
    case 180:
    case 181:
    case 182:
    case 185:
      return 'u';  // ┤ ╡ ╢ ╣
    case 193:
    case 202:
    case 207:
    case 208:
      return 'v';  // ┴ ╩ ╧ ╨
    case 194:
    case 203:
    case 209:
    case 210:
      return 'w';  // ┬ ╦ ╤ ╥
    case 197:
    case 206:
    case 215:
    case 216:
      return 'n';  // ┼ ╬ ╫ ╪
    // The two lighter shades share a key, so they look alike in the alternate set; only the
    // darkest has its own.
    case 176:
    case 177:
      return 'a';  // ░ ▒
    case 178:
      return 'h';  // ▓
    case 219:
    case 254:
      return '0';  // █ ■
    case 4:
      return '`';  // ♦
    case 7:
    case 249:
    case 250:
      return '~';  // • ∙ ·
    case 24:
      return '-';  // ↑
    case 25:
      return '.';  // ↓
    case 26:
      return '+';  // →
    case 27:
      return ',';  // ←
    case 156:
      return '}';  // £
    case 227:
      return '{';  // π
    case 241:
      return 'g';  // ±
    case 242:
      return 'z';  // ≥
    case 243:
      return 'y';  // ≤
    case 248:
      return 'f';  // °
    // No key: the caller falls back on the ASCII character. This covers letters and digits, and
    // also the half blocks 220-223, which become '#'.
    default:
      return 0;
  }
}

}  // namespace

char32_t Cp437ToUnicode(uint8_t code) {
  // A uint8_t cannot exceed 255, so the index needs no range check.
  return kUnicode[code];
}

int UnicodeToCp437(char32_t ch) {
  // ASCII has the same codes in both sets. The next test then turns away control characters and
  // 7Fh, so they never reach the search.
  if (ch >= 0x20 && ch < 0x7F) return static_cast<int>(ch);
  if (ch < 0x80) return -1;
  // Starting at 128 leaves out the pictures of the low codes: a typed ☺ gives -1, not 1. Code 255
  // is left out because its entry is a plain space; the no-break space reaches it below.
  for (int code = 128; code < 255; ++code) {
    if (kUnicode[static_cast<size_t>(code)] == ch) return code;
  }
  // Characters that look the same as one of the PC's.
  switch (ch) {
    // The table holds one Unicode character per code, so a lookalike would miss it: code 225 is
    // stored as ß, and a Greek beta is found only here.
    case U'\u00A0':
      return 255;  // no-break space
    case U'\u03B2':
      return 225;  // Greek beta
    case U'\u03BC':
      return 230;  // Greek mu
    case U'\u2126':
      return 234;  // ohm sign
    case U'\u2208':
      return 238;  // element of
    default:
      return -1;
  }
}

NarrowGlyph Cp437Narrow(uint8_t code) {
  // Both forms are always filled in, since only the caller knows whether the terminal has the key.
  // Code 205 (═) gives 'q' and '=', so the ASCII form still tells a double line from a single one;
  // code 65 gives 0 and 'A'.
  return {AcsKey(code), kAscii[code]};
}

}  // namespace pc::host
