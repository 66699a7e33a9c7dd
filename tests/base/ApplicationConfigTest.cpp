/*
 * Checks the persisted application settings through their public calls. It covers the section and
 * key store TIniList with its case-insensitive names and escaped stored text, and
 * TApplicationConfig's save and reload cycle against files in temporary folders. It also covers
 * recovery from damaged files, the pending reset, write failures, fitting a stored window to a
 * work area, the recent-files list and the folder write probe. Each test uses its own temporary
 * folder, so no file carries over between tests. Save(true) marks a clean shutdown that the next
 * Load reports through WasShutDown.
 */
#include "base/ApplicationConfig.h"
#include "base/Errors.h"
#include "base/XmlStream.h"
#include "common/TestHelpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace plova;
namespace fs = std::filesystem;

// Section and key names match regardless of case, so all lookups below find the values set under
// other spellings.
TEST(IniList, SectionsAndKeysIgnoreCase) {
  TIniList ini;
  ini.SelectSection("Globals");
  ini.SetInt("Count", 5);
  ini.SetString("Text", "a \"quoted\"\r\nline");
  // Selecting "globals" after "Globals" reuses the one existing section instead of adding a second
  // one.
  ini.SelectSection("globals");
  EXPECT_EQ(ini.Sections().size(), 1u);
  EXPECT_EQ(ini.GetInt("COUNT", 0), 5);
  EXPECT_EQ(ini.GetString("text", ""), "a \"quoted\"\r\nline");
  // The raw value at index 1 (Count is index 0) holds each quote as &quot; and the CR LF pair as a
  // single &#10;, while GetString above still gave back the original text.
  EXPECT_EQ(ini.Sections()[0].Values[1].second, "a &quot;quoted&quot;&#10;line");
  // Setting an existing key under another case replaces its value, so the section still holds
  // exactly two entries.
  ini.SetInt("count", 6);
  EXPECT_EQ(ini.Sections()[0].Values.size(), 2u);
  EXPECT_EQ(ini.GetInt("Count", 0), 6);
  // Missing keys give back the caller's default, for strings and booleans alike.
  EXPECT_EQ(ini.GetString("missing", "d"), "d");
  EXPECT_TRUE(ini.GetBool("missing", true));
}

// With no file there yet, Load reports a first run, no earlier clean shutdown and English;
// Save(true) then writes the file, and the folder exists afterwards.
TEST(ApplicationConfig, FirstRunDefaultsAndCleanExit) {
  auto dir = test::TempDir("cfg") / "plova";
  TApplicationConfig cfg(dir / "plova-test.cvacf");
  cfg.Load();
  EXPECT_TRUE(cfg.FirstRun());
  EXPECT_FALSE(cfg.WasShutDown());
  EXPECT_EQ(cfg.Language(), "en");
  EXPECT_TRUE(cfg.ShowDownloadRecoveryInfo());
  ASSERT_TRUE(cfg.Save(true));

  std::string text = test::ReadFile(cfg.FileName());
  // rfind(..., 0) tests for a prefix: the warning line and a blank line, both ending in CR LF,
  // must come directly before the XML declaration.
  EXPECT_EQ(text.rfind("Automatic generated file! Do not modify\r\n\r\n<?xml", 0), 0u);
  // The written Globals element, indented by two spaces, records FirstRun as 0 and, because Save
  // got true, WasShutDown as 1.
  EXPECT_NE(text.find("  <Globals FirstRun=\"0\" WasShutDown=\"1\""), std::string::npos);

  // Only the owner may access the result: the file gets 0600 and the folder gets 0700; masking
  // with 0777 drops the file type bits from st_mode.
  struct stat st {};
  ASSERT_EQ(stat(cfg.FileName().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A fresh instance reading the same file sees the flags the first one wrote.
  TApplicationConfig again(cfg.FileName());
  again.Load();
  EXPECT_FALSE(again.FirstRun());
  EXPECT_TRUE(again.WasShutDown());
}

// Text holding quotes, angle brackets, ampersand, apostrophe and CR LF comes back unchanged after
// a save and a fresh load, both in named properties and in free sections.
TEST(ApplicationConfig, ValuesSurviveSaveAndLoad) {
  auto file = test::TempDir("cfg2") / "c.cvacf";
  TApplicationConfig cfg(file);
  cfg.Load();
  cfg.SetLanguage("de");
  cfg.SetWorkingDirectory("/data/with \"quote\"");
  cfg.Settings().SelectSection("ConnectionSettings");
  cfg.Settings().SetString("TelefonNumber", "0123<>&'\r\n");
  ASSERT_TRUE(cfg.Save(false));

  TApplicationConfig back(file);
  back.Load();
  EXPECT_EQ(back.Language(), "de");
  EXPECT_FALSE(back.WasShutDown());  // an unclean end is seen at the next start
  EXPECT_EQ(back.WorkingDirectory(), "/data/with \"quote\"");
  back.Settings().SelectSection("ConnectionSettings");
  EXPECT_EQ(back.Settings().GetString("TelefonNumber", ""), "0123<>&'\r\n");
}

// Every damaged file must still load the defaults (first run, English, recovery hint shown)
// without throwing. keepsFirstSection tells whether the Extra section in front of the damage
// survives. For the well-formed file and the one cut inside the Globals element, a=1 comes
// through; in every other case the lookup falls back to 0.
TEST(ApplicationConfig, DamagedFilesLoadDefaultsWithoutStopping) {
  auto dir = test::TempDir("cfg3");
  struct Case {
    const char* name;
    std::string text;
    bool keepsFirstSection;
  } cases[] = {
      {"nonempty", "<CvApplicationConfig><Extra a=\"1\" /><Globals><X/></Globals></CvApplicationConfig>", true},
      {"emptyroot", "<CvApplicationConfig />", false},
      {"garbage", std::string("\x01\x02<<<>>>", 8), false},
      {"truncated", "<CvApplicationConfig>\r\n  <Extra a=\"1\" />\r\n  <Globals Language=\"fr", true},
      {"badchecksum", "CvCrypt:00000000000000000000000000000000\r\n00\r\n", false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case writes its own file in the shared folder, so one case's text never feeds another.
    test::WriteFile(dir / c.name, c.text);
    TApplicationConfig cfg(dir / c.name);
    cfg.Load();
    EXPECT_TRUE(cfg.FirstRun());
    EXPECT_EQ(cfg.Language(), "en");
    EXPECT_TRUE(cfg.ShowDownloadRecoveryInfo());
    cfg.Settings().SelectSection("Extra");
    // When nothing was kept, GetInt answers the default 0.
    EXPECT_EQ(cfg.Settings().GetInt("a", 0), c.keepsFirstSection ? 1 : 0);
  }
}

// With a reset pending, Save(true) writes a file without any config element. The next Load
// therefore sees a first run and English, although fr was set.
TEST(ApplicationConfig, ResetWritesNoSections) {
  auto file = test::TempDir("cfg4") / "c.cvacf";
  TApplicationConfig cfg(file);
  cfg.Load();
  cfg.SetLanguage("fr");
  cfg.SetResetPending(true);
  ASSERT_TRUE(cfg.Save(true));
  EXPECT_EQ(test::ReadFile(file).find("CvApplicationConfig"), std::string::npos);
  TApplicationConfig next(file);
  next.Load();
  EXPECT_TRUE(next.FirstRun());
  EXPECT_EQ(next.Language(), "en");
}

// A failed save returns false, reports through OnSaveError only once, and leaves an earlier good
// file in the same folder untouched.
TEST(ApplicationConfig, WriteFailureIsReportedOnceAndKeepsTheOldFile) {
  auto dir = test::TempDir("cfg5");
  auto file = dir / "c.cvacf";
  TApplicationConfig good(file);
  good.Load();
  ASSERT_TRUE(good.Save(true));
  std::string before = test::ReadFile(file);

  // A folder that cannot be created (its parent is a file).
  test::WriteFile(dir / "plain", "x");
  // The shown-once state belongs to the class, not the instance, so it is cleared first and an
  // earlier report cannot hide this one.
  TApplicationConfig::ResetSaveErrorShown();
  TApplicationConfig bad(dir / "plain" / "sub" / "c.cvacf");
  int shown = 0;
  std::string caption;
  bad.OnSaveError = [&](const std::string&, const std::string& cap) {
    ++shown;
    caption = cap;
  };
  bad.Load();
  // Two failing saves, clean or not, give exactly one report with this caption.
  EXPECT_FALSE(bad.Save(false));
  EXPECT_FALSE(bad.Save(true));
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(caption, "Saving the personal settings");
  // The good file beside the failed path is still byte for byte as it was.
  EXPECT_EQ(test::ReadFile(file), before);

  if (geteuid() != 0) {  // root ignores permissions
    // With only read and search rights on its folder, the existing file cannot be replaced and the
    // save must fail without harming it. Owner rights come back before the file is compared.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    TApplicationConfig ro(file);
    ro.Load();
    EXPECT_FALSE(ro.Save(false));
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(test::ReadFile(file), before);
  }
}

TEST(ApplicationConfig, WindowPlacementStaysOnTheWorkArea) {
  TApplicationConfig cfg(test::TempDir("cfg6") / "c.cvacf");
  // A form that was never stored gives no placement.
  EXPECT_FALSE(cfg.RestoreWindow("MainForm", 640, 380, {}).has_value());

  // Stored rectangles are fitted to the work area (left, top, width, height) and to the minimum
  // size 640 × 380. A 5000-wide window shrinks to 1280 at the area's left edge and its height 300
  // rises to 380. A window at 1000, 700 of size 800 × 600 overhangs by 1800 − 1280 = 520 and 1300
  // − 800 = 500, so it moves to 480, 200. On an area starting at 1280 and 1920 wide, left 3000
  // moves back to 3200 − 800 = 2400.
  struct Case {
    TWindowPlacement stored;
    TWorkArea area;
    TWindowPlacement expect;
  } cases[] = {
      {{false, false, 10, 10, 5000, 300}, {0, 0, 1280, 800}, {false, false, 0, 10, 1280, 380}},
      {{false, false, -50, 20, 800, 600}, {0, 0, 1280, 800}, {false, false, 0, 20, 800, 600}},
      {{false, false, 1000, 700, 800, 600}, {0, 0, 1280, 800}, {false, false, 480, 200, 800, 600}},
      // A second screen right of the first one.
      {{false, false, 3000, 10, 800, 600}, {1280, 0, 1920, 1080}, {false, false, 2400, 10, 800, 600}},
      {{false, false, 10, 10, 800, 600}, {1280, 0, 1920, 1080}, {false, false, 1280, 10, 800, 600}},
  };
  for (const auto& c : cases) {
    cfg.StoreWindow("MainForm", c.stored);
    auto p = cfg.RestoreWindow("MainForm", 640, 380, c.area);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->Left, c.expect.Left);
    EXPECT_EQ(p->Top, c.expect.Top);
    EXPECT_EQ(p->Width, c.expect.Width);
    EXPECT_EQ(p->Height, c.expect.Height);
  }
  // A maximized window keeps its normal placement.
  cfg.StoreWindow("MainForm", {true, false, 1, 2, 3, 4});
  // Storing a maximized state leaves the last normal rectangle in place, so Left is 10 from the
  // final loop case, not the 1 passed here.
  auto p = cfg.RestoreWindow("MainForm", 0, 0, {0, 0, 1280, 800});
  EXPECT_TRUE(p->Maximized);
  EXPECT_EQ(p->Left, 10);
}

// Load reads File0, File1 and so on, and stops at the first missing key (File2), so neither File3
// nor the Count of 5 adds entries.
TEST(RecentFiles, LoadStopsAtGapsAndSaveKeepsThirty) {
  TIniList ini;
  ini.SelectSection("RecentFiles");
  ini.SetInt("Count", 5);
  ini.SetString("File0", "/a.cvrf");
  ini.SetString("File1", "/b.cvrf");
  ini.SetString("File3", "/d.cvrf");
  TRecentFiles rf;
  rf.Load(ini);
  EXPECT_EQ(rf.Items(), (std::vector<std::string>{"/a.cvrf", "/b.cvrf"}));
  // Adding a path already in the list moves it to the front instead of duplicating it.
  rf.Add("/b.cvrf");
  EXPECT_EQ(rf.Items(), (std::vector<std::string>{"/b.cvrf", "/a.cvrf"}));

  // After 40 more additions Save writes only the newest 30: Count is 30, File0 is the last one
  // added, and there is no File30.
  for (int i = 0; i < 40; ++i) rf.Add("/f" + std::to_string(i));
  TIniList out;
  rf.Save(out);
  out.SelectSection("RecentFiles");
  EXPECT_EQ(out.GetInt("Count", 0), 30);
  EXPECT_EQ(out.GetString("File0", ""), "/f39");
  EXPECT_FALSE(out.HasKey("File30"));
}

// CanCreateFilesIn probes with a file of its own and removes it. A user file named
// FileAccessTest.tmp keeps its content, and afterwards the folder holds just that one file. A
// folder that does not exist reports false.
TEST(FolderAccess, UsesAUniqueFileAndLeavesUserFilesAlone) {
  auto dir = test::TempDir("access");
  test::WriteFile(dir / "FileAccessTest.tmp", "user data");
  EXPECT_TRUE(CanCreateFilesIn(dir));
  EXPECT_EQ(test::ReadFile(dir / "FileAccessTest.tmp"), "user data");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  EXPECT_FALSE(CanCreateFilesIn(dir / "missing"));
}
