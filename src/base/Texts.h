#pragma once
// Language texts: the main table (ids 0 … 886), the monitoring-program
// editor's table (ids 0 … 461) and the library texts (rows 0 … 107), each in
// German, English and French. Texts are Latin-1 bytes.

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

// Named rows of the library texts that code refers to.
namespace lib {
constexpr int EntryEmpty = 0, IllegalChars = 1, ValueTooGreat = 2, ValueTooSmall = 3, TextTooLong = 4,
              InvalidTime = 5, InvalidDate = 6, InvalidDateTime = 7, DateAfter = 8, DateBefore = 9,
              DateTimeAfter = 10, DateTimeBefore = 11, InvalidTimeSpan = 12, TimeSpanTooGreat = 13,
              TimeSpanTooSmall = 14, NoListEntry = 15, Yes = 16, No = 17, Ok = 18, Cancel = 19, Abort = 20,
              Retry = 21, Ignore = 22, All = 23, YesToAll = 24, NoToAll = 25, Help = 26, Apply = 27, Next = 28,
              Back = 29, Close = 30, Print = 31, Remarks = 32, Refresh = 33, SaveSettingsCaption = 68,
              SaveSettingsFailed = 69, IsAborted = 76;
} // namespace lib

} // namespace plova
