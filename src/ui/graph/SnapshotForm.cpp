/*
 * Builds the save-view dialog with a one-line name field and a description memo; the constructor
 * only lays out and wires the widgets. OkLabelClick does the saving: it adds a snapshot of the
 * recording's current view settings text to the recording's snapshot camera, marks the recording
 * unsaved and accepts the dialog.
 */
#include "ui/graph/SnapshotForm.h"

#include "base/Texts.h"
#include "recording/Recording.h"
#include "ui/common/ApplyTexts.h"
#include "ui/common/DialogStyle.h"
#include "ui/common/Latin1.h"
#include "ui/graph/GraphDialogParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace plova {

TSnapshotForm::TSnapshotForm(TRecording& recording, QWidget* parent) : QDialog(parent), FRecording(recording) {
  setObjectName("SnapshotForm");
  QWidget* main = AddTitleAndMainPanel(this);
  auto* layout = new QVBoxLayout(main);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* nameLabel = new QLabel(main);
  nameLabel->setObjectName("x1xNameLabel");
  FName = new QLineEdit(main);
  FName->setObjectName("NameEdit");
  auto* descriptionLabel = new QLabel(main);
  descriptionLabel->setObjectName("x2xDescriptionLabel");
  FDescription = new QPlainTextEdit(main);
  FDescription->setObjectName("DescriptionMemo");
  // Tab moves the focus out of the memo instead of typing a tab character.
  FDescription->setTabChangesFocus(true);
  layout->addWidget(nameLabel);
  layout->addWidget(FName);
  layout->addWidget(descriptionLabel);
  // Stretch factor 1 gives the memo all the spare height when the dialog grows.
  layout->addWidget(FDescription, 1);
  AddOkCancelPanel(this, [this] { OkLabelClick(); });

  ApplyTexts(this, txt::SaveViewFirst);
  StyleDialogWindow(this);
  FName->setFocus();
  resize(360, 260);
}

void TSnapshotForm::OkLabelClick() {
  std::string name = ToL1(FName->text().trimmed());
  // A name that is empty after trimming, such as three spaces, takes the text for unnamed views
  // instead.
  if (name.empty()) name = GetText(txt::ViewUnnamed);
  TSnapshot& view = FRecording.SnapshotCamera().AddSnapshot(FRecording.ViewSettingsText(), name);
  view.Description = TextFromMemo(FDescription);
  FRecording.IsSaved = false;
  accept();
}

} // namespace plova
