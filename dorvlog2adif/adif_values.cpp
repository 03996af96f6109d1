#include "dorvlog2adif/adif_values.h"

#include <cctype>

namespace dorvlog {
namespace {

struct Band {
  std::string_view name;
  uint64_t low_hz, high_hz;
};
constexpr uint64_t kKHz = 1000, kMHz = 1000 * kKHz, kGHz = 1000 * kMHz;
constexpr Band kBands[] = {
    {"2190m", 135700, 137800},           {"630m", 472 * kKHz, 479 * kKHz},
    {"560m", 501 * kKHz, 504 * kKHz},    {"160m", 1800 * kKHz, 2000 * kKHz},
    {"80m", 3500 * kKHz, 4000 * kKHz},   {"60m", 5060 * kKHz, 5450 * kKHz},
    {"40m", 7000 * kKHz, 7300 * kKHz},   {"30m", 10100 * kKHz, 10150 * kKHz},
    {"20m", 14000 * kKHz, 14350 * kKHz}, {"17m", 18068 * kKHz, 18168 * kKHz},
    {"15m", 21000 * kKHz, 21450 * kKHz}, {"12m", 24890 * kKHz, 24990 * kKHz},
    {"10m", 28000 * kKHz, 29700 * kKHz}, {"8m", 40 * kMHz, 45 * kMHz},
    {"6m", 50 * kMHz, 54 * kMHz},        {"5m", 54 * kMHz + 1, 69900 * kKHz},
    {"4m", 70 * kMHz, 71 * kMHz},        {"2m", 144 * kMHz, 148 * kMHz},
    {"1.25m", 222 * kMHz, 225 * kMHz},   {"70cm", 420 * kMHz, 450 * kMHz},
    {"33cm", 902 * kMHz, 928 * kMHz},    {"23cm", 1240 * kMHz, 1300 * kMHz},
    {"13cm", 2300 * kMHz, 2450 * kMHz},  {"9cm", 3300 * kMHz, 3500 * kMHz},
    {"6cm", 5650 * kMHz, 5925 * kMHz},   {"3cm", 10 * kGHz, 10500 * kMHz},
    {"1.25cm", 24 * kGHz, 24250 * kMHz}, {"6mm", 47 * kGHz, 47200 * kMHz},
    {"4mm", 75500 * kMHz, 81 * kGHz},    {"2.5mm", 119980 * kMHz, 123 * kGHz},
    {"2mm", 134 * kGHz, 149 * kGHz},     {"1mm", 241 * kGHz, 250 * kGHz},
    {"submm", 300 * kGHz, 7500 * kGHz},
};

bool Between(char c, char low, char high) {
  return c >= low && c <= high;
}

char Upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}
char Lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

}  // namespace

std::string_view BandOf(uint64_t hz) {
  for (const Band& b : kBands) {
    if (hz >= b.low_hz && hz <= b.high_hz) return b.name;
  }
  return {};
}

std::string_view KnownBand(std::string_view name) {
  for (const Band& b : kBands) {
    if (b.name.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size(); ++i) same = same && Lower(name[i]) == b.name[i];
    if (same) return b.name;
  }
  return {};
}

std::string MegahertzText(uint64_t hz) {
  std::string decimals = std::to_string(hz % kMHz);
  decimals.insert(0, 6 - decimals.size(), '0');
  while (decimals.size() > 3 && decimals.back() == '0') decimals.pop_back();
  return std::to_string(hz / kMHz) + "." + decimals;
}

std::optional<uint64_t> ParseMegahertz(std::string_view text) {
  const std::size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view part = dot == std::string_view::npos ? "" : text.substr(dot + 1);
  if (whole.empty() || whole.size() > 7 || part.size() > 6) return std::nullopt;
  if (dot != std::string_view::npos && part.empty()) return std::nullopt;
  uint64_t hz = 0;
  for (char c : whole) {
    if (!Between(c, '0', '9')) return std::nullopt;
    hz = hz * 10 + static_cast<uint64_t>(c - '0');
  }
  uint64_t fraction = 0;
  for (std::size_t i = 0; i < 6; ++i) {
    const char c = i < part.size() ? part[i] : '0';
    if (!Between(c, '0', '9')) return std::nullopt;
    fraction = fraction * 10 + static_cast<uint64_t>(c - '0');
  }
  hz = hz * kMHz + fraction;
  if (hz == 0) return std::nullopt;
  return hz;
}

std::optional<std::string> NormalGrid(std::string_view text) {
  if (text.empty() || text.size() > 8 || text.size() % 2 != 0) return std::nullopt;
  std::string grid;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (i / 2) {
      case 0:
        if (!Between(Upper(c), 'A', 'R')) return std::nullopt;
        grid += Upper(c);
        break;
      case 2:
        if (!Between(Lower(c), 'a', 'x')) return std::nullopt;
        grid += Lower(c);
        break;
      default:
        if (!Between(c, '0', '9')) return std::nullopt;
        grid += c;
    }
  }
  return grid;
}

std::optional<std::string> NormalCall(std::string_view text) {
  std::string call;
  bool digit = false, letter = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = Upper(text[i]);
    if (c == '/') {
      if (i == 0 || i + 1 == text.size() || text[i - 1] == '/') return std::nullopt;
    } else if (Between(c, '0', '9')) {
      digit = true;
    } else if (Between(c, 'A', 'Z')) {
      letter = true;
    } else {
      return std::nullopt;
    }
    call += c;
  }
  if (!digit || !letter) return std::nullopt;
  return call;
}

bool ValidReport(std::string_view text) {
  if (text.size() != 2 && text.size() != 3) return false;
  if (!Between(text[0], '1', '5')) return false;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (!Between(text[i], '1', '9')) return false;
  }
  return true;
}

}  // namespace dorvlog
