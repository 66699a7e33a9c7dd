/*
 * Keeps the open recordings in FItems, with FNames as a list of file names in the same order, and
 * FCurrent and FReference as plain pointers into FItems. Add, Open, Select and Close keep these in
 * step, and each change of the list or the selection ends in Refresh. Questions to the user, such
 * as repairs, unsaved changes, save names and the reference, go through FQuestions. During SaveAll
 * and CloseAll, FBatchMode holds back the per-recording change notifications and Close's save
 * question, and one Refresh follows at the end. ApplyReference copies display settings from the
 * reference recording to channels that match in another recording.
 */
#include "recording/RecordingManager.h"

#include "base/Errors.h"
#include "base/IniList.h"
#include "base/Texts.h"
#include "recording/RecordingFileReader.h"
#include "recording/RecordingFileWriter.h"

#include <algorithm>

namespace plova {

namespace {
const char* const kReferenceSection = "ReferenceSettings";
const char* const kNoReference = "---";

// Channels match when they measure the same thing the same way.
bool ChannelsMatch(const TRecordingSensorWrapper& a, const TRecordingSensorWrapper& b) {
  // Only the measurement itself is compared: device, device range, decimals and unit. Custom name,
  // colours and ranges are left out because ApplyReference copies those.
  return a.DeviceName == b.DeviceName && a.DeviceLoRange == b.DeviceLoRange && a.DeviceHiRange == b.DeviceHiRange &&
         a.Decimals == b.Decimals && a.MeasureUnit == b.MeasureUnit;
}

bool TimeCompatible(const TRecording& a, const TRecording& b) {
  // Times are taken over only when neither recording has time stamps and rate, pretrigger count,
  // type, record count and source are all equal.
  return !a.HasTimeStamps() && !b.HasTimeStamps() && a.SampleRate == b.SampleRate &&
         a.PreTriggerCount == b.PreTriggerCount && a.RecordingType == b.RecordingType &&
         a.RecordCount() == b.RecordCount() && a.RecordingSource == b.RecordingSource;
}
} // namespace

TRecordingManager::TRecordingManager(TIniList& settings, TRecordingManagerQuestions& questions)
    : FSettings(settings), FQuestions(questions) {}

TRecordingManager::~TRecordingManager() = default;

TRecording* TRecordingManager::Get(int i) const {
  // An index out of range answers null rather than failing.
  return i >= 0 && i < Count() ? FItems[static_cast<size_t>(i)].get() : nullptr;
}

int TRecordingManager::IndexOf(const TRecording* r) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[static_cast<size_t>(i)].get() == r) return i;
  return -1;
}

int TRecordingManager::CurrentIndex() const { return IndexOf(FCurrent); }

std::vector<std::string> TRecordingManager::FillNames() const {
  std::vector<std::string> names;
  // These are display names, unlike FNames, which holds the raw FileName of each recording.
  for (const auto& r : FItems) names.push_back(r->DisplayName());
  return names;
}

std::vector<TRecording*> TRecordingManager::AllOr(std::vector<TRecording*> list) const {
  // An empty list stands for every open recording, in list order.
  if (!list.empty()) return list;
  for (const auto& r : FItems) list.push_back(r.get());
  return list;
}

void TRecordingManager::NotifyBeforeChange(TRecording* r) {
  if (OnBeforeRecordingChange) OnBeforeRecordingChange(r);
}

void TRecordingManager::Refresh() {
  FNames.clear();
  for (const auto& r : FItems) FNames.push_back(r->FileName.string());
  // In batch mode only the names are rebuilt. The listener is told once, by the Refresh that
  // follows the batch.
  if (!FBatchMode && OnRecordingsChanged) OnRecordingsChanged();
}

void TRecordingManager::Add(std::unique_ptr<TRecording> recording) {
  TRecording* r = recording.get();
  // A nonzero kind from CheckTimeStamps leads to the repair question, and the repair runs only if
  // the user agrees.
  if (int kind = r->CheckTimeStamps(); kind != 0 && FQuestions.AskRepair(*r, kind)) r->RepairTimeStamps();
  r->SerialNumber = FNextSerialNumber++;
  FItems.push_back(std::move(recording));
  // This may still be an empty name. Select below always runs Refresh for the new recording, which
  // is never current yet, and Refresh rebuilds FNames.
  FNames.push_back(r->FileName.string());
  if (!r->HasFileName && r->FileName.empty()) {
    // Numbers are never reused within a run, and never collide with an open name.
    do {
      // For example, if a file with the name for number 2 is open and the counter stands at 2, the
      // loop tries 2, skips it, and takes 3. The counter has then moved to 4.
      r->FileName = GetText(txt::NewRecordingName) + std::to_string(FNextNameNumber++);
    } while (std::count_if(FItems.begin(), FItems.end(),
                           [&](const auto& o) { return o.get() != r && o->FileName == r->FileName; }) > 0);
  }
  Select(Count() - 1);
}

void TRecordingManager::Select(int index) {
  // Choosing the recording that is already current does nothing and notifies no one.
  if (index >= 0 && index < Count() && FItems[static_cast<size_t>(index)].get() == FCurrent) return;
  // The recording being left is announced, which may be null when nothing was current.
  NotifyBeforeChange(FCurrent);
  if (FItems.empty())
    FCurrent = nullptr;
  else
    FCurrent = FItems[static_cast<size_t>(index < 0 || index >= Count() ? Count() - 1 : index)].get();
  Refresh();
}

// File names on Linux differ by case: compared exactly, as the recent files are.
bool TRecordingManager::SelectByName(const std::filesystem::path& path) {
  for (int i = 0; i < Count(); ++i)
    if (FItems[static_cast<size_t>(i)]->FileName == path) {
      Select(i);
      return true;
    }
  return false;
}

bool TRecordingManager::IsNameFree(const std::filesystem::path& path) const {
  return std::none_of(FItems.begin(), FItems.end(), [&](const auto& r) { return r->FileName == path; });
}

bool TRecordingManager::Open(const std::filesystem::path& path) {
  // A file that is already open is only selected, not read again.
  if (SelectByName(path)) return true;
  std::unique_ptr<TRecording> r;
  try {
    r = TRecordingFileReader::ReadFile(path);
  } catch (const EFileError& e) {
    // A refusal with a message of its own shows that one, the reason below.
    FQuestions.ShowError(e.TextId() >= 0 ? e.TextId() : txt::CannotOpenFile, path.string(), e.what());
    return false;
  } catch (const std::exception& e) {
    FQuestions.ShowError(txt::CannotOpenFile, path.string(), e.what());
    return false;
  }
  std::error_code ec;
  // The working directory follows the opened file. Any failure is kept in ec and ignored.
  if (path.has_parent_path()) std::filesystem::current_path(path.parent_path(), ec);
  // An open file is taken off the recent list. Close and SaveSettings put it back.
  FRecent.Remove(path.string());
  Add(std::move(r));
  return true;
}

bool TRecordingManager::WriteFile(TRecording& r, const std::filesystem::path& path) {
  try {
    TRecordingFileWriter::Save(r, path);
    return true;
  } catch (const std::exception& e) {
    // Every std::exception from the save, not only EFileError, becomes the not-saved message.
    FQuestions.ShowError(txt::FileNotSaved, path.string(), e.what());
    return false;
  }
}

bool TRecordingManager::Save(TRecording* r) {
  if (!r) r = FCurrent;
  if (!r) return false;
  NotifyBeforeChange(r);
  // A recording without a file name always goes through the save dialog.
  if (!r->HasFileName) return SaveAs(r);
  // An unchanged recording counts as saved without writing anything.
  if (r->IsSaved) return true;
  return WriteFile(*r, r->FileName);
}

bool TRecordingManager::SaveAs(TRecording* r) {
  if (!r) r = FCurrent;
  if (!r) return false;
  NotifyBeforeChange(r);
  std::filesystem::path proposed = r->FileName;
  // The dialog is offered the current name without its extension.
  proposed.replace_extension();
  for (;;) {
    auto chosen = FQuestions.AskSaveName(proposed);
    if (!chosen) return false;
    // Keeping the recording's own name passes this check. Any name used by another open recording
    // shows message 10 and asks again.
    if (*chosen != r->FileName && !IsNameFree(*chosen)) {
      FQuestions.ShowError(10, chosen->string(), "");
      continue;
    }
    // The name is taken over only once the file is written, so a failed
    // save leaves the recording as it was.
    if (!WriteFile(*r, *chosen)) return false;
    r->HasFileName = true;
    if (*chosen != r->FileName) {
      r->FileName = *chosen;
      Refresh();
    }
    return true;
  }
}

bool TRecordingManager::SaveAll(std::vector<TRecording*> list) {
  list = AllOr(std::move(list));
  bool all = true;
  FBatchMode = true;
  // Saving runs from the last recording to the first. A failure does not stop the loop; it only
  // makes the result false.
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (!(*it)->IsSaved && !Save(*it)) all = false;
  FBatchMode = false;
  Refresh();
  return all;
}

bool TRecordingManager::ConfirmSave(std::vector<TRecording*> list) {
  list = AllOr(std::move(list));
  std::vector<TRecording*> unsaved;
  for (auto* r : list) {
    // Each recording is announced before its IsSaved is read.
    NotifyBeforeChange(r);
    if (!r->IsSaved) unsaved.push_back(r);
  }
  if (unsaved.empty()) return true;
  std::vector<bool> checked(unsaved.size(), true);
  switch (FQuestions.AskUnsaved(unsaved, checked)) {
  case TUnsavedChoice::Cancel: return false;
  case TUnsavedChoice::CloseWithoutSaving: return true;
  case TUnsavedChoice::SaveAndClose: break;
  }
  bool all = true;
  // The checked recordings are saved from last to first. Each failure makes the result false, but
  // the rest are still tried.
  for (size_t k = unsaved.size(); k-- > 0;)
    if (checked[k] && !Save(unsaved[k])) all = false;
  return all;
}

bool TRecordingManager::Close(TRecording* r) {
  if (!r) r = FCurrent;
  // With nothing current there is nothing to close, which counts as success. The same holds for a
  // recording that is not in the list.
  if (!r) return true;
  // The reference is dropped before the question, even if the user then cancels.
  if (r == FReference) FReference = nullptr;
  NotifyBeforeChange(r);
  int index = IndexOf(r);
  if (index < 0) return true;
  // In batch mode the question is skipped, because CloseAll has already asked through ConfirmSave.
  if (!r->IsSaved && !FBatchMode) {
    switch (FQuestions.AskSaveChanges(*r)) {
    case TAnswer::Cancel: return false;
    case TAnswer::Yes:
      if (!Save(r)) return false;
      break;
    case TAnswer::No: break;
    }
  }
  if (r->HasFileName) FRecent.Add(r->FileName.string());
  // FCurrent is cleared before the erase, so Select does not announce a recording that no longer
  // exists.
  if (FCurrent == r) FCurrent = nullptr;
  FItems.erase(FItems.begin() + index);
  FNames.erase(FNames.begin() + index);
  // The recording that moved into the freed position becomes current. For example, closing index 2
  // of 3 calls Select(2), which is now out of range and picks index 1.
  Select(index);
  return true;
}

bool TRecordingManager::CloseAll(std::vector<TRecording*> list) {
  list = AllOr(std::move(list));
  // Nothing is closed unless the unsaved question was answered with something other than cancel
  // and any wanted saves succeeded.
  if (!ConfirmSave(list)) return false;
  FBatchMode = true;
  for (auto it = list.rbegin(); it != list.rend(); ++it) Close(*it);
  FBatchMode = false;
  Refresh();
  return true;
}

void TRecordingManager::ExtractCurrent() {
  if (!FCurrent) return;
  if (auto r = FCurrent->Extract()) Add(std::move(r));
}

void TRecordingManager::LoadSettings() {
  FRecent.Load(FSettings);
  FSettings.SelectSection(kReferenceSection);
  UseReferenceWhileOpening = FSettings.GetBool("UseReferenceWhileOpening", false);
  UseReferenceReceive = FSettings.GetBool("UseReferenceReceive", false);
}

void TRecordingManager::SaveSettings() {
  for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
    if ((*it)->HasFileName) FRecent.Add((*it)->FileName.string());
  FRecent.Save(FSettings);
}

void TRecordingManager::ApplyReference(int index) {
  TRecording* target = Get(index);
  FSettings.SelectSection(kReferenceSection);
  std::string stored = FSettings.GetString("Filename", kNoReference);
  if (!FReference) {
    // A stored reference that is already open is selected, so it becomes current as well as the
    // reference.
    if (SelectByName(stored)) {
      FReference = FCurrent;
    } else if (stored != kNoReference) {
      auto clearSwitches = [&] {
        UseReferenceWhileOpening = UseReferenceReceive = false;
      };
      switch (FQuestions.AskLoadReference()) {
      case TAnswer::Yes:
        // A stored file that no longer exists clears both switches and resets the stored name to
        // the no-reference marker, just as answering No does.
        if (std::filesystem::exists(stored)) {
          int before = Count();
          // Only a recording this call added is the reference; a failed
          // open must not promote whatever happens to be current.
          if (Open(stored) && Count() > before) FReference = FCurrent;
        } else {
          clearSwitches();
          FSettings.SelectSection(kReferenceSection);
          FSettings.SetString("Filename", kNoReference);
        }
        break;
      case TAnswer::No:
        clearSwitches();
        FSettings.SelectSection(kReferenceSection);
        FSettings.SetString("Filename", kNoReference);
        break;
      case TAnswer::Cancel: clearSwitches(); break;
      }
    }
  }
  // Cancel or a failed open leaves no reference, and nothing is copied.
  if (!FReference || !target) return;
  const TRecording& ref = *FReference;
  // The target is marked unsaved even when no channel matches.
  target->IsSaved = false;
  FSettings.SelectSection(kReferenceSection);
  auto on = [&](const char* key, bool def) { return FSettings.GetBool(key, def); };
  // Times and comments are copied only when switched on. The other settings are copied unless
  // switched off.
  bool time = on("TimeSettings", false), axes = on("AxisSettings", true), names = on("CustomName", true),
       full = on("FullRange", true), current = on("CurrentRange", true), show = on("ShowMeasurement", true),
       colors = on("ColorAndLines", true), comments = on("Comment", false);
  if (time && TimeCompatible(ref, *target)) target->SetViewRange(ref.TimeBase->LoRange, ref.TimeBase->HiRange);
  for (int i = 0; i < ref.ChannelCount(); ++i) {
    const auto& rc = ref.Channel(i);
    for (int j = 0; j < target->ChannelCount(); ++j) {
      auto& tc = target->Channel(j);
      if (!ChannelsMatch(rc, tc)) continue;
      if (axes) {
        if (ref.XAxisIndex == i) target->XAxisIndex = j;
        // Axis bits are keyed by channel position. For example, with reference channel i = 0
        // matching target channel j = 2, bit 0 of the reference's LeftYAxis sets or clears bit 2
        // (value 4) in the target.
        uint32_t bit = 1u << j;
        target->LeftYAxis = (target->LeftYAxis & ~bit) | ((ref.LeftYAxis >> i) & 1u ? bit : 0u);
        target->RightYAxis = (target->RightYAxis & ~bit) | ((ref.RightYAxis >> i) & 1u ? bit : 0u);
      }
      if (names) tc.CustomName = rc.CustomName;
      if (show) tc.Visible = rc.Visible;
      if (colors) {
        tc.ColorIndex = rc.ColorIndex;
        tc.Style = rc.Style;
      }
      if (full) {
        tc.FullLoRange = rc.FullLoRange;
        tc.FullHiRange = rc.FullHiRange;
      }
      if (current) {
        tc.CurrentLoRange = rc.CurrentLoRange;
        tc.CurrentHiRange = rc.CurrentHiRange;
      }
      if (comments) tc.Comment = rc.Comment;
      // ShowMinMax is copied for every matching channel, whatever the switches say.
      tc.ShowMinMax = rc.ShowMinMax;
    }
  }
  target->NormalizeAxes();
  target->History().Add(target->ViewSettingsText());
  Refresh();
}

void TRecordingManager::ApplyReferenceToAll() {
  // Every open recording is updated, including the reference itself.
  for (int i = 0; i < Count(); ++i) ApplyReference(i);
}

} // namespace plova
