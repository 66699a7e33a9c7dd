#pragma once
// Language texts: the main table (ids 0 … 886), the monitoring-program
// editor's table (ids 0 … 461) and the library texts (rows 0 … 107), each in
// German, English and French. Texts are Latin-1 bytes.
//
// Code names a text by its generated id: plova::txt::<Name> (main table),
// plova::kptxt::<Name> (editor table), plova::lib::<Name> (library texts).
// The names live beside the texts in texts/<table>.ids; the build turns them
// into base/TextIds.h, included here. No source file declares its own ids.

#include "base/TextIds.h"

#include <string>

namespace plova {

enum class TLanguage { German = 0, English = 1, French = 2 };

// "de" selects German, "fr" French, anything else English.
TLanguage LanguageFromCode(const std::string& code);
const char* LanguageCode(TLanguage lang);

// Selects the tables used by GetText, GetKpText and GetLibText for the
// whole process.
void SelectLanguage(const std::string& code);
TLanguage CurrentLanguage();

constexpr int kMainTextCount = 887;
constexpr int kEditorTextCount = 462;
constexpr int kLibraryTextCount = 108;

// Main table text; an id outside 0 … 886 gives "TextErr-" + id, so a missing
// text is visible on screen instead of failing.
std::string GetText(int id);
// Editor table text; ids outside 0 … 461 give "TextErr-" + id.
std::string GetKpText(int id);
// Library text by row.
std::string GetLibText(int row);

// The same look-ups for an explicit language.
std::string GetTextIn(TLanguage lang, int id);
std::string GetKpTextIn(TLanguage lang, int id);
std::string GetLibTextIn(TLanguage lang, int row);

} // namespace plova
