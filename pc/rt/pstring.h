// Length-prefixed strings with a fixed room: one length byte, then room for N
// characters, exactly as records hold them in files. The length byte may come from a
// file and is never trusted: every read clamps it to the room.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace pc::rt {

template <std::size_t N>
struct PString {
  static_assert(N >= 1 && N <= 255, "a length byte holds at most 255");
  uint8_t length = 0;
  char chars[N] = {};

  PString() = default;
  PString(std::string_view s) { Assign(s); }  // NOLINT: assignment from text is the point
  PString& operator=(std::string_view s) {
    Assign(s);
    return *this;
  }

  static constexpr std::size_t room() { return N; }
  std::size_t size() const { return std::min<std::size_t>(length, N); }
  bool empty() const { return size() == 0; }
  std::string_view view() const { return std::string_view(chars, size()); }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }  // NOLINT

  // Takes at most N characters; bytes beyond the new length keep what they held.
  void Assign(std::string_view s) {
    const std::size_t n = std::min(s.size(), N);
    std::memmove(chars, s.data(), n);
    length = static_cast<uint8_t>(n);
  }
  // Appends one character if there is room; false when full.
  bool Append(char c) {
    const std::size_t n = size();
    if (n >= N) return false;
    chars[n] = c;
    length = static_cast<uint8_t>(n + 1);
    return true;
  }
  void Clear() { length = 0; }
  // Drops the last character, if any.
  void DropLast() {
    if (size() > 0) length = static_cast<uint8_t>(size() - 1);
  }
  // 1-based, as the system counts; outside 1..size() gives 0.
  char At(std::size_t i) const { return i >= 1 && i <= size() ? chars[i - 1] : '\0'; }

  bool operator==(std::string_view s) const { return view() == s; }
  template <std::size_t M>
  bool operator==(const PString<M>& o) const {
    return view() == o.view();
  }
};

static_assert(sizeof(PString<10>) == 11);
static_assert(sizeof(PString<255>) == 256);

}  // namespace pc::rt
