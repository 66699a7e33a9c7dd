/*
 * Tests of the phone book: splitting a settings field into name and number, the text number
 * CheckLine gives each line shape, and a round trip through import, save, load and export.
 */
#include "connection/PhoneBook.h"

#include "base/IniList.h"

#include <gtest/gtest.h>

namespace plova {
namespace {

TEST(PhoneBook, SettingsFieldGivesNameAndNumber) {
  struct TCase {
    const char* Field;
    const char* Name;
    const char* Value;
  } cases[] = {
      {"Office:0123", "Office", "0123"},
      {"0123", "", "0123"},
      {"Plant:Hall 2:0456", "Plant", "0456"},  // number after the last colon, name before the first
      {"Lab:", "Lab", ""},
  };
  for (const TCase& c : cases) {
    // The name runs up to the first colon and the number starts after the last one, so a field
    // without a colon has an empty name.
    TOvraBookEntry e = TOvraPhoneBook::SplitField(c.Field);
    EXPECT_EQ(e.Name, c.Name) << c.Field;
    EXPECT_EQ(e.Value, c.Value) << c.Field;
  }
}

TEST(PhoneBook, BookLinesNeedExactlyOneColonWithTextOnBothSides) {
  struct TCase {
    const char* Line;
    int Text;
  } cases[] = {{"Office:0123", 0}, {"Office 0123", 823}, {":0123", 824},
               {"Office:", 825},  {"a:b:c", 828},       {"10.0.0.1:5000:x", 828}};
  // 0 accepts the line, and each fault shape has its own nonzero text number; any line with two or
  // more colons gets 828.
  for (const TCase& c : cases) EXPECT_EQ(TOvraPhoneBook::CheckLine(c.Line), c.Text) << c.Line;
}

TEST(PhoneBook, EntriesSurviveSettingsExportAndImport) {
  TOvraPhoneBook book(TOvraPhoneBook::kPhoneSection);
  ASSERT_TRUE(book.ImportText("Office:0123\r\n\r\nPlant:0456\n"));
  book.SetCurrentSelected(1);
  TIniList settings;
  book.Save(settings);
  settings.SelectSection(TOvraPhoneBook::kPhoneSection);
  // Each entry is stored under its index as the key, with the name and number joined by a tab.
  EXPECT_EQ(settings.GetString("1", ""), "Plant\t0456");

  TOvraPhoneBook loaded(TOvraPhoneBook::kPhoneSection);
  loaded.Load(settings);
  ASSERT_EQ(loaded.Entries().size(), 2u);
  EXPECT_EQ(loaded.Entries()[0].Name, "Office");
  EXPECT_EQ(loaded.CurrentSelected(), 1);
  // The blank line in the import was dropped, and export ends every entry with CRLF.
  EXPECT_EQ(loaded.ExportText(), "Office:0123\r\nPlant:0456\r\n");

  // A bad line refuses the whole import and keeps the book.
  EXPECT_FALSE(loaded.ImportText("New:1\nbroken\n"));
  EXPECT_EQ(loaded.Entries().size(), 2u);
  // Fewer entries than the count claims (a hand-edited file) load what is there.
  settings.SelectSection(TOvraPhoneBook::kPhoneSection);
  settings.SetInt("Phonelistcount", 5);
  settings.SetInt("CurrentSelected", 4);
  loaded.Load(settings);
  EXPECT_EQ(loaded.Entries().size(), 2u);
  // Selected index 4 lies past the two entries that could be loaded, so it reads back as -1.
  EXPECT_EQ(loaded.CurrentSelected(), -1);
}

} // namespace
} // namespace plova
