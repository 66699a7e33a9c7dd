/*
 * Lists the recordings on a device next to the recording files in a folder. It copies recordings
 * into files or hands them to the workstation, deletes them, and resumes a cut transfer from its
 * recovery file. The folder and the naming option are read from the config settings and written
 * back. Transfers run as a batch: StartBatch or ResumeDownload fills a job queue, RunJobs shows a
 * modal progress window, and NextJob reads each entry's header and starts its download. The log's
 * finish and interruption callbacks are queued back to the page, where JobFinished saves or hands
 * on the data and calls NextJob until the queue is empty. A lost link ends the batch and goes to
 * LinkFailed.
 */
#include "ui/device/RecordFileManagerFrame.h"

#include "base/ApplicationConfig.h"
#include "base/DataUtils.h"
#include "base/Errors.h"
#include "base/FilenameParser.h"
#include "base/Format.h"
#include "base/IniList.h"
#include "base/Texts.h"
#include "connection/RecordingDownload.h"
#include "connection/ResumeVerdict.h"
#include "connection/SensorNet.h"
#include "ovra/sensor/SensorDirectory.h"
#include "ovra/sensor/SensorInfo.h"
#include "ovra/sensor/SensorLog.h"
#include "recording/DeviceLogArrays.h"
#include "recording/Recording.h"
#include "recording/RecordingFileWriter.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/MessageDialog.h"
#include "ui/common/ProgressForm.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace plova {

namespace fs = std::filesystem;

namespace {

// Saving and opening wait this long after a batch, deleting after the
// device was told: the device and the folder settle first.
constexpr int kRelistFolderMs = 2000;
constexpr int kRelistDeviceMs = 1000;

} // namespace

TOvraRecordFileManagerFrame::TOvraRecordFileManagerFrame(TOvraSensorNet& net, TApplicationConfig* config,
                                                         QWidget* parent)
    : TOvraFileManagerFrame(net, config, parent) {
  setObjectName("TOvraRecordFileManagerFrame");
  FDownload = std::make_unique<TRecordingDownload>(Net().Connection());
  FDirectory = FDownload->MakeDirectory();
  SetTitle(GetText(txt::RecordingsTitle));
  FDeleteAll = AddCommand("DeleteAllLabel", txt::RecordingsDeleteAll, [this] { DeleteAllRecordings(); });
  FResume = AddCommand("ResumeLabel", txt::RecordingsResume, [this] { ResumeDownload(); });
  FDeleteAll->hide();
  // The resume command shows only while a recovery file exists; this is checked again after
  // refreshes, batches and resume attempts.
  FResume->setVisible(TOvraSensorLog::RecoveryExists());
  OnLabelClick(OpenCommand(), [this] { OpenSelected(); });
  OnLabelClick(DeleteCommand(), [this] { DeleteSelected(); });
  connect(ToFolderButton(), &QPushButton::clicked, this, [this] { TransferToFolder(); });
  // Recordings travel from the device only.
  ToDeviceButton()->hide();

  fs::path folder;
  int option = 0;
  if (Config()) {
    TIniList& ini = Config()->Settings();
    ini.SelectSection(kFolderSection);
    folder = ini.GetString(kFolderKey, "");
    ini.SelectSection(kOptionSection);
    option = static_cast<int>(ini.GetInt(kOptionKey, 0));
  }
  std::error_code ec;
  // Without a stored folder the current directory is used; the error_code form gives an empty path
  // instead of throwing.
  if (folder.empty()) folder = fs::current_path(ec);
  SetFolder(folder);
  // A stored option that is not an index of the box is ignored.
  if (option >= 0 && option < NameOptionBox()->count()) NameOptionBox()->setCurrentIndex(option);
}

TOvraRecordFileManagerFrame::~TOvraRecordFileManagerFrame() {
  // The folder and naming option are written back to the settings the constructor read them from.
  StoreSettings();
  // The transfer stops and its worker is gone before the log it fills.
  FDownload.reset();
}

void TOvraRecordFileManagerFrame::StoreSettings() {
  if (!Config()) return;
  TIniList& ini = Config()->Settings();
  ini.SelectSection(kFolderSection);
  ini.SetString(kFolderKey, Folder().string());
  ini.SelectSection(kOptionSection);
  ini.SetInt(kOptionKey, NameOptionBox()->currentIndex());
}

bool TOvraRecordFileManagerFrame::HoldsWindow() const {
  // The window is held while a download runs or while the progress window is still shown.
  return DownloadRunning() || (FProgress && FProgress->isVisible());
}

bool TOvraRecordFileManagerFrame::DownloadRunning() const { return FDownload && FDownload->Running(); }

void TOvraRecordFileManagerFrame::Load() {
  // The trimmed device name goes into received recordings and recovery files, and a resume is
  // judged against it.
  FDeviceName = TrimPadding(Net().DeviceName(0));
  SetDeviceName(FDeviceName);
  const TOvraSensorInfo* info = Net().DeviceInfo(0);
  FDeleteAll->setVisible(info && info->CanDeleteAll());
  ListDevice();
  FillFolderList(kExtension);
}

// Errors from the device listing reach the caller; RefreshLists turns them into LinkFailed.
void TOvraRecordFileManagerFrame::ListDevice() {
  FDownload->ReadDirectory(*FDirectory, TOvraSensorDirectory::kKindRecording);
  SetDeviceLines(DeviceFileLines(FDirectory->ListEntries(FormatSettings())));
}

void TOvraRecordFileManagerFrame::RefreshLists() {
  if (DownloadRunning()) return;
  try {
    ListDevice();
  } catch (const std::exception&) {
    // Any error from the device listing counts as a lost link, and the folder list is then not
    // refilled.
    LinkFailed();
    return;
  }
  FillFolderList(kExtension);
  ReapplySorts();
  FResume->setVisible(TOvraSensorLog::RecoveryExists());
}

void TOvraRecordFileManagerFrame::LinkFailed() {
  if (OnModemLink()) {
    // A modem link is costly to set up again: the user decides.
    if (Questions.Confirm ? Questions.Confirm(GetText(txt::DeviceErrorAsk))
                          : ShowMessageDialog(GetText(txt::DeviceErrorAsk), GetText(txt::DeviceError),
                                              TMsgIcon::Error, mb::Yes | mb::No, {}, this) == mr::Yes)
      Net().RaiseErrorFlag();
    return;
  }
  // Other links are closed without asking: the message comes first, then the error flag.
  Show(GetText(txt::DeviceErrorClosed), true);
  Net().RaiseErrorFlag();
}

// ------------------------------------------------------------------ commands

void TOvraRecordFileManagerFrame::OpenSelected() {
  // A device selection starts a batch for the workstation. A folder selection hands each file to
  // OnOpenFile; an error on one file is shown and the rest go on.
  if (DownloadRunning()) return;
  if (DeviceSelected()) {
    StartBatch(SelectedDeviceEntries(), true);
    return;
  }
  for (const std::string& name : SelectedFolderFiles()) {
    try {
      const fs::path p = PathInFolder(Folder(), name);
      if (OnOpenFile) OnOpenFile(p.string());
    } catch (const std::exception& e) {
      Show(e.what(), true);
    }
  }
}

void TOvraRecordFileManagerFrame::TransferToFolder() {
  if (DownloadRunning() || !DeviceSelected()) return;
  StartBatch(SelectedDeviceEntries(), false);
}

void TOvraRecordFileManagerFrame::DeleteSelected() {
  if (DownloadRunning()) return;
  if (FolderSelected()) {
    if (Confirm(GetText(txt::RecordingsConfirmDelete))) DeleteSelectedFiles();
    return;
  }
  const std::vector<int> entries = SelectedDeviceEntries();
  if (entries.empty() || !Confirm(GetText(txt::RecordingsConfirmDeleteInDevice))) return;
  const TOvraSensorInfo* info = Net().DeviceInfo(0);
  bool linkLost = false;
  try {
    // When every entry is selected on a device that can delete all, one DeleteAll runs under a
    // wait cursor, and TRestore puts the cursor back even if it throws. Otherwise entries are
    // deleted one by one behind a progress window.
    if (static_cast<int>(entries.size()) == FDirectory->EntryCount() && info && info->CanDeleteAll()) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      struct TRestore {
        ~TRestore() { QApplication::restoreOverrideCursor(); }
      } restore;
      FDownload->DeleteAll(*FDirectory);
    } else {
      TOvraProgressForm progress(this);
      progress.Start(GetText(txt::RecordingsDeleting), false, true);
      FDownload->DeleteEntries(*FDirectory, entries, [&](int done, int total) {
        // The text counts from 1; answering false once the user aborts stops the deleting.
        progress.SetTotal(done, total, Format(GetText(txt::RecordingsNOfM), {done + 1, total}));
        QApplication::processEvents();
        return !progress.Aborting();
      });
      progress.Finish();
    }
  } catch (const EOvraLinkError&) {
    // A lost link goes to LinkFailed without relisting; any other error is shown, and the lists
    // are still refreshed after the delay.
    linkLost = true;
  } catch (const std::exception&) {
    Show(GetText(txt::FilesNotDeleted), true);
  }
  if (linkLost) {
    LinkFailed();
    return;
  }
  QTimer::singleShot(kRelistDeviceMs, this, [this] { RefreshLists(); });
}

void TOvraRecordFileManagerFrame::DeleteAllRecordings() {
  // Deletes everything in one call, handling lost links and other errors the same way as
  // DeleteSelected.
  if (DownloadRunning() || !Confirm(GetText(txt::RecordingsConfirmDeleteInDevice))) return;
  try {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct TRestore {
      ~TRestore() { QApplication::restoreOverrideCursor(); }
    } restore;
    FDownload->DeleteAll(*FDirectory);
  } catch (const EOvraLinkError&) {
    LinkFailed();
    return;
  } catch (const std::exception&) {
    Show(GetText(txt::FilesNotDeleted), true);
  }
  QTimer::singleShot(kRelistDeviceMs, this, [this] { RefreshLists(); });
}

// ------------------------------------------------------------------ downloads

std::string TOvraRecordFileManagerFrame::TargetName(int index) {
  // The name option picks the name. Option 1 numbers the entry's safe name with the first free
  // number in the folder, and option 2 does the same with the batch name. Option 3 fills the batch
  // pattern with the file value, entry name and date. Any other index numbers the safe name with
  // the file value. The extension is always added.
  const std::string entry = TrimPadding(FDirectory->EntryName(index));
  const int number = static_cast<int>(FDirectory->FileValue(index));
  std::string name;
  switch (NameOptionBox()->currentIndex()) {
    case 1: {
      const std::string base = TFilenameParser::SafeName(entry);
      name = NumberedName(base, FirstFreeNumber(base, kExtension));
      break;
    }
    case 2:
      name = NumberedName(FBatchName, FirstFreeNumber(FBatchName, kExtension));
      break;
    case 3: {
      TFilenameParser parser;
      parser.SetPattern(FBatchPattern);
      parser.SetNumber(number);
      parser.SetName(entry);
      parser.SetDateTime(OvraDateTimeToCalendar(FDirectory->FileDate(index)));
      name = parser.GetResult();
      break;
    }
    default:
      name = NumberedName(TFilenameParser::SafeName(entry), number);
  }
  return name + "." + kExtension;
}

void TOvraRecordFileManagerFrame::StartBatch(const std::vector<int>& entries, bool forOpen) {
  if (entries.empty()) return;
  // Names are asked for only on folder transfers: option 2 asks for a name, option 3 for a pattern
  // (through AskPattern when set). Answer 1 cancels quietly; any other non-zero answer is shown as
  // invalid.
  if (!forOpen) {
    const int option = NameOptionBox()->currentIndex();
    if (option == 2) {
      std::string name;
      const int answer = AskNewFileName(GetText(txt::FilesNewName), name);
      if (answer == 1) return;
      if (answer == 2) {
        Show(GetText(txt::FilesInvalidName), true);
        return;
      }
      FBatchName = name;
    } else if (option == 3) {
      const TFilenamePatternAnswer answer =
          AskPattern ? AskPattern() : FilenamePatternDialog("SomeName", 2, NowLocal(), this);
      if (answer.Code == 1) return;
      if (answer.Code != 0) {
        Show(GetText(txt::FilesInvalidName), true);
        return;
      }
      FBatchPattern = answer.Pattern;
    }
  }
  FJobs.clear();
  // New jobs start at 0 with no target; the target name is chosen only when a job finishes.
  for (int index : entries) FJobs.push_back(TJob{index, forOpen, {}, 0, false});
  FBatchTotal = static_cast<int>(FJobs.size());
  FBatchDone = 0;
  RunJobs();
}

void TOvraRecordFileManagerFrame::RunJobs() {
  // The progress window is made once and reused by every later batch.
  if (!FProgress) {
    FProgress = new TOvraProgressForm(this);
    // The device window waits while it shows: no other page may take the
    // link meanwhile.
    FProgress->setWindowModality(Qt::ApplicationModal);
    // Aborting empties the queue first, so nothing starts after the running transfer stops.
    FProgress->OnAbort = [this] { AbortDownload(); };
  }
  FProgress->Start(GetText(txt::RecordingsTransferring), true, true);
  NextJob();
}

void TOvraRecordFileManagerFrame::AbortDownload() {
  FJobs.clear();
  if (FDownload) FDownload->Abort();
}

void TOvraRecordFileManagerFrame::NextJob() {
  // A batch whose queue runs out ends here, with a folder relist.
  if (FJobs.empty()) {
    EndBatch(true);
    return;
  }
  FCurrent = FJobs.front();
  FJobs.pop_front();
  // The counter shows the job's place counting from 1: with two jobs done out of five it shows 3
  // of 5.
  FProgress->SetTotal(FBatchDone, FBatchTotal, Format(GetText(txt::RecordingsNthOfTotal), {FBatchDone + 1, FBatchTotal}));
  // A resumed job keeps the log and header that ResumeDownload loaded. A new job gets a fresh log
  // and reads its header, and a failure there goes to JobStartFailed under the entry's name.
  if (!FCurrent.Resumed) {
    FLog = FDownload->MakeLog();
    try {
      FDownload->ReadHeader(*FDirectory, *FLog, FCurrent.Index);
    } catch (const std::exception& e) {
      JobStartFailed(e, TrimPadding(FDirectory->EntryName(FCurrent.Index)));
      return;
    }
  }
  const std::string label = TRecordingDownload::RecordingLabel(*FLog);
  // The log reports from inside the link's end of transfer: the page goes
  // on once that call has returned.
  FLog->OnFinished = [this] { QMetaObject::invokeMethod(this, [this] { JobFinished(); }, Qt::QueuedConnection); };
  FLog->OnInterrupted = [this](int, int result) {
    QMetaObject::invokeMethod(this, [this, result] { JobInterrupted(result); }, Qt::QueuedConnection);
  };
  auto progress = [this, label](int permille) {
    // Progress comes in per mille and shows as whole percent: 537 gives "53 %".
    if (FProgress) FProgress->SetCurrent(permille, 1000, label + "  -  " + std::to_string(permille / 10) + " %");
  };
  try {
    // The start is 0 for a new job and the received size for a resumed one.
    FDownload->Start(*FDirectory, *FLog, FCurrent.Index, FCurrent.Start, progress);
  } catch (const std::exception& e) {
    JobStartFailed(e, label);
  }
}

void TOvraRecordFileManagerFrame::JobStartFailed(const std::exception& e, const std::string& name) {
  Show(Format(GetText(txt::RecordingsStartFailed), {name}), true);
  // A failed job counts as done, so the counter moves on.
  ++FBatchDone;
  // A lost link ends the batch; a refused file lets the others go on.
  if (dynamic_cast<const EOvraLinkError*>(&e)) {
    EndBatch(false);
    LinkFailed();
    return;
  }
  NextJob();
}

void TOvraRecordFileManagerFrame::JobFinished() {
  const std::string label = TRecordingDownload::RecordingLabel(*FLog);
  TDeviceLogArrays arrays;
  TRecordingDownload::FillArrays(*FLog, arrays);
  const bool resumed = FCurrent.Resumed;
  bool open = FCurrent.ForOpen;
  fs::path target = FCurrent.Target;
  std::error_code ec;
  // A resumed download whose folder is gone goes into the workstation.
  if (!open && resumed && !fs::is_directory(target.parent_path(), ec)) open = true;
  bool kept = true;
  if (open) {
    // For the workstation the arrays go to OnRecordingReceived with the device name, and no file
    // is written.
    if (OnRecordingReceived) OnRecordingReceived(arrays, FDeviceName);
  } else {
    try {
      // A missing target is named now, in the current folder; resumed jobs keep the path from the
      // recovery file.
      if (target.empty()) target = PathInFolder(Folder(), TargetName(FCurrent.Index));
      TRecording recording;
      recording.FillFromDeviceLog(arrays, FDeviceName, false, fs::path(), target);
      TRecordingFileWriter::Save(recording, target);
    } catch (const std::exception& e) {
      // A failed save keeps the recovery file and shows no done message, but the batch goes on.
      kept = false;
      Show(Format(GetText(txt::RecordingsStartFailed), {label}) + "\n" + e.what(), true);
    }
  }
  // The recovery file goes only once its recording is safe.
  if (kept && resumed) TOvraSensorLog::DeleteRecovery();
  FResume->setVisible(TOvraSensorLog::RecoveryExists());
  if (kept) Show(Format(GetText(txt::RecordingsTransferDone), {label}), false);
  ++FBatchDone;
  // The log is dropped before the next job makes its own.
  FLog.reset();
  NextJob();
}

void TOvraRecordFileManagerFrame::JobInterrupted(int result) {
  const std::string label = TRecordingDownload::RecordingLabel(*FLog);
  if (result == -2) {
    // Stopped by the user: nothing to continue.
    EndBatch(false);
    return;
  }
  std::string text = Format(GetText(txt::RecordingsTransferFailed), {label});
  try {
    fs::path target = FCurrent.Target;
    // The recovery file records the target a folder job would be saved to; a job for the
    // workstation records an empty target.
    if (!FCurrent.ForOpen && target.empty()) target = PathInFolder(Folder(), TargetName(FCurrent.Index));
    FLog->WriteRecovery(FDeviceName, label, FCurrent.ForOpen ? std::string() : target.string(), FCurrent.ForOpen);
    text += "\n\n" + GetText(txt::RecordingsCanResume);
  } catch (const std::exception& e) {
    // Without the file there is nothing to resume: say why instead.
    text += "\n\n";
    text += e.what();
  }
  // The batch ends without relisting once the recovery file has been written.
  EndBatch(false);
  Show(text, true);
  // A cut transfer is a lost link: once the message is answered the window
  // closes it, so nothing goes on showing the device as connected. A modem
  // link is left to the user's next action.
  if (!OnModemLink()) Net().RaiseErrorFlag();
}

void TOvraRecordFileManagerFrame::EndBatch(bool relist) {
  FJobs.clear();
  // The progress window is finished, not deleted, so it stays for the next batch.
  if (FProgress) FProgress->Finish();
  FLog.reset();
  FResume->setVisible(TOvraSensorLog::RecoveryExists());
  if (relist)
    QTimer::singleShot(kRelistFolderMs, this, [this] {
      // The delayed relist is skipped if a new download has started by then.
      if (DownloadRunning()) return;
      FillFolderList(kExtension);
      ReapplySorts();
    });
}

void TOvraRecordFileManagerFrame::ResumeDownload() {
  if (DownloadRunning()) return;
  auto discard = [this](int textId) {
    Show(GetText(textId), true);
    if (Confirm(GetText(txt::RecordingsDiscard))) TOvraSensorLog::DeleteRecovery();
    FResume->setVisible(TOvraSensorLog::RecoveryExists());
  };
  // The log made here is the one a resumable job later continues in NextJob.
  FLog = FDownload->MakeLog();
  TOvraRecoveryInfo info;
  try {
    info = FLog->LoadRecovery();
  } catch (const std::exception& e) {
    FLog.reset();
    Show(e.what(), true);
    FResume->setVisible(TOvraSensorLog::RecoveryExists());
    return;
  }
  TResumeVerdict verdict;
  try {
    // JudgeResume compares the recovery file with the device name and entry count, and may read a
    // header into the log through the callback. A lost link there goes to LinkFailed.
    verdict = JudgeResume(info, FDeviceName, FDirectory->EntryCount(), *FLog,
                          [this](int index) { FDownload->ReadHeader(*FDirectory, *FLog, index); });
  } catch (const EOvraLinkError&) {
    FLog.reset();
    LinkFailed();
    return;
  }
  if (verdict != TResumeVerdict::Resumable) {
    FLog.reset();
    // The message says why the transfer cannot resume; the user then decides whether the recovery
    // file is deleted.
    discard(verdict == TResumeVerdict::OtherDevice     ? txt::RecordingsOtherDevice
            : verdict == TResumeVerdict::NoLongerThere ? txt::RecordingsNoLongerThere
                                                       : txt::RecordingsDiffers);
    return;
  }
  TJob job{info.Index, info.ReceiveForOpen, fs::path(info.FileName), info.ReceivedRecordingSize, true};
  // A recovery file without a target file name resumes into the workstation.
  if (!job.ForOpen && job.Target.empty()) job.ForOpen = true;
  FJobs.clear();
  FJobs.push_back(job);
  FBatchTotal = 1;
  FBatchDone = 0;
  RunJobs();
}

} // namespace plova
