/*
 * Tests TFilenameParser, which fills a file name from a template with placeholders for name,
 * number, date and time. It also tests the helpers that keep device names and paths inside a
 * folder and that edit templates in the dialog. Fill sets the template or pattern, then the
 * values, and reads GetResult last.
 */
#include "base/Errors.h"
#include "base/FilenameParser.h"

#include <gtest/gtest.h>

using namespace plova;

namespace {
std::string Fill(const std::string& templ, const std::string& name, int nr, TDateTime t, bool isPattern = false) {
  TFilenameParser p;
  if (isPattern) p.SetPattern(templ);
  else p.SetTemplate(templ);
  p.SetName(name);
  p.SetNumber(nr);
  p.SetDateTime(t);
  // Values are set after the template, and the name is only built by GetResult.
  return p.GetResult();
}
} // namespace

TEST(FilenameParser, TemplatesAndPlaceholders) {
  // The 800 milliseconds do not appear, since %Time gives 140709.
  const TDateTime t = EncodeDateTime(2024, 3, 5, 14, 7, 9, 800);
  struct Case {
    const char* templ;
    bool isPattern;
    int number;
    const char* expect;
  } cases[] = {
      {"%Name_%Nr:3_%Date_%Time", false, 7, "Log_007_2024-03-05_140709"},
      {"%Nr:1_%Name_%Date_%Time", false, 7, "7_Log_2024-03-05_140709"},
      {"%#:2", true, 123, "123"},        // padding never shortens
      {"%DD:x.txt", true, 7, "5.txt"},   // a non-digit width pads nothing and goes
      {"%DD:", true, 7, "5"},            // no width character at all
      {"plain_name", true, 7, "plain_name"},
      {"", true, 7, ""},
      {"%n %n:4", true, 7, "Log 0Log"},
      {"%YYYY%MM%DD", true, 7, "202435"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.templ);
    // For example, %Nr:3 pads 7 to 007, and %n:4 pads the name Log to 0Log.
    EXPECT_EQ(Fill(c.templ, "Log", c.number, t, c.isPattern), c.expect);
  }
}

TEST(FilenameParser, ValuesHoldingPlaceholdersAreNotReplacedAgain) {
  // Placeholder text inside the name is copied as it is, so substitution makes a single pass over
  // the template.
  EXPECT_EQ(Fill("%n_%#", "x%#y%n", 4, 0, true), "x%#y%n_4");
}

TEST(FilenameParser, DeviceNamesCannotLeaveTheFolder) {
  struct Case {
    const char* name;
    const char* safe;
  } cases[] = {{"../../etc/passwd", ".._.._etc_passwd"}, {"a\\b", "a_b"}, {"..", "_"}, {".", "_"},
               {"", "_"},                                  {"ta\tb\x7f", "ta_b_"}, {"Mess\xe4", "Mess\xe4"}};
  // Path separators and control bytes become '_'. '.', '..' and the empty name become '_', and
  // Latin-1 letters are kept.
  for (const auto& c : cases) EXPECT_EQ(TFilenameParser::SafeName(c.name), c.safe) << c.name;

  // PathInFolder resolves '..' inside the name. It throws EFileError when the result leaves the
  // folder, is absolute or names the folder itself.
  EXPECT_EQ(PathInFolder("/data/rec", "a_b.cvrf"), std::filesystem::path("/data/rec/a_b.cvrf"));
  EXPECT_THROW(PathInFolder("/data/rec", "../x.cvrf"), EFileError);
  EXPECT_THROW(PathInFolder("/data/rec", "/etc/x"), EFileError);
  EXPECT_THROW(PathInFolder("/data/rec", "."), EFileError);
  EXPECT_EQ(PathInFolder("/data/rec", "sub/../y"), std::filesystem::path("/data/rec/y"));
}

TEST(FilenameParser, DialogTemplateEditing) {
  TFilenameParser p;
  p.SetTemplateType(1);
  // ApplyDigits sets the width of the number macro in the preset, which puts %Nr first.
  EXPECT_EQ(TFilenameParser::ApplyDigits(p.Template(), '4'), "%Nr:4_%Name_%Date_%Time");
  // An existing macro is moved to the end rather than added twice; InsertNumberMacro does the same
  // and sets the new width.
  EXPECT_EQ(TFilenameParser::InsertMacro("%Name_%Nr:1_%Date", "%Name"), "%Nr:1_%Date_%Name");
  EXPECT_EQ(TFilenameParser::InsertMacro("", "%Date"), "%Date");
  EXPECT_EQ(TFilenameParser::InsertNumberMacro("%Name_%Nr:1_%Date", '3'), "%Name_%Date_%Nr:3");
  // Preset 4 is refused with EOvraError.
  EXPECT_THROW(TFilenameParser::PresetTemplate(4), EOvraError);
}
