#pragma once
// A device's own texts: the languages it offers (its language string) and a
// cache of texts per language, filled on demand by message 10 on the direct
// route or in batches by the distributor on the remote route. Answers that
// are text references ("#" and an identifier) are resolved here.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace plova {

class TOvraV24Connector;

struct TOvraDeviceLanguage {
  int Id = 0;             // the device's language number, 0 … 255
  std::string IsoCode;    // two lower-case letters
  std::string Caption;
  std::map<int, std::string> Texts;
};

class TOvraTextHandler {
public:
  // On the direct line: a text not in the cache is asked of the device
  // (message 10).
  TOvraTextHandler(TOvraV24Connector& connector, char busAddress) : FConnector(&connector), FBusAddress(busAddress) {}
  // Behind a remote master unit: the distributor brings the texts in
  // batches, and the handler serves them from its cache only.
  explicit TOvraTextHandler(char busAddress) : FBusAddress(busAddress) {}

  // Entries "id:iso:caption" (":" or "="), separated by "," or ";". Ids 0,
  // 1 and 2 are English, German and French whatever else the entry says.
  // With askDevice the string is the device's text 1; when that request
  // fails the handler is left without languages.
  void LoadLanguages(const std::string& isoCode, const std::string& languageString, bool askDevice);
  const std::string& LanguageString() const { return FLanguageString; }
  const std::vector<TOvraDeviceLanguage>& Languages() const { return FLanguages; }
  int CurrentIndex() const { return FCurrent; }
  // The current language's device number (0 when none is loaded).
  int LanguageId() const;

  // Text by identifier in the current language; 0 gives "". Identifiers
  // negative as 16-bit values are always fetched, never cached.
  std::string DeviceText(int id);
  // "#17" → DeviceText(17); other text comes back trimmed. Any failure gives
  // "Text-Error: <text> could not be processed".
  std::string ResolveText(const std::string& text);

  void SelectDeviceLanguage(const std::string& isoCode);
  void SelectLanguageIndex(int index);

  // The cache of one language (by device number), for the batched fetch.
  bool HasText(int languageId, int id) const;
  void StoreText(int languageId, int id, const std::string& text);

private:
  TOvraDeviceLanguage* Current();
  std::string Fetch(int id, int languageId);

  // nullptr for a handler that serves its cache only.
  TOvraV24Connector* FConnector = nullptr;
  char FBusAddress;
  std::string FLanguageString;
  std::vector<TOvraDeviceLanguage> FLanguages;
  int FCurrent = 0;
};

} // namespace plova
