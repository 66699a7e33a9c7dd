/*
 * Keeps a device's languages and a per-language text cache, and fetches missing texts from the
 * device when a serial connector was given. LoadLanguages parses the language string, optionally
 * fetched from the device as text 1, into FLanguages and picks the current entry by ISO code.
 * DeviceText and ResolveText then read and fill the current language's cache, calling Fetch on a
 * miss. HasText and StoreText give a batch loader direct access to one language's cache, chosen by
 * device number. FCurrent indexes FLanguages, and it is used only after the list has been checked
 * as non-empty.
 */
#include "ovra/link/TextHandler.h"

#include "base/DataUtils.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "ovra/link/V24Connector.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace plova {

namespace {

// Starts with one empty part and opens a new one at each separator, so "a,,b" gives "a", "" and
// "b", and "" gives one empty part.
std::vector<std::string> Split(const std::string& s, const char* separators) {
  std::vector<std::string> parts(1);
  for (char c : s) {
    if (std::strchr(separators, c)) parts.emplace_back();
    else parts.back() += c;
  }
  return parts;
}

bool ParseLanguageId(const std::string& text, int& id) {
  std::string t = Trim(text);
  // One to three decimal digits only, so stoi cannot fail here; a value such as "256" passes this
  // check and is then rejected by the range test below.
  if (t.empty() || t.size() > 3 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  id = std::stoi(t);
  return id <= 255;
}

} // namespace

void TOvraTextHandler::LoadLanguages(const std::string& isoCode, const std::string& languageString, bool askDevice) {
  // One unnamed language with an empty cache, so that text 1 itself can be
  // asked for in the device's first language.
  FLanguages.assign(1, TOvraDeviceLanguage{});
  FCurrent = 0;
  FLanguageString = languageString;
  if (askDevice) {
    try {
      // Fetch asks in language 0 because the placeholder entry has Id 0; the device's answer
      // replaces the given string.
      FLanguageString = Fetch(1, 0);
    } catch (const EOvraError&) {
      // The handler is left with no languages: LanguageId gives 0, and DeviceText throws for any
      // non-zero id until languages are loaded again.
      FLanguages.clear();
      FLanguageString.clear();
      return;
    }
  }
  std::vector<TOvraDeviceLanguage> languages;
  // "0;1;5:it:italiano" gives English, German and Italian; blank entries from doubled separators
  // are skipped.
  for (const std::string& entry : Split(FLanguageString, ",;")) {
    if (Trim(entry).empty()) continue;
    std::vector<std::string> fields = Split(entry, ":=");
    TOvraDeviceLanguage l;
    // fields[0] always exists because Split returns at least one part.
    if (!ParseLanguageId(fields[0], l.Id)) throw EOvraError("Illegal Id in LanguageString");
    static const char* const fixed[][2] = {{"en", "english"}, {"de", "deutsch"}, {"fr", "francais"}};
    // Ids 0, 1 and 2 take the fixed code and caption, and anything after the id in such an entry
    // is ignored.
    if (l.Id <= 2) {
      l.IsoCode = fixed[l.Id][0];
      l.Caption = fixed[l.Id][1];
    } else {
      std::string iso = fields.size() > 1 ? Trim(fields[1]) : "";
      if (iso.size() != 2) throw EOvraError("Illegal Iso-Code in LanguageString");
      l.IsoCode = LowerAscii(iso);
      l.Caption = fields.size() > 2 ? Trim(fields[2]) : "";
      if (l.Caption.empty()) throw EOvraError("No Caption in LanguageString");
    }
    languages.push_back(std::move(l));
  }
  // The list is replaced only after every entry has parsed; if an entry throws, the one-entry
  // placeholder stays and FLanguageString keeps the new string.
  FLanguages = std::move(languages);
  FCurrent = 0;
  // When no entry matches isoCode, the first entry stays current.
  for (size_t i = 0; i < FLanguages.size(); ++i)
    if (FLanguages[i].IsoCode == LowerAscii(isoCode)) {
      FCurrent = static_cast<int>(i);
      break;
    }
}

int TOvraTextHandler::LanguageId() const {
  return FLanguages.empty() ? 0 : FLanguages[static_cast<size_t>(FCurrent)].Id;
}

TOvraDeviceLanguage* TOvraTextHandler::Current() {
  if (FLanguages.empty()) throw EOvraError("FLanguageList not initalized");
  return &FLanguages[static_cast<size_t>(FCurrent)];
}

std::string TOvraTextHandler::Fetch(int id, int languageId) {
  if (!FConnector) throw EOvraError(Format("Text %d not found and FConnector not exist.", {id}));
  // The request is the text id's low byte, its high byte, then the language number; bits of id
  // above 0xFFFF are dropped.
  const uint8_t request[3] = {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8),
                              static_cast<uint8_t>(languageId)};
  // Zero-filled, one byte larger than the largest frame data.
  uint8_t answer[TOvraV24Connector::kMaxFrameData + 1] = {};
  // Message 10 is sent to FBusAddress with the three request bytes; the returned count is taken as
  // the answer length, and a negative count gives an empty text.
  int n = FConnector->Exchange(FBusAddress, 10, 255, answer, 3, request);
  std::string text(reinterpret_cast<const char*>(answer), static_cast<size_t>(std::max(n, 0)));
  // The text ends at the first zero byte, so a terminator and anything after it are dropped.
  size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return text;
}

std::string TOvraTextHandler::DeviceText(int id) {
  if (id == 0) return "";
  TOvraDeviceLanguage* lang = Current();
  // An id of 0x8001 is negative as int16, so with a connector it skips the cache and is fetched
  // every time; the fetched text is still written to the cache.
  const bool alwaysFetch = static_cast<int16_t>(id) < 0;
  // Without a connector even such ids are served from the cache, and a miss goes on to Fetch,
  // which throws.
  if (!alwaysFetch || !FConnector) {
    auto it = lang->Texts.find(id);
    if (it != lang->Texts.end()) return it->second;
  }
  std::string text = Fetch(id, lang->Id);
  lang->Texts[id] = text;
  return text;
}

std::string TOvraTextHandler::ResolveText(const std::string& text) {
  std::string t = Trim(text);
  if (t.empty() || t[0] != '#') return t;
  try {
    // A bad number after "#", a missing language list or a failed fetch all end in the catch; the
    // error text quotes the untrimmed input.
    return DeviceText(StrToIntEx(t.substr(1)));
  } catch (const std::exception&) {
    return Format("Text-Error: %s could not be processed", {text});
  }
}

void TOvraTextHandler::SelectDeviceLanguage(const std::string& isoCode) {
  // Only the requested code is lower-cased; stored codes are already lower case from
  // LoadLanguages.
  for (size_t i = 0; i < FLanguages.size(); ++i)
    if (FLanguages[i].IsoCode == LowerAscii(isoCode)) {
      FCurrent = static_cast<int>(i);
      return;
    }
  throw EOvraError(Format("Language with iso code <%s> does not exist.", {isoCode}));
}

void TOvraTextHandler::SelectLanguageIndex(int index) {
  if (index < 0 || index >= static_cast<int>(FLanguages.size()))
    throw EOvraError(Format("OvraTextHandler: Index %d out of range 0..%d",
                            {index, static_cast<int>(FLanguages.size()) - 1}));
  FCurrent = index;
}

bool TOvraTextHandler::HasText(int languageId, int id) const {
  // Only the first language with that device number is checked; an unknown number gives false.
  for (const TOvraDeviceLanguage& l : FLanguages)
    if (l.Id == languageId) return l.Texts.count(id) > 0;
  return false;
}

void TOvraTextHandler::StoreText(int languageId, int id, const std::string& text) {
  // For a device number that is not in the list, nothing is stored.
  for (TOvraDeviceLanguage& l : FLanguages)
    if (l.Id == languageId) {
      l.Texts[id] = text;
      return;
    }
}

} // namespace plova
