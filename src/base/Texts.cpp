/*
 * Looks up language texts in the generated tables. The Get…In functions index a table by language
 * and id, and the plain forms use the process-wide language, which is kept in an atomic and is
 * English until SelectLanguage changes it.
 */
#include "base/Texts.h"

#include "base/TextData.h"

#include <atomic>

namespace plova {

namespace {
std::atomic<int> gLanguage{static_cast<int>(TLanguage::English)};

template <int N>
std::string Lookup(const char* const (&table)[3][N], TLanguage lang, int id) {
  // An id out of range yields a visible marker: id 900 in the main table gives "TextErr-900". The
  // language value serves as the row, 0 to 2.
  if (id < 0 || id >= N) return "TextErr-" + std::to_string(id);
  return table[static_cast<int>(lang)][id];
}
} // namespace

TLanguage LanguageFromCode(const std::string& code) {
  if (code == "de") return TLanguage::German;
  if (code == "fr") return TLanguage::French;
  return TLanguage::English;
}

const char* LanguageCode(TLanguage lang) {
  switch (lang) {
  case TLanguage::German: return "de";
  case TLanguage::French: return "fr";
  default: return "en";
  }
}

void SelectLanguage(const std::string& code) { gLanguage = static_cast<int>(LanguageFromCode(code)); }
TLanguage CurrentLanguage() { return static_cast<TLanguage>(gLanguage.load()); }

std::string GetTextIn(TLanguage lang, int id) { return Lookup(textdata::kMain, lang, id); }
std::string GetKpTextIn(TLanguage lang, int id) { return Lookup(textdata::kEditor, lang, id); }
std::string GetLibTextIn(TLanguage lang, int row) { return Lookup(textdata::kLibrary, lang, row); }

std::string GetText(int id) { return GetTextIn(CurrentLanguage(), id); }
std::string GetKpText(int id) { return GetKpTextIn(CurrentLanguage(), id); }
std::string GetLibText(int row) { return GetLibTextIn(CurrentLanguage(), row); }

} // namespace plova
