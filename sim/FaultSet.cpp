/*
 * Parses fault words of the form kind[:message[:count]] and keeps the active faults together with
 * how often each has struck. Strikes uses up one use of the first matching fault that has uses
 * left. CutsNow reads a cut's count as matches to let pass, and removes every cut fault once one
 * fires.
 */
#include "FaultSet.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace plova::sim {

namespace {

struct TKindName {
  TFaultKind Kind;
  const char* Name;
};

constexpr TKindName KindNames[] = {
    {TFaultKind::Checksum, "checksum"}, {TFaultKind::Number, "number"},
    {TFaultKind::LenShort, "len-short"}, {TFaultKind::LenLong, "len-long"},
    {TFaultKind::NoEtx, "no-etx"},       {TFaultKind::Echo, "echo"},
    {TFaultKind::DoubleEcho, "double-echo"}, {TFaultKind::Silent, "silent"},
    {TFaultKind::Status, "status"},      {TFaultKind::Cut, "cut"},
    {TFaultKind::DataLong, "data-long"}, {TFaultKind::DataShort, "data-short"},
};

// Only a whole decimal number from 0 to hi is accepted. An empty string, trailing text or a
// negative value throws.
int ParseField(const std::string& s, const char* what, int hi) {
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end || v < 0 || v > hi)
    throw std::invalid_argument(std::string("bad fault ") + what + " \"" + s + "\"");
  return static_cast<int>(v);
}

} // namespace

const char* FaultKindName(TFaultKind kind) {
  for (const auto& k : KindNames)
    if (k.Kind == kind) return k.Name;
  return "?";
}

TFault ParseFault(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t colon = text.find(':', start);
    // When colon is npos, colon - start wraps around and substr takes the rest, so the last part
    // is always pushed. For example, "checksum:0:1" yields three parts.
    parts.push_back(text.substr(start, colon - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  if (parts.size() > 3) throw std::invalid_argument("bad fault \"" + text + "\"");
  TFault f;
  auto kind = std::find_if(std::begin(KindNames), std::end(KindNames),
                           [&](const TKindName& k) { return parts[0] == k.Name; });
  if (kind == std::end(KindNames)) throw std::invalid_argument("unknown fault kind \"" + parts[0] + "\"");
  f.Kind = kind->Kind;
  // An empty or "*" message field leaves Message at TFault's default. So "checksum::2" gets only a
  // count.
  if (parts.size() > 1 && !parts[1].empty() && parts[1] != "*")
    f.Message = ParseField(parts[1], "message", 255);
  if (parts.size() > 2) f.Count = ParseField(parts[2], "count", 1000000000);
  // A cut with a still-negative count becomes 0, so CutsNow lets no match pass before cutting.
  if (f.Kind == TFaultKind::Cut && f.Count < 0) f.Count = 0;
  return f;
}

void TFaultSet::Add(const TFault& fault) {
  FFaults.push_back({fault, 0});
}

void TFaultSet::Clear() {
  FFaults.clear();
}

void TFaultSet::Clear(TFaultKind kind) {
  std::erase_if(FFaults, [&](const TActive& a) { return a.Fault.Kind == kind; });
}

bool TFaultSet::Matches(const TFault& f, int message, bool multiPacket) {
  // A fault that names a message matches only that message. Without one, status and cut faults
  // match only multi-packet transfers, and all other kinds match every message.
  if (f.Message >= 0) return f.Message == message;
  if (f.Kind == TFaultKind::Status || f.Kind == TFaultKind::Cut) return multiPacket;
  return true;
}

bool TFaultSet::Strikes(TFaultKind kind, int message, bool multiPacket) {
  for (TActive& a : FFaults) {
    if (a.Fault.Kind != kind || !Matches(a.Fault, message, multiPacket)) continue;
    // A negative count never runs out. A used-up fault stays in the list but is skipped, so count
    // 2 strikes on the first two matches only.
    if (a.Fault.Count >= 0 && a.Used >= a.Fault.Count) continue;
    ++a.Used;
    return true;
  }
  return false;
}

bool TFaultSet::CutsNow(int message, bool multiPacket) {
  bool cut = false;
  for (TActive& a : FFaults) {
    if (a.Fault.Kind != TFaultKind::Cut || !Matches(a.Fault, message, multiPacket)) continue;
    // Example: count 2 lets two matching calls pass (Used 0 to 1 to 2) and cuts on the third.
    if (a.Used >= a.Fault.Count) cut = true;
    else ++a.Used;
  }
  if (cut) Clear(TFaultKind::Cut);  // the link comes back whole
  return cut;
}

} // namespace plova::sim
