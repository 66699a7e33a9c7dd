#include "base/FastStrings.h"

#include "base/Errors.h"

#include <array>
#include <cstdint>
#include <stdexcept>

namespace plova {

namespace {

constexpr std::array<uint8_t, 256> MakeUpperTable() {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    bool lower = (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7);
    t[c] = static_cast<uint8_t>(lower ? c - 0x20 : c);
  }
  return t;
}
constexpr std::array<uint8_t, 256> kUpper = MakeUpperTable();

constexpr std::array<uint8_t, 256> MakeIdentityTable() {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = static_cast<uint8_t>(c);
  return t;
}
constexpr std::array<uint8_t, 256> kIdentity = MakeIdentityTable();

void CheckStart(const char* who, size_t start) {
  if (start < 1) throw std::invalid_argument(std::string(who) + ": start position below 1");
}

// Boyer-Moore-Horspool: compares from the end of the pattern and skips by
// the table entry of the text byte under the pattern's last position, so
// long texts are scanned in far fewer steps than bytes. Bytes are compared
// through a mapping (identity or upper case).
class TSkipSearcher {
public:
  TSkipSearcher(std::string_view pattern, const std::array<uint8_t, 256>& map) : FPattern(pattern), FMap(map) {
    if (pattern.empty()) throw EOvraError("BufferLen is 0");
    const size_t m = pattern.size();
    FSkip.fill(m);
    for (size_t j = 0; j + 1 < m; ++j) FSkip[Map(pattern[j])] = m - 1 - j;
  }

  // 0-based index of the first match at or after from, or npos.
  size_t Find(std::string_view text, size_t from) const {
    const size_t m = FPattern.size();
    if (from > text.size() || text.size() - from < m) return std::string_view::npos;
    for (size_t pos = from; pos <= text.size() - m;) {
      size_t j = m - 1;
      while (Map(text[pos + j]) == Map(FPattern[j])) {
        if (j == 0) return pos;
        --j;
      }
      pos += FSkip[Map(text[pos + m - 1])];
    }
    return std::string_view::npos;
  }

private:
  uint8_t Map(char c) const { return FMap[static_cast<uint8_t>(c)]; }

  std::string_view FPattern;
  const std::array<uint8_t, 256>& FMap;
  std::array<size_t, 256> FSkip;
};

size_t Search(const char* who, std::string_view text, std::string_view pattern, size_t start,
              const std::array<uint8_t, 256>& map) {
  TSkipSearcher searcher(pattern, map);
  CheckStart(who, start);
  size_t p = searcher.Find(text, start - 1);
  return p == std::string_view::npos ? 0 : p + 1;
}

} // namespace

char UpperLatin1(char c) { return static_cast<char>(kUpper[static_cast<uint8_t>(c)]); }

size_t CharSearch(std::string_view text, char ch, size_t start) {
  CheckStart("CharSearch", start);
  if (start > text.size()) return 0;
  size_t p = text.find(ch, start - 1);
  return p == std::string_view::npos ? 0 : p + 1;
}

size_t SkipSearch(std::string_view text, std::string_view pattern, size_t start) {
  return Search("SkipSearch", text, pattern, start, kIdentity);
}

size_t SkipSearchNoCase(std::string_view text, std::string_view pattern, size_t start) {
  return Search("SkipSearchNoCase", text, pattern, start, kUpper);
}

std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement,
                       bool caseSensitive) {
  if (text.empty()) return std::string();
  TSkipSearcher searcher(find, caseSensitive ? kIdentity : kUpper);
  std::string out;
  // Room for the text, scaled up when each match grows it; std::string grows
  // geometrically beyond that.
  size_t room = text.size();
  if (replacement.size() > find.size()) room = room / find.size() * replacement.size() + text.size() % find.size();
  out.reserve(room);
  size_t from = 0;
  for (size_t p; (p = searcher.Find(text, from)) != std::string_view::npos; from = p + find.size()) {
    out.append(text.substr(from, p - from));
    out.append(replacement);
  }
  out.append(text.substr(from));
  return out;
}

} // namespace plova
