#include "ui/recording/QtRecordingManager.h"

#include "base/Texts.h"
#include "recording/Recording.h"
#include "recording/RecordingManager.h"
#include "ui/common/MessageDialog.h"
#include "ui/recording/RecordingDialogs.h"
#include "ui/recording/ReferenzForm.h"

namespace plova {

TQtRecordingManager::TQtRecordingManager(TIniList& settings, QWidget* parent)
    : FSettings(settings), FParent(parent), FDialogs(std::make_unique<TRecordingDialogs>(parent)),
      FManager(std::make_unique<TRecordingManager>(settings, *FDialogs)) {
  FManager->OnRecordingsChanged = [this] {
    if (OnRecordingsChanged) OnRecordingsChanged();
  };
  FManager->OnBeforeRecordingChange = [this](TRecording* r) {
    if (OnBeforeRecordingChange && r) OnBeforeRecordingChange(FManager->IndexOf(r));
  };
}

// The manager goes first: closing recordings may still ask through the
// dialogs object.
TQtRecordingManager::~TQtRecordingManager() { FManager.reset(); }

int TQtRecordingManager::Count() const { return FManager->Count(); }

int TQtRecordingManager::CurrentIndex() const { return FManager->CurrentIndex(); }

TRecording* TQtRecordingManager::CurrentRecording() const { return FManager->Current(); }

bool TQtRecordingManager::CurrentModified() const {
  const TRecording* r = FManager->Current();
  return r && !r->IsSaved;
}

std::string TQtRecordingManager::DisplayName(int index) const {
  const TRecording* r = FManager->Get(index);
  return r ? r->DisplayName() : std::string();
}

void TQtRecordingManager::SelectRecording(int index) { FManager->Select(index); }

void TQtRecordingManager::OpenFile(const std::string& path) { FManager->Open(path); }

void TQtRecordingManager::ApplyReferenceIfWanted() {
  if (FManager->UseReferenceWhileOpening && FManager->Current()) FManager->ApplyReference(FManager->CurrentIndex());
}

void TQtRecordingManager::AddDeviceRecording(const TDeviceLogSource& log, const std::string& sensorId,
                                             QWidget* parent) {
  try {
    auto recording = std::make_unique<TRecording>();
    // Named after its entry and number ("Recording 3-00003.cvrf", with "-1",
    // "-2", … while such a file exists here), yet without a file: Save asks
    // where it goes, proposing that name.
    std::error_code ec;
    recording->FillFromDeviceLog(log, sensorId, true, std::filesystem::current_path(ec), std::filesystem::path());
    recording->HasFileName = false;
    FManager->Add(std::move(recording));
    if (FManager->UseReferenceReceive) FManager->ApplyReference(FManager->CurrentIndex());
    FManager->Refresh();
  } catch (const std::exception&) {
    ShowMessageDialog(GetText(txt::ReadingRecordingsFailed), "", TMsgIcon::Error, mb::Ok, {}, parent);
  }
}

const TRecentFiles& TQtRecordingManager::RecentFiles() const { return FManager->RecentFiles(); }

bool TQtRecordingManager::ConfirmUnsaved(QWidget*) { return FManager->ConfirmSave(); }

void TQtRecordingManager::OpenDialog(QWidget*) {
  // Each file opens on its own: one that cannot be read is reported and the
  // others still open.
  for (const auto& file : FDialogs->AskOpenNames())
    if (FManager->Open(file)) ApplyReferenceIfWanted();
  FManager->Refresh();
}

void TQtRecordingManager::SaveCurrent() { FManager->Save(); }

void TQtRecordingManager::SaveCurrentAs() { FManager->SaveAs(); }

void TQtRecordingManager::SaveAll() { FManager->SaveAll(); }

void TQtRecordingManager::CloseCurrent() { FManager->Close(); }

void TQtRecordingManager::CloseAll() { FManager->CloseAll(); }

void TQtRecordingManager::ReferenceDialog(QWidget* parent) {
  TReferenzForm form(*FManager, FSettings, parent ? parent : FParent);
  form.exec();
}

// The manager reads and writes the store it was made with.
void TQtRecordingManager::LoadSettings(TIniList&) { FManager->LoadSettings(); }

void TQtRecordingManager::SaveSettings(TIniList&) { FManager->SaveSettings(); }

} // namespace plova
