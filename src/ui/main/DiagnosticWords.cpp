/*
 * Matches typed keys against the fixed service words, with one counter per word, and reports every
 * word the latest key completes.
 */
#include "ui/main/DiagnosticWords.h"

namespace plova {

namespace {
// The order must follow TDiagnosticWord, because Word and Feed use the enum value as the index.
constexpr std::string_view kWords[TDiagnosticWords::kCount] = {
    "STOREWATCH", "LNKRESET", "PANECAPTUR", "DROPKP", "TQ512PROB", "WIRESPYX", "RAWTQMODE", "KPXPLAIN",
};
} // namespace

std::string_view TDiagnosticWords::Word(TDiagnosticWord w) { return kWords[static_cast<int>(w)]; }

std::vector<TDiagnosticWord> TDiagnosticWords::Feed(char key) {
  std::vector<TDiagnosticWord> found;
  for (int i = 0; i < kCount; ++i) {
    const std::string_view word = kWords[i];
    size_t& at = FCounters[static_cast<size_t>(i)];
    if (at < word.size() && word[at] == key)
      ++at;
    else
      at = 0;
    if (at == word.size()) {
      const auto w = static_cast<TDiagnosticWord>(i);
      found.push_back(w);
      // Other completed words keep their counter at full length, so the next key fails the test
      // and resets them to 0.
      if (w == TDiagnosticWord::TrafficLog) at = 0;
    }
  }
  return found;
}

} // namespace plova
