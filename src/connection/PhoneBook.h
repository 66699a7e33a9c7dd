#pragma once
// The phone book of the modem connection and the address book of the
// network connection: named entries "name:number" (or "name:address"), kept
// in their own configuration section, imported from and exported to text
// files with one entry per line.

#include <optional>
#include <string>
#include <vector>

namespace plova {

class TIniList;

struct TOvraBookEntry {
  std::string Name;
  std::string Value;  // phone number or IP address
};

class TOvraPhoneBook {
public:
  static constexpr const char* kPhoneSection = "PhoneBookSettings";
  static constexpr const char* kAddressSection = "IPBookSettings";

  explicit TOvraPhoneBook(std::string section) : FSection(std::move(section)) {}

  // Keys "Phonelistcount", "0" … (name TAB value) and "CurrentSelected".
  void Load(TIniList& settings);
  void Save(TIniList& settings) const;

  std::vector<TOvraBookEntry>& Entries() { return FEntries; }
  const std::vector<TOvraBookEntry>& Entries() const { return FEntries; }
  int CurrentSelected() const { return FCurrent; }
  void SetCurrentSelected(int index) { FCurrent = index; }

  // A book line must hold exactly one ":" with text on both sides; the
  // answer is the main-table text id of what is wrong (823 no colon, 824
  // nothing left of it, 825 nothing right of it, 828 more than one), or 0.
  static int CheckLine(const std::string& line);
  static std::optional<TOvraBookEntry> ParseLine(const std::string& line);
  // The settings field "name:number": the number is what follows the last
  // ":", the name what precedes the first (a field without ":" is a bare
  // number).
  static TOvraBookEntry SplitField(const std::string& field);

  // Lines "name:value"; an import with a bad line changes nothing and
  // answers false.
  std::string ExportText() const;
  bool ImportText(const std::string& text);

private:
  std::string FSection;
  std::vector<TOvraBookEntry> FEntries;
  int FCurrent = -1;
};

} // namespace plova
