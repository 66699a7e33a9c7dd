/*
 * Parses fault words of the form tp-KIND[:N[:COUNT]] into TTpFault values and answers whether a
 * numbered answer packet is struck. The fault set numbers answer packets through NextAnswer,
 * callers test that number per kind with Strikes, and DelayMs gives the delay in force.
 */
#include "TpFaults.h"

#include <cstdlib>
#include <stdexcept>

namespace plova::sim {

namespace {

// Accepts only a whole decimal number from 0 to 100000000. Empty text, trailing characters or an
// out-of-range value throw an error naming the fault word.
int Number(const std::string& text, const std::string& word) {
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || v < 0 || v > 100000000) throw std::invalid_argument("bad number in fault " + word);
  return static_cast<int>(v);
}

} // namespace

bool IsTpFaultWord(const std::string& text) { return text.rfind("tp-", 0) == 0; }

TTpFault ParseTpFault(const std::string& text) {
  // Splits on every colon, so "tp-crc:3:2" gives tp-crc, 3 and 2; an empty field then fails in
  // Number.
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == ':') parts.emplace_back();
    else parts.back() += c;
  }
  static const std::pair<const char*, TTpFaultKind> kinds[] = {
      {"tp-crc", TTpFaultKind::Crc},         {"tp-offset", TTpFaultKind::Offset},
      {"tp-number", TTpFaultKind::Number},   {"tp-illegal", TTpFaultKind::Illegal},
      {"tp-long", TTpFaultKind::Long},       {"tp-close", TTpFaultKind::Close},
      {"tp-nocarrier", TTpFaultKind::NoCarrier}, {"tp-delay", TTpFaultKind::Delay},
  };
  TTpFault f;
  bool known = false;
  for (const auto& [name, kind] : kinds)
    if (parts[0] == name) {
      f.Kind = kind;
      known = true;
    }
  // More than two colons are rejected.
  if (!known || parts.size() > 3) throw std::invalid_argument("unknown fault " + text);
  if (f.Kind == TTpFaultKind::Delay) {
    if (parts.size() != 2) throw std::invalid_argument("tp-delay needs :MS");
    f.First = Number(parts[1], text);
    return f;
  }
  if (parts.size() > 1) f.First = Number(parts[1], text);
  if (parts.size() > 2) f.Count = Number(parts[2], text);
  // First defaults to 1, and 0 is refused because packets count from 1. Count may be 0, which
  // strikes nothing.
  if (f.First < 1) throw std::invalid_argument("answer packets count from 1 in " + text);
  return f;
}

// A fault covers First through First + Count - 1; First 3 with Count 2 strikes answers 3 and 4.
bool TTpFaultSet::Strikes(TTpFaultKind kind, int answer) const {
  for (const TTpFault& f : FFaults)
    if (f.Kind == kind && answer >= f.First && answer < f.First + f.Count) return true;
  return false;
}

// With several delay faults the last one added wins, and with none the delay is 0.
int TTpFaultSet::DelayMs() const {
  int ms = 0;
  for (const TTpFault& f : FFaults)
    if (f.Kind == TTpFaultKind::Delay) ms = f.First;
  return ms;
}

} // namespace plova::sim
