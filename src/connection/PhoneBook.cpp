/*
 * Keeps a list of name/value entries with a current selection, stored in its own settings section
 * and exchanged as text with one name:value pair per line. Load and Save store the entries
 * tab-joined under numbered keys, while ImportText and ExportText use colon-joined lines checked
 * by CheckLine.
 */
#include "connection/PhoneBook.h"

#include "base/IniList.h"
#include "base/Texts.h"

#include <algorithm>
#include <sstream>

namespace plova {

void TOvraPhoneBook::Load(TIniList& settings) {
  FEntries.clear();
  settings.SelectSection(FSection);
  // Clamping to 0..10000 bounds the loop against a damaged count.
  const int64_t count = std::clamp<int64_t>(settings.GetInt("Phonelistcount", 0), 0, 10000);
  for (int64_t i = 0; i < count; ++i) {
    const std::string stored = settings.GetString(std::to_string(i), "");
    const size_t tab = stored.find('\t');
    if (tab == std::string::npos) continue;  // a damaged entry is left out
    // The split is at the first tab, so a value may contain tabs; skipped entries shift the later
    // ones down.
    FEntries.push_back({stored.substr(0, tab), stored.substr(tab + 1)});
  }
  FCurrent = static_cast<int>(settings.GetInt("CurrentSelected", -1));
  // A selection past the end, e.g. 4 when two entries survive, falls back to -1.
  if (FCurrent >= static_cast<int>(FEntries.size())) FCurrent = -1;
}

void TOvraPhoneBook::Save(TIniList& settings) const {
  // Deleting first drops the keys of a longer earlier list: saving 3 entries over 5 leaves no
  // stale keys 3 and 4.
  settings.DeleteSection(FSection);
  settings.SelectSection(FSection);
  settings.SetInt("Phonelistcount", static_cast<int64_t>(FEntries.size()));
  for (size_t i = 0; i < FEntries.size(); ++i)
    settings.SetString(std::to_string(i), FEntries[i].Name + "\t" + FEntries[i].Value);
  settings.SetInt("CurrentSelected", FCurrent);
}

int TOvraPhoneBook::CheckLine(const std::string& line) {
  const size_t colon = line.find(':');
  if (colon == std::string::npos) return txt::BookNoColon;
  // The checks run in this order, so "a:b:c" reports two colons.
  if (line.find(':', colon + 1) != std::string::npos) return txt::BookTwoColons;
  if (colon == 0) return txt::BookNothingLeft;
  if (colon + 1 == line.size()) return txt::BookNothingRight;
  return 0;
}

std::optional<TOvraBookEntry> TOvraPhoneBook::ParseLine(const std::string& line) {
  if (CheckLine(line) != 0) return std::nullopt;
  const size_t colon = line.find(':');
  return TOvraBookEntry{line.substr(0, colon), line.substr(colon + 1)};
}

TOvraBookEntry TOvraPhoneBook::SplitField(const std::string& field) {
  const size_t first = field.find(':');
  if (first == std::string::npos) return {"", field};
  // Name is the part before the first colon and value the part after the last: "a:b:c" gives {a,
  // c}.
  return {field.substr(0, first), field.substr(field.rfind(':') + 1)};
}

std::string TOvraPhoneBook::ExportText() const {
  std::string text;
  for (const TOvraBookEntry& e : FEntries) text += e.Name + ":" + e.Value + "\r\n";
  return text;
}

bool TOvraPhoneBook::ImportText(const std::string& text) {
  std::vector<TOvraBookEntry> entries;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::optional<TOvraBookEntry> e = ParseLine(line);
    // One bad line rejects the whole text and leaves the book unchanged.
    if (!e) return false;
    entries.push_back(*e);
  }
  FEntries = std::move(entries);
  FCurrent = -1;
  return true;
}

} // namespace plova
