/*
 * Tests TRecordingManager through TScriptedQuestions, which answers every question the manager
 * asks. Tests queue answers and file names before a call and then check the error ids it recorded.
 * Each ManagerTest builds a fresh settings list, question object and manager. AddNew hands the
 * manager a generated two-channel recording and keeps a raw pointer to it, and SavedFile writes a
 * one-channel file into a temporary folder for Open to read.
 */
#include "RecordingFixtures.h"

#include "base/IniList.h"
#include "base/Texts.h"
#include "common/TestHelpers.h"
#include "recording/RecordingFileWriter.h"
#include "recording/RecordingManager.h"

#include <gtest/gtest.h>

#include <deque>

using namespace plova;
using namespace plova::test;

namespace {

// Answers from scripts; records what was asked.
class TScriptedQuestions : public TRecordingManagerQuestions {
public:
  // Answers for AskSaveChanges, taken from the front; once the queue is empty every further answer
  // is Cancel.
  std::deque<TAnswer> SaveChanges;
  TUnsavedChoice Unsaved = TUnsavedChoice::Cancel;
  // A nullopt entry, or an empty queue, acts as a cancelled save dialog.
  std::deque<std::optional<std::filesystem::path>> SaveNames;
  std::vector<int> Errors;
  // Counts AskSaveChanges and AskUnsaved calls only; AskSaveName does not add to it.
  int Asked = 0;

  bool AskRepair(const TRecording&, int) override { return true; }
  TAnswer AskSaveChanges(const TRecording&) override {
    ++Asked;
    TAnswer a = SaveChanges.empty() ? TAnswer::Cancel : SaveChanges.front();
    if (!SaveChanges.empty()) SaveChanges.pop_front();
    return a;
  }
  TUnsavedChoice AskUnsaved(const std::vector<TRecording*>&, std::vector<bool>&) override {
    ++Asked;
    return Unsaved;
  }
  std::optional<std::filesystem::path> AskSaveName(const std::filesystem::path&) override {
    if (SaveNames.empty()) return std::nullopt;
    auto n = SaveNames.front();
    SaveNames.pop_front();
    return n;
  }
  TAnswer AskLoadReference() override { return TAnswer::No; }
  void ShowError(int id, const std::string&, const std::string&) override { Errors.push_back(id); }
};

struct ManagerTest : ::testing::Test {
  TIniList Settings;
  TScriptedQuestions Q;
  // Declared after Settings and Q, so both already exist when M is constructed from them.
  TRecordingManager M{Settings, Q};

  void SetUp() override { SelectLanguage("en"); }

  TRecording* AddNew(bool saved = true) {
    auto r = MakeRecording(2, 10, false);
    r->IsSaved = saved;
    // The pointer is taken before the move and stays usable only while the manager holds the
    // recording.
    TRecording* p = r.get();
    M.Add(std::move(r));
    return p;
  }
  std::filesystem::path SavedFile(const std::string& name) {
    auto path = TempDir("m-" + name) / (name + ".cvrf");
    TRecordingFileWriter::Save(*MakeRecording(1, 3, false), path);
    return path;
  }
};

} // namespace

// The counter behind generated names only grows: closing Recording1 does not free its number, so
// the third recording is named Recording3.
TEST_F(ManagerTest, GeneratedNamesAreNeverReused) {
  auto* a = AddNew();
  auto* b = AddNew();
  EXPECT_EQ(a->FileName, "Recording1");
  EXPECT_EQ(b->FileName, "Recording2");
  EXPECT_EQ(a->SerialNumber, 0);
  EXPECT_EQ(b->SerialNumber, 1);
  M.Close(a);
  EXPECT_EQ(AddNew()->FileName, "Recording3");
  EXPECT_EQ(M.Names(), (std::vector<std::string>{"Recording2", "Recording3"}));
}

// Closing the last recording selects the one before it; closing an earlier one keeps the current
// selection.
TEST_F(ManagerTest, ClosingSelectsNeighbour) {
  auto* a = AddNew();
  auto* b = AddNew();
  auto* c = AddNew();
  M.Close(c);
  EXPECT_EQ(M.Current(), b);
  M.Close(a);
  EXPECT_EQ(M.Current(), b);
  M.Close(b);
  EXPECT_EQ(M.Current(), nullptr);
  EXPECT_EQ(M.Count(), 0);
}

TEST_F(ManagerTest, OpeningTwiceSelectsAndFailureReports) {
  auto path = SavedFile("one");
  ASSERT_TRUE(M.Open(path));
  AddNew();
  // The path is already open, so no second copy is added and the first recording, at index 0,
  // becomes current again.
  ASSERT_TRUE(M.Open(path));
  EXPECT_EQ(M.Count(), 2);
  EXPECT_EQ(M.CurrentIndex(), 0);
  EXPECT_FALSE(M.Open(path.parent_path() / "missing.cvrf"));
  EXPECT_EQ(Q.Errors, std::vector<int>{7});
  EXPECT_EQ(M.Count(), 2);
  // A file of a version this program cannot read gets its own message.
  EXPECT_FALSE(M.Open(test::SourceDir() / "tests/recording/fixtures/cvrf/bad_version.cvrf"));
  EXPECT_EQ(Q.Errors, (std::vector<int>{7, 12}));
}

TEST_F(ManagerTest, CloseKeepsRecordingWhenSaveIsCancelledOrFails) {
  auto* r = AddNew(false);
  Q.SaveChanges = {TAnswer::Cancel};
  EXPECT_FALSE(M.Close(r));
  // Yes, then cancel in the save dialog.
  Q.SaveChanges = {TAnswer::Yes};
  // No save name is queued, so AskSaveName returns nullopt and the close is cancelled.
  EXPECT_FALSE(M.Close(r));
  // Yes, then a name in a folder that does not exist.
  Q.SaveChanges = {TAnswer::Yes};
  Q.SaveNames = {TempDir("nofolder") / "x" / "y.cvrf"};
  EXPECT_FALSE(M.Close(r));
  // Only the unwritable path reports an error; both cancels stay silent, and the recording keeps
  // its generated name.
  EXPECT_EQ(Q.Errors, std::vector<int>{18});
  EXPECT_EQ(M.Count(), 1);
  EXPECT_FALSE(r->IsSaved);
  EXPECT_FALSE(r->HasFileName);
  EXPECT_EQ(r->FileName, "Recording1");
  // Yes and a good name: saved, closed, remembered.
  auto good = TempDir("good") / "g.cvrf";
  Q.SaveChanges = {TAnswer::Yes};
  Q.SaveNames = {good};
  EXPECT_TRUE(M.Close(r));
  EXPECT_TRUE(std::filesystem::exists(good));
  EXPECT_EQ(M.RecentFiles().Items().front(), good.string());
}

TEST_F(ManagerTest, SaveAsRefusesNameOfAnotherOpenRecording) {
  auto path = SavedFile("taken");
  M.Open(path);
  auto* r = AddNew(false);
  auto other = TempDir("free") / "free.cvrf";
  // The first name belongs to the recording opened above, so the manager reports error 10, asks
  // again and takes the free name.
  Q.SaveNames = {path, other};
  EXPECT_TRUE(M.SaveAs(r));
  EXPECT_EQ(Q.Errors, std::vector<int>{10});
  EXPECT_EQ(r->FileName, other);
  EXPECT_TRUE(r->IsSaved);
}

// One saved and one unsaved recording; the Unsaved answer decides whether CloseAll closes
// anything.
TEST_F(ManagerTest, CloseAllAndConfirmSave) {
  AddNew();
  AddNew(false);
  Q.Unsaved = TUnsavedChoice::Cancel;
  EXPECT_FALSE(M.CloseAll());
  EXPECT_EQ(M.Count(), 2);
  // Save and close, but the save dialog is cancelled: nothing is closed.
  Q.Unsaved = TUnsavedChoice::SaveAndClose;
  EXPECT_FALSE(M.CloseAll());
  EXPECT_EQ(M.Count(), 2);
  Q.Unsaved = TUnsavedChoice::CloseWithoutSaving;
  Q.Asked = 0;
  EXPECT_TRUE(M.CloseAll());
  EXPECT_EQ(M.Count(), 0);
  EXPECT_EQ(Q.Asked, 1);  // no question per recording in the batch
}

TEST_F(ManagerTest, RecentFilesAtExitKeepListOrder) {
  auto a = SavedFile("a");
  auto b = SavedFile("b");
  M.RecentFiles().Add("older");
  M.Open(a);
  M.Open(b);
  AddNew();  // no file name: not remembered
  // The recording without a file name is skipped; the open files are written in opening order
  // ahead of the older entry.
  M.SaveSettings();
  TRecentFiles loaded;
  loaded.Load(Settings);
  ASSERT_GE(loaded.Items().size(), 3u);
  EXPECT_EQ(loaded.Items()[0], a.string());
  EXPECT_EQ(loaded.Items()[1], b.string());
  EXPECT_EQ(loaded.Items()[2], "older");
}

TEST_F(ManagerTest, ReferenceCopiesMatchingChannelsOnly) {
  auto* ref = AddNew();
  ref->Channel(1).CustomName = "named";
  ref->Channel(1).ColorIndex = 7;
  ref->RightYAxis = 0b10;
  M.MakeCurrentReference();
  auto* target = AddNew();
  target->Channel(0).DeviceName = "other";
  // Channels match by device name: target channel 0 was renamed, so only channel 1 takes the
  // reference's custom name and colour, and the right axis bits are copied as well.
  M.ApplyReference(1);
  EXPECT_FALSE(target->IsSaved);
  EXPECT_EQ(target->Channel(1).CustomName, "named");
  EXPECT_EQ(target->Channel(1).ColorIndex, 7);
  EXPECT_EQ(target->RightYAxis, 0b10u);
  EXPECT_TRUE(target->History().HasEntries());

  // Nothing matches: only the unsaved mark and the history change.
  auto* stranger = AddNew();
  for (int c = 0; c < 2; ++c) stranger->Channel(c).DeviceName = "x";
  std::string before = stranger->ViewSettingsText();
  M.ApplyReference(2);
  EXPECT_EQ(stranger->ViewSettingsText(), before);
  EXPECT_FALSE(stranger->IsSaved);

  // Closing the reference forgets it.
  M.Close(ref);
  EXPECT_EQ(M.Reference(), nullptr);
}
