/*
 * Keeps settings as a vector of sections, each an ordered list of key and value pairs. FCurrent
 * indexes the section that every key accessor works on. Without a prior SelectSection, setters
 * create and use an unnamed section while getters answer their defaults. Keys and names match
 * case-insensitively in ASCII only. LoadFromXml and SaveToXml map each named section to one empty
 * XML element whose attributes are its values.
 */
#include "base/IniList.h"

#include "base/Errors.h"

namespace plova {

namespace {
// Only 'A' to 'Z' are folded, so bytes outside ASCII must match exactly.
bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}
} // namespace

void TIniList::SelectSection(std::string_view name) {
  for (size_t i = 0; i < FSections.size(); ++i) {
    if (SameNoCase(FSections[i].Name, name)) {
      FCurrent = static_cast<int>(i);
      return;
    }
  }
  // The section keeps the spelling of its first selection; later selections in another case find
  // it and leave the name unchanged.
  FSections.push_back({std::string(name), {}});
  FCurrent = static_cast<int>(FSections.size()) - 1;
}

const std::string& TIniList::CurrentSectionName() const {
  static const std::string kNone;
  const TIniSection* s = CurrentOrNull();
  return s ? s->Name : kNone;
}

TIniSection& TIniList::Current() {
  // Accessors without a selected section work on an unnamed one, so a
  // forgotten SelectSection never crashes.
  if (FCurrent < 0) SelectSection("");
  return FSections[static_cast<size_t>(FCurrent)];
}

const TIniSection* TIniList::CurrentOrNull() const {
  return FCurrent < 0 ? nullptr : &FSections[static_cast<size_t>(FCurrent)];
}

// Linear search in the current section. With no section selected it answers null, so every getter
// falls back to its default.
const std::string* TIniList::Find(std::string_view key) const {
  const TIniSection* s = CurrentOrNull();
  if (!s) return nullptr;
  for (const auto& [k, v] : s->Values)
    if (SameNoCase(k, key)) return &v;
  return nullptr;
}

// An existing key keeps its position and first spelling, and only the value changes. New keys go
// to the end, so saving keeps insertion order.
void TIniList::SetRaw(std::string_view key, std::string value) {
  TIniSection& s = Current();
  for (auto& [k, v] : s.Values) {
    if (SameNoCase(k, key)) {
      v = std::move(value);
      return;
    }
  }
  s.Values.emplace_back(std::string(key), std::move(value));
}

bool TIniList::GetBool(std::string_view key, bool def) const {
  const std::string* v = Find(key);
  return v ? XmlStrToBool(*v, def) : def;
}

int64_t TIniList::GetInt(std::string_view key, int64_t def) const {
  const std::string* v = Find(key);
  return v ? XmlStrToInt(*v, def) : def;
}

std::string TIniList::GetString(std::string_view key, std::string_view def) const {
  const std::string* v = Find(key);
  // An empty stored value counts as missing, so SetString(key, "") reads back as def.
  if (!v || v->empty()) return std::string(def);
  return XmlUnescape(*v);
}

void TIniList::SetBool(std::string_view key, bool b) { SetRaw(key, XmlBoolToStr(b)); }
void TIniList::SetInt(std::string_view key, int64_t i) { SetRaw(key, XmlIntToStr(i)); }
void TIniList::SetString(std::string_view key, std::string_view s) { SetRaw(key, XmlEscape(s)); }
bool TIniList::HasKey(std::string_view key) const { return Find(key) != nullptr; }

void TIniList::DeleteKey(std::string_view key) {
  // With no section selected nothing is deleted, instead of Current creating an unnamed section.
  if (FCurrent < 0) return;
  auto& vals = Current().Values;
  for (auto it = vals.begin(); it != vals.end(); ++it) {
    if (SameNoCase(it->first, key)) {
      vals.erase(it);
      return;
    }
  }
}

bool TIniList::HasSection(std::string_view name) const {
  for (const auto& s : FSections)
    if (SameNoCase(s.Name, name)) return true;
  return false;
}

void TIniList::DeleteSection(std::string_view name) {
  for (size_t i = 0; i < FSections.size(); ++i) {
    if (SameNoCase(FSections[i].Name, name)) {
      FSections.erase(FSections.begin() + static_cast<long>(i));
      // Deleting the current section leaves none selected. Deleting an earlier one shifts FCurrent
      // down so it keeps pointing at the same section. Example: with A, B and C and C current (2),
      // deleting A makes FCurrent 1.
      if (FCurrent == static_cast<int>(i)) FCurrent = -1;
      else if (FCurrent > static_cast<int>(i)) --FCurrent;
      return;
    }
  }
}

void TIniList::Clear() {
  FSections.clear();
  FCurrent = -1;
}

void TIniList::LoadFromXml(TXmlReader& reader, std::string_view rootName) {
  reader.FindTag(rootName);
  if (reader.TagKind() != TXmlTagKind::Open) throw EXmlError("List not found in XML-Stream");
  reader.MarkLevel();
  while (reader.NextInLevel()) {
    if (reader.TagKind() != TXmlTagKind::Empty) throw EXmlError("NonEmpty tags found in XML-Stream");
    // A repeated tag selects the existing section again, so its attributes go into that one.
    // FCurrent is left on the last section read.
    SelectSection(reader.TagName());
    reader.CopyAttributes(Current().Values);
  }
}

void TIniList::SaveToXml(TXmlWriter& writer, std::string_view rootName) const {
  writer.OpenElement(rootName);
  for (const auto& s : FSections) {
    if (s.Name.empty()) continue;  // an unnamed section cannot be a tag
    writer.AddAttrList(s.Values);
    writer.EmptyElement(s.Name);
  }
  writer.CloseElement(rootName);
}

} // namespace plova
