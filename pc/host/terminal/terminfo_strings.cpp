#include "pc/host/terminal/terminfo_strings.h"

#include <ncurses.h>
#include <term.h>

#include <cstdlib>
#include <cstring>

namespace pc::host {
namespace {

// Without the padding marks ($<5>, $<2*/>), which only tputs understands.
std::string WithoutPadding(const char* s) {
  std::string out;
  for (const char* p = s; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* q = p + 2;
      while ((*q >= '0' && *q <= '9') || *q == '.' || *q == '*' || *q == '/') ++q;
      // At least one character must stand between the brackets: "$<5>" is dropped, while "$<>" or
      // an unclosed "$<5" is copied as ordinary text.
      if (*q == '>' && q > p + 2) {
        p = q;
        continue;
      }
    }
    out.push_back(*p);
  }
  return out;
}

std::string Str(const char* name) {
  const char* s = tigetstr(name);
  // tigetstr gives null for an absent capability and -1 for a name that is no string capability;
  // both become empty.
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  return WithoutPadding(s);
}

// A capability cut at its first padding mark: what comes before and what after, each
// without padding, and the pause in milliseconds (xterm's flash pauses 100 ms, the
// Linux console's 200 ms, tmux's not at all).
void SplitAtPause(const char* name, std::string& before, std::string& after, int& pause_ms) {
  const std::string all = [name] {
    const char* s = tigetstr(name);
    return s == nullptr || s == reinterpret_cast<const char*>(-1) ? std::string() : std::string(s);
  }();
  const size_t pause = all.find("$<");
  before = WithoutPadding(all.substr(0, pause).c_str());
  after = pause == std::string::npos ? std::string() : WithoutPadding(all.substr(pause).c_str());
  pause_ms = pause == std::string::npos ? 0 : std::atoi(all.c_str() + pause + 2);
}

bool Flag(const char* name) {
  // An unknown name gives -1, which must not count as set.
  return tigetflag(name) > 0;
}

int Num(const char* name) {
  const int n = tigetnum(name);
  return n > 0 ? n : 0;
}

// A description whose setaf takes 0xRRGGBB (xterm-direct) counts 2^24 colours.
constexpr int kDirectColours = 1 << 24;

// tmux erases in the background in force (clearing the screen or a line, as tmux 3.3
// does it), though its own descriptions do not say so; every other terminal is taken at
// its description's word.
bool IsTmux(const char* term) {
  return term != nullptr && std::strncmp(term, "tmux", 4) == 0;
}

}  // namespace

TerminalFacts QueryTerminal(int fd) {
  TerminalFacts facts;
  int err = 0;
  if (setupterm(nullptr, fd, &err) != OK) return facts;
  facts.described = true;
  facts.colours = tigetnum("colors");
  facts.addresses_cursor = !Str("cup").empty();
  facts.bel = Str("bel");
  SplitAtPause("flash", facts.flash, facts.flash_end, facts.flash_pause_ms);
  del_curterm(cur_term);
  return facts;
}

bool LoadTermCaps(const char* term, int fd, TermCaps& caps) {
  int err = 0;
  if (setupterm(term, fd, &err) != OK) return false;
  caps = {};
  caps.am = Flag("am");
  caps.xenl = Flag("xenl");
  caps.bce = Flag("bce") || IsTmux(term != nullptr ? term : termname());
  caps.colours = Num("colors");
  caps.direct_colour = Flag("RGB") || Flag("Tc") || caps.colours >= kDirectColours;
  caps.rows = Num("lines");
  caps.cols = Num("cols");
  caps.clear = Str("clear");
  caps.sgr0 = Str("sgr0");
  caps.bold = Str("bold");
  caps.blink = Str("blink");
  caps.smul = Str("smul");
  caps.rev = Str("rev");
  caps.smacs = Str("smacs");
  caps.rmacs = Str("rmacs");
  caps.acsc = Str("acsc");
  caps.enacs = Str("enacs");
  caps.civis = Str("civis");
  caps.cnorm = Str("cnorm");
  caps.cvvis = Str("cvvis");
  caps.smcup = Str("smcup");
  caps.rmcup = Str("rmcup");
  caps.smam = Str("smam");
  caps.rmam = Str("rmam");
  caps.smm = Str("smm");
  caps.rmm = Str("rmm");
  caps.cr = Str("cr");
  caps.cuf1 = Str("cuf1");
  caps.cub1 = Str("cub1");
  caps.cud1 = Str("cud1");
  caps.ind = Str("ind");
  caps.ri = Str("ri");
  caps.sc = Str("sc");
  caps.rc = Str("rc");
  caps.cup = Str("cup");
  caps.csr = Str("csr");
  caps.hpa = Str("hpa");
  caps.vpa = Str("vpa");
  caps.cuf = Str("cuf");
  caps.cub = Str("cub");
  caps.cuu = Str("cuu");
  caps.cud = Str("cud");
  caps.setaf = Str("setaf");
  caps.setab = Str("setab");
  caps.op = Str("op");
  caps.sgr = Str("sgr");
  caps.kf1 = Str("kf1");
  caps.be = Str("BE");
  caps.bd = Str("BD");
  del_curterm(cur_term);
  return true;
}

std::string ExpandCap(const std::string& cap, int p1, int p2, int p3, int p4, int p5, int p6,
                      int p7, int p8, int p9) {
  if (cap.empty()) return {};
  const char* s = tiparm(cap.c_str(), p1, p2, p3, p4, p5, p6, p7, p8, p9);
  // Stripped again because a delay can depend on a parameter: "$<%p1%d>" passes the first
  // stripping and becomes "$<5>" here when p1 is 5.
  return s != nullptr ? WithoutPadding(s) : std::string();
}

}  // namespace pc::host
