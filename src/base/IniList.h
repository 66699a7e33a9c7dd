#pragma once
// The in-memory settings store: ordered sections of name=value pairs.
// Section names and keys are compared case-insensitively. Values are held
// escaped (as in the XML stream): string setters escape, getters unescape.

#include "base/XmlStream.h"

#include <string>
#include <string_view>
#include <vector>

namespace plova {

struct TIniSection {
  std::string Name;
  TXmlAttributes Values;
};

class TIniList {
public:
  // Makes the section current, creating an empty one at the end if needed.
  void SelectSection(std::string_view name);
  const std::string& CurrentSectionName() const;

  bool GetBool(std::string_view key, bool def) const;
  int64_t GetInt(std::string_view key, int64_t def) const;
  // Unescaped; an empty or missing value gives def.
  std::string GetString(std::string_view key, std::string_view def) const;
  void SetBool(std::string_view key, bool b);
  void SetInt(std::string_view key, int64_t i);
  void SetString(std::string_view key, std::string_view s);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);

  bool HasSection(std::string_view name) const;
  void DeleteSection(std::string_view name);
  void Clear();
  const std::vector<TIniSection>& Sections() const { return FSections; }

  // Reads the root element's empty-element children, one section each.
  // Raises "List not found in XML-Stream" when the root is not a start tag
  // and "NonEmpty tags found in XML-Stream" for any other child; sections
  // read before the failure stay.
  void LoadFromXml(TXmlReader& reader, std::string_view rootName);
  void SaveToXml(TXmlWriter& writer, std::string_view rootName) const;

private:
  TIniSection& Current();
  const TIniSection* CurrentOrNull() const;
  const std::string* Find(std::string_view key) const;
  void SetRaw(std::string_view key, std::string value);
  std::vector<TIniSection> FSections;
  int FCurrent = -1;
};

} // namespace plova
