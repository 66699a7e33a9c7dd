/*
 * Checks the text tables and the type-checked formatter. Ids outside a table come back as a
 * visible "TextErr-<id>" string instead of failing. SelectLanguage switches one global table, so a
 * test that changes it sets English again at the end. Format throws EOvraError whenever
 * placeholders and arguments disagree in type or in count.
 */
#include "base/Format.h"
#include "base/Texts.h"
#include "base/Errors.h"
#include "common/TestHelpers.h"

#include <gtest/gtest.h>

using namespace plova;

TEST(Texts, OutOfRangeIdsAreVisibleErrors) {
  SelectLanguage("en");
  EXPECT_EQ(GetText(887), "TextErr-887");
  EXPECT_EQ(GetText(-1), "TextErr--1");
  EXPECT_EQ(GetKpText(462), "TextErr-462");
  EXPECT_EQ(GetText(71), "File");
}

TEST(Texts, LanguageSelection) {
  SelectLanguage("de");
  EXPECT_EQ(GetText(71), "Datei");
  EXPECT_EQ(GetLibText(lib::ValueTooGreat), test::L1("Der eingegebene Wert darf nicht größer sein als %d."));
  SelectLanguage("es");
  // Asking for "es" leaves CurrentLanguage at English, and the texts then read in English.
  EXPECT_EQ(CurrentLanguage(), TLanguage::English);
  EXPECT_EQ(GetText(71), "File");
  SelectLanguage("fr");
  EXPECT_EQ(CurrentLanguage(), TLanguage::French);
  SelectLanguage("en");
}

TEST(Format, TypeCheckedPlaceholders) {
  EXPECT_EQ(Format("Kanal %d=%s: %1.*f", {3, "T", 2, 1.5}), "Kanal 3=T: 1.50");
  EXPECT_EQ(Format("C%2.2d-%2.2x %%", {7, 255}), "C07-ff %");
  EXPECT_EQ(Format("%g", {1e20}), "1e+20");
  EXPECT_EQ(Format("%g", {123456789012.0}), "123456789012");
  EXPECT_EQ(Format("[%-5s|%5s]", {"ab", "cd"}), "[ab   |   cd]");
  EXPECT_THROW(Format("%d", {"text"}), EOvraError);
  EXPECT_THROW(Format("%s", {5}), EOvraError);
  EXPECT_THROW(Format("%s %s", {"a"}), EOvraError);
  EXPECT_THROW(Format("%s", {"a", "b"}), EOvraError);
  EXPECT_THROW(Format("%q", {1}), EOvraError);
  // The signature keeps one letter per conversion, adds a "*" for each star width or precision,
  // and drops "%%"; for example "%1.*f" becomes "*f".
  EXPECT_EQ(PlaceholderSignature("a %s b %1.*f %% %2.2d"), "s*fd");
}
