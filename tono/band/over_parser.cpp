/*
 * Cuts the text of an over into upper-case tokens, then passes over them once from left to right,
 * testing each token together with its neighbours. The code, the called station and the sender's
 * call are each taken from the first place that yields a usable one, so later repeats change
 * nothing. No state is kept between overs.
 */
#include "tono/band/over_parser.h"

#include <vector>

#include "tono/band/stations.h"

namespace tono {
namespace {

std::vector<std::string> Tokens(std::string_view text) {
  std::vector<std::string> tokens;
  std::string current;
  for (char c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // Spaces, control characters such as CR and LF, and bytes outside ASCII all end a token.
    if (c > ' ' && c <= '~') {
      current += c;
    } else if (!current.empty()) {
      tokens.push_back(current);
      current.clear();
    }
  }
  if (!current.empty()) tokens.push_back(current);
  return tokens;
}

bool IsCode(std::string_view s) {
  if (s.size() != 4) return false;
  for (char c : s) {
    if (c < 'A' || c > 'Z') return false;
  }
  return true;
}

}  // namespace

bool LooksLikeCall(std::string_view token) {
  if (token.size() < 3 || token.size() > 12) return false;
  bool digit = false;
  bool letter = false;
  for (char c : token) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c >= 'A' && c <= 'Z') {
      letter = true;
    } else if (c != '/') {
      return false;
    }
  }
  return digit && letter;
}

HeardOver ParseOver(std::string_view text) {
  HeardOver over;
  const std::vector<std::string> tokens = Tokens(text);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string& t = tokens[i];
    if (t == "CQ" || t == "QRZ" || t == "QRZ?") over.cq = true;
    if (t.size() == 6 && t.front() == '(' && t.back() == ')' && IsCode(t.substr(1, 4)) &&
        over.code.empty()) {
      over.code = t.substr(1, 4);
    }
    if (t == "SELCAL:" && i + 1 < tokens.size() && IsCode(tokens[i + 1]) && over.code.empty()) {
      over.code = tokens[i + 1];
    }
    if (t != "DE") continue;
    // An unknown call gives -1, so a later DE can still name the station. In "W7RTY DE K1ABC" the
    // token before DE gives station 0 and the one after it the sender.
    if (i > 0 && over.called_station < 0) over.called_station = FindStationByCall(tokens[i - 1]);
    if (i + 1 < tokens.size() && over.sender_call.empty() && LooksLikeCall(tokens[i + 1])) {
      over.sender_call = tokens[i + 1];
    }
  }
  return over;
}

}  // namespace tono
