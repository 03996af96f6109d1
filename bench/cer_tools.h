// What the benchmarks of the unit's receivers share: the edit distance that counts
// characters wrong, lost or added, the text of a QSO's words they send, and the
// processor time of this process and of the programs it ran.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace tono::bench {

inline std::size_t Distance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> prev(b.size() + 1);
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) prev[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      row[j] = std::min({prev[j] + 1, row[j - 1] + 1, prev[j - 1] + (a[i - 1] != b[j - 1])});
    }
    std::swap(prev, row);
  }
  return prev[b.size()];
}

// Letters, figures and spaces as a QSO has them; one line, as minimodem prints it.
inline std::string Text(std::size_t chars, uint32_t seed) {
  static const char* kWords[] = {"CQ",   "DE",  "DL1ABC", "W1AW",   "599",    "73", "TNX",
                                 "NAME", "QTH", "RST",    "14085",  "BERLIN", "K",  "UR",
                                 "HW",   "CPY", "ANT",    "DIPOLE", "100W",   "ES"};
  std::mt19937 rng(seed);
  std::string text;
  while (text.size() < chars) {
    if (!text.empty()) text += ' ';
    text += kWords[rng() % std::size(kWords)];
  }
  return text;
}

inline double CpuSeconds() {
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

inline double ChildCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace tono::bench
