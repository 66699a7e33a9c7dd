// Checks of the text tables: the source files under texts/ (complete, well
// formed, Latin-1 only) and the compiled tables (translations keep the
// placeholders, unused slots and line breaks of the English text, and the
// fixed wordings of texts/fixed-wordings*.tsv appear exactly).

#include "base/Format.h"
#include "base/Texts.h"
#include "common/TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace plova {
namespace {

namespace fs = std::filesystem;

struct TTableCase {
  const char* Name; // files texts/<Name>.<language code>.txt
  int Count;
  std::string (*Lookup)(TLanguage, int);
};

const TTableCase kTables[] = {
    {"main", kMainTextCount, &GetTextIn},
    {"editor", kEditorTextCount, &GetKpTextIn},
    {"library", kLibraryTextCount, &GetLibTextIn},
};

struct TLanguageCase {
  TLanguage Lang;
  const char* Code;
};

const TLanguageCase kLanguages[] = {
    {TLanguage::German, "de"}, {TLanguage::English, "en"}, {TLanguage::French, "fr"}};
const TLanguageCase kTranslations[] = {{TLanguage::German, "de"}, {TLanguage::French, "fr"}};

fs::path TextFile(const TTableCase& table, const char* code) {
  return test::SourceDir() / "texts" / (std::string(table.Name) + "." + code + ".txt");
}

// One text file as written: id -> text (escapes unresolved), plus every
// malformed line.
struct TParsedFile {
  std::map<int, std::string> Texts;
  std::vector<std::string> Problems;
};

TParsedFile ParseTextFile(const fs::path& path, int count) {
  TParsedFile result;
  std::istringstream in(test::ReadFile(path));
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::string where = path.filename().string() + ":" + std::to_string(lineNo) + ": ";
    size_t tab = line.find('\t');
    std::string idText = line.substr(0, tab);
    bool digits = !idText.empty() && idText.size() <= 6 &&
                  std::all_of(idText.begin(), idText.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (tab == std::string::npos || !digits) {
      result.Problems.push_back(where + "expected <id><TAB><text>");
      continue;
    }
    int id = std::stoi(idText);
    if (id >= count) result.Problems.push_back(where + "id " + idText + " outside the table");
    else if (!result.Texts.emplace(id, line.substr(tab + 1)).second)
      result.Problems.push_back(where + "duplicate id " + idText);
  }
  return result;
}

std::string Join(const std::vector<std::string>& items, size_t max = 15) {
  std::string out;
  for (size_t i = 0; i < items.size() && i < max; ++i) out += "\n  " + items[i];
  if (items.size() > max) out += "\n  ... and " + std::to_string(items.size() - max) + " more";
  return out;
}

// Latin-1 bytes shown readably in failure messages.
std::string Show(const std::string& latin1) {
  std::string out;
  for (unsigned char c : latin1) {
    if (c == '\n') out += "\\n";
    else if (c < 0x80) out += static_cast<char>(c);
    else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Names the table in test output instead of dumping its bytes.
void PrintTo(const TTableCase& table, std::ostream* os) { *os << table.Name; }

class TextTableTest : public ::testing::TestWithParam<TTableCase> {};

// Every id of the table has a line in the German, English and French file.
// (The build falls back to English for a missing translation, so only the
// files show whether a text was forgotten.)
TEST_P(TextTableTest, EveryIdExistsInAllThreeLanguageFiles) {
  const TTableCase& table = GetParam();
  for (const TLanguageCase& lang : kLanguages) {
    fs::path path = TextFile(table, lang.Code);
    SCOPED_TRACE(path.string());
    ASSERT_TRUE(fs::exists(path)) << "missing file";
    TParsedFile file = ParseTextFile(path, table.Count);
    EXPECT_TRUE(file.Problems.empty()) << "malformed lines:" << Join(file.Problems);
    std::vector<std::string> missing;
    for (int id = 0; id < table.Count; ++id)
      if (!file.Texts.count(id)) missing.push_back(std::to_string(id));
    EXPECT_TRUE(missing.empty()) << missing.size() << " of " << table.Count << " ids missing:" << Join(missing);
  }
}

// The source files are UTF-8 whose characters all lie in Latin-1 (the
// programs keep texts as Latin-1 bytes).
TEST_P(TextTableTest, SourceFilesAreUtf8WithinLatin1) {
  const TTableCase& table = GetParam();
  for (const TLanguageCase& lang : kLanguages) {
    fs::path path = TextFile(table, lang.Code);
    if (!fs::exists(path)) continue; // reported by EveryIdExistsInAllThreeLanguageFiles
    std::string data = test::ReadFile(path);
    std::vector<std::string> bad;
    int lineNo = 1;
    for (size_t i = 0; i < data.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(data[i]);
      if (c == '\n') ++lineNo;
      if (c < 0x80) continue;
      // Latin-1 above 0x7F is exactly the two-byte sequences C2 80 ... C3 BF.
      bool ok = (c == 0xC2 || c == 0xC3) && i + 1 < data.size() &&
                (static_cast<unsigned char>(data[i + 1]) & 0xC0) == 0x80;
      if (ok) {
        ++i;
      } else {
        bad.push_back("line " + std::to_string(lineNo));
        while (i + 1 < data.size() && (static_cast<unsigned char>(data[i + 1]) & 0xC0) == 0x80) ++i;
      }
    }
    EXPECT_TRUE(bad.empty()) << path.string() << ": invalid UTF-8 or a character outside Latin-1 at" << Join(bad);
  }
}

// Translations use the same printf placeholders, in the same order and of the
// same type, as the English text: the program passes the same arguments.
TEST_P(TextTableTest, TranslationsKeepTheEnglishPlaceholders) {
  const TTableCase& table = GetParam();
  for (const TLanguageCase& lang : kTranslations) {
    std::vector<std::string> wrong;
    for (int id = 0; id < table.Count; ++id) {
      std::string en = table.Lookup(TLanguage::English, id);
      std::string tr = table.Lookup(lang.Lang, id);
      if (PlaceholderSignature(tr) != PlaceholderSignature(en))
        wrong.push_back(std::to_string(id) + " \"" + Show(tr) + "\" (\"" + PlaceholderSignature(tr) + "\", English \"" +
                        PlaceholderSignature(en) + "\")");
    }
    EXPECT_TRUE(wrong.empty()) << table.Name << "." << lang.Code << ": placeholders differ from English:" << Join(wrong);
  }
}

// Unused slots stay unused in every language, and a translation breaks its
// lines as often as the English text (dialogs are laid out for them).
TEST_P(TextTableTest, TranslationsKeepUnusedSlotsAndLineBreaks) {
  const TTableCase& table = GetParam();
  for (const TLanguageCase& lang : kTranslations) {
    std::vector<std::string> wrong;
    for (int id = 0; id < table.Count; ++id) {
      std::string en = table.Lookup(TLanguage::English, id);
      std::string tr = table.Lookup(lang.Lang, id);
      if ((en == "!free!") != (tr == "!free!"))
        wrong.push_back(std::to_string(id) + ": \"" + Show(tr) + "\" but English \"" + Show(en) + "\"");
      else if (std::count(en.begin(), en.end(), '\n') != std::count(tr.begin(), tr.end(), '\n'))
        wrong.push_back(std::to_string(id) + ": line breaks differ: \"" + Show(tr) + "\"");
    }
    EXPECT_TRUE(wrong.empty()) << table.Name << "." << lang.Code << ":" << Join(wrong);
  }
}

INSTANTIATE_TEST_SUITE_P(AllTables, TextTableTest, ::testing::ValuesIn(kTables),
                         [](const ::testing::TestParamInfo<TTableCase>& info) { return std::string(info.param.Name); });

// Resolves the escapes \n, \t and \\ of the text files; false on another escape.
bool Unescape(const std::string& s, std::string& out) {
  out.clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    if (i + 1 >= s.size()) return false;
    char n = s[++i];
    if (n == 'n') out += '\n';
    else if (n == 't') out += '\t';
    else if (n == '\\') out += '\\';
    else return false;
  }
  return true;
}

// Checks one list of fixed wordings (table, id, language, text): each must be
// the compiled table's text.
void CheckFixedWordings(const fs::path& path) {
  std::istringstream in(test::ReadFile(path));
  std::string line;
  int lineNo = 0, rows = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    SCOPED_TRACE(path.filename().string() + ":" + std::to_string(lineNo));
    std::vector<std::string> cols;
    size_t start = 0;
    for (int k = 0; k < 3; ++k) {
      size_t tab = line.find('\t', start);
      if (tab == std::string::npos) break;
      cols.push_back(line.substr(start, tab - start));
      start = tab + 1;
    }
    if (cols.size() != 3) {
      ADD_FAILURE() << "expected table<TAB>id<TAB>language<TAB>text";
      continue;
    }
    cols.push_back(line.substr(start));
    const TTableCase* table = nullptr;
    for (const TTableCase& t : kTables)
      if (cols[0] == t.Name) table = &t;
    const TLanguageCase* lang = nullptr;
    for (const TLanguageCase& l : kLanguages)
      if (cols[2] == l.Code) lang = &l;
    bool idOk = !cols[1].empty() && cols[1].size() <= 6 &&
                std::all_of(cols[1].begin(), cols[1].end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!table || !lang || !idOk || std::stoi(cols[1]) >= table->Count) {
      ADD_FAILURE() << "unknown table, language or id: " << line;
      continue;
    }
    std::string expected;
    if (!Unescape(cols[3], expected)) {
      ADD_FAILURE() << "unknown escape in: " << cols[3];
      continue;
    }
    ++rows;
    int id = std::stoi(cols[1]);
    EXPECT_EQ(Show(table->Lookup(lang->Lang, id)), Show(test::L1(expected)))
        << cols[0] << " text " << id << " (" << cols[2] << ")";
  }
  EXPECT_GT(rows, 0) << "no fixed wordings read from " << path.string();
}

// texts/fixed-wordings.tsv (and every further texts/fixed-wordings-*.tsv)
// lists wordings that the program must show exactly so.
TEST(FixedWordings, EachEqualsTheCompiledText) {
  fs::path dir = test::SourceDir() / "texts";
  ASSERT_TRUE(fs::exists(dir / "fixed-wordings.tsv"));
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("fixed-wordings", 0) == 0 && entry.path().extension() == ".tsv") CheckFixedWordings(entry.path());
  }
}

} // namespace
} // namespace plova
