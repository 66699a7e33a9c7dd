/*
 * Edits the reference-recording settings: which recording is the reference, which of its option
 * rows are taken over, and whether the reference is applied on every download and on every open.
 * The dialog reads its state from the ReferenceSettings section of the settings store when it is
 * built and writes it back, together with the manager's two flags, in StoreSettings. Each link
 * acts through the manager at once and stores the settings first, so the manager works with the
 * choices on screen. OK only stores and closes. UpdateLinks recomputes after each link action
 * which links can run.
 */
#include "ui/recording/ReferenzForm.h"

#include "base/IniList.h"
#include "base/Texts.h"
#include "recording/RecordingManager.h"
#include "ui/common/ApplyTexts.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/DialogStyle.h"
#include "ui/recording/RecordingDialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <utility>

namespace plova {

namespace {

constexpr char kSection[] = "ReferenceSettings";
// Marks "no reference" both in the stored file name and on screen; an empty name is turned into it
// too.
constexpr char kNoReference[] = "---";

// The option rows; rows without a key are headings.
constexpr const char* kRowKeys[] = {nullptr,        "TimeSettings", "AxisSettings",    nullptr,         "CustomName",
                                    "FullRange",    "CurrentRange", "ShowMeasurement", "ColorAndLines", "Comment"};
// The number of option rows the code knows; list rows beyond it are left as the texts made them.
constexpr int kRowCount = static_cast<int>(sizeof(kRowKeys) / sizeof(kRowKeys[0]));

// Builds a clickable label owned by parent that runs handler only while the label is enabled.
QLabel* Link(QWidget* parent, const char* name, std::function<void()> handler) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  // A link that cannot run ignores clicks: a disabled label may still see
  // the mouse through its event filter.
  OnLabelClick(l, [l, handler = std::move(handler)] {
    if (l->isEnabled()) handler();
  });
  return l;
}

} // namespace

TReferenzForm::TReferenzForm(TRecordingManager& manager, TIniList& settings, QWidget* parent)
    : QDialog(parent), FManager(manager), FSettings(settings) {
  setObjectName("ReferenzForm");

  auto* top = new QWidget(this);
  top->setObjectName("TopPanel");
  auto* topLayout = new QHBoxLayout(top);
  topLayout->setContentsMargins(kStandardMargin, kStandardMargin, kStandardMargin, kStandardMargin);
  auto* title = new QLabel(top);
  title->setObjectName("TitleLabel");
  title->setText(QString::fromLatin1(GetText(txt::ReferenceFirst)));
  topLayout->addWidget(title);

  auto* main = new QWidget(this);
  main->setObjectName("MainPanel");
  auto* layout = new QVBoxLayout(main);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(MakeHeadingLabel(main, "x1xReferenzrecordLabel"));
  FFileLabel = new QLabel(main);
  FFileLabel->setObjectName("ReferenceFileLabel");
  // Plain text so a file name containing markup characters shows as written.
  FFileLabel->setTextFormat(Qt::PlainText);
  FFileLabel->setIndent(kStandardMargin);
  layout->addWidget(FFileLabel);
  FMakeReferenceLink = Link(main, "x2xCurrentRecordLinkLabel", [this] { MakeCurrentReferenceClick(); });
  layout->addWidget(FMakeReferenceLink, 0, Qt::AlignLeft);
  layout->addSpacing(kStandardMargin);

  layout->addWidget(MakeHeadingLabel(main, "x3xReferenzoptionsLabel"));
  FOptions = new QListWidget(main);
  FOptions->setObjectName("x4x13xCheckListBox");
  // Stretch 1 lets the option list take the dialog's spare height.
  layout->addWidget(FOptions, 1);
  layout->addSpacing(kStandardMargin);

  layout->addWidget(MakeHeadingLabel(main, "x14xApplicationLabel"));
  FReceive = new QCheckBox(main);
  FReceive->setObjectName("x15xCheckBox");
  FOpening = new QCheckBox(main);
  FOpening->setObjectName("x16xCheckBox");
  layout->addWidget(FReceive);
  layout->addWidget(FOpening);
  layout->addSpacing(kStandardMargin);
  FApplyCurrentLink = Link(main, "x17xSetCurrentRecordLinkLabel", [this] { ApplyToCurrentClick(); });
  FApplyAllLink = Link(main, "x18xSetAllRecordLinkLabel", [this] { ApplyToAllClick(); });
  layout->addWidget(FApplyCurrentLink, 0, Qt::AlignLeft);
  layout->addWidget(FApplyAllLink, 0, Qt::AlignLeft);

  auto* bottom = new QWidget(this);
  bottom->setObjectName("BottomPanel");
  auto* bottomLayout = new QHBoxLayout(bottom);
  bottomLayout->setContentsMargins(kStandardMargin, kStandardMargin, kStandardMargin, kStandardMargin);
  bottomLayout->addStretch(1);
  auto* ok = new QLabel(bottom);
  ok->setObjectName("OkLabel");
  auto* cancel = new QLabel(bottom);
  cancel->setObjectName("CancelLabel");
  bottomLayout->addWidget(ok);
  bottomLayout->addWidget(cancel);
  OnLabelClick(ok, [this] { OkLabelClick(); });
  // Cancel only closes; anything a link already stored or applied stays.
  OnLabelClick(cancel, [this] { reject(); });

  ApplyTexts(this, txt::ReferenceFirst);
  // The links pad the captions they find, so they are styled after the texts.
  StyleClickableLabels({FMakeReferenceLink, FApplyCurrentLink, FApplyAllLink});
  // The option rows are styled only after ApplyTexts, since the list is created empty above.
  for (int row = 0; row < FOptions->count() && row < kRowCount; ++row) {
    QListWidgetItem* item = FOptions->item(row);
    // Rows with a key become tick boxes; rows without one become bold headings that can be neither
    // ticked nor selected.
    if (kRowKeys[row]) {
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
    } else {
      item->setFlags(Qt::ItemIsEnabled);
      QFont f = item->font();
      f.setBold(true);
      item->setFont(f);
    }
  }

  StyleDialogWindow(this);
  // Settings are loaded before UpdateLinks, which depends on the reference name they set.
  LoadSettings();
  UpdateLinks();
  adjustSize();
}

void TReferenzForm::LoadSettings() {
  // Until the dialog has been confirmed once, nothing is ticked here, while
  // applying a reference uses its own defaults.
  FSettings.SelectSection(kSection);
  // Each keyed row reads the setting of its key; heading rows are skipped.
  for (int row = 0; row < FOptions->count() && row < kRowCount; ++row)
    if (kRowKeys[row])
      FOptions->item(row)->setCheckState(FSettings.GetBool(kRowKeys[row], false) ? Qt::Checked : Qt::Unchecked);
  FReceive->setChecked(FSettings.GetBool("UseReferenceReceive", false));
  FOpening->setChecked(FSettings.GetBool("UseReferenceWhileOpening", false));
  // A missing Filename entry shows as no reference.
  ShowReferenceName(FSettings.GetString("Filename", kNoReference));
}

void TReferenzForm::StoreSettings() {
  FSettings.SelectSection(kSection);
  for (int row = 0; row < FOptions->count() && row < kRowCount; ++row)
    if (kRowKeys[row]) FSettings.SetBool(kRowKeys[row], FOptions->item(row)->checkState() == Qt::Checked);
  // With no reference, the marker itself is what gets stored.
  FSettings.SetString("Filename", FReferenceName);
  FSettings.SetBool("UseReferenceReceive", FReceive->isChecked());
  FSettings.SetBool("UseReferenceWhileOpening", FOpening->isChecked());
  // The manager's flags follow the boxes at once, so AddDeviceRecording and ApplyReferenceIfWanted
  // use the new choice without waiting for the settings to be reloaded.
  FManager.UseReferenceReceive = FReceive->isChecked();
  FManager.UseReferenceWhileOpening = FOpening->isChecked();
}

void TReferenzForm::ShowReferenceName(const std::string& name) {
  // An empty name is turned into the marker so UpdateLinks compares against a single form.
  FReferenceName = name.empty() ? kNoReference : name;
  // The marker is shown as it is; a real path goes through PathText for the file system's
  // encoding.
  FFileLabel->setText(FReferenceName == kNoReference ? QString(kNoReference) : PathText(FReferenceName));
}

void TReferenzForm::UpdateLinks() {
  const TRecording* current = FManager.Current();
  const bool shown = FReferenceName != kNoReference;
  // Making a reference needs a current recording whose file is not already the reference: with the
  // reference current, this link and the apply-to-current link stay off.
  const bool canMake = FManager.Count() > 0 && current && current->FileName.string() != FReferenceName;
  // True when the one open recording is the reference itself, so applying to all would only apply
  // it to itself.
  const bool onlyTheReference = FManager.Count() == 1 && FManager.Get(0) == FManager.Reference();
  const std::pair<QLabel*, bool> states[] = {{FMakeReferenceLink, canMake},
                                             {FApplyCurrentLink, canMake && shown},
                                             {FApplyAllLink, FManager.Count() > 0 && !onlyTheReference && shown}};
  for (const auto& [link, enabled] : states) {
    link->setEnabled(enabled);
    // The link colour is set for every colour group; a link that cannot
    // run must look like one.
    QPalette pal = link->palette();
    // Disabled link text takes the dialog's disabled colour.
    pal.setColor(QPalette::Disabled, QPalette::WindowText, palette().color(QPalette::Disabled, QPalette::WindowText));
    link->setPalette(pal);
  }
}

void TReferenzForm::MakeCurrentReferenceClick() {
  FManager.MakeCurrentReference();
  // Only a reference the manager actually holds is shown; without one the shown name stays and is
  // stored again.
  if (const TRecording* ref = FManager.Reference()) ShowReferenceName(ref->FileName.string());
  StoreSettings();
  UpdateLinks();
}

void TReferenzForm::ApplyToCurrentClick() {
  // Stored first so the manager applies with the ticks and flags shown; the reload then shows the
  // section as it stands after applying.
  StoreSettings();
  FManager.ApplyReference(FManager.CurrentIndex());
  LoadSettings();
  UpdateLinks();
}

void TReferenzForm::ApplyToAllClick() {
  StoreSettings();
  // Same order as applying to the current recording: store, apply, reload, refresh the links.
  FManager.ApplyReferenceToAll();
  LoadSettings();
  UpdateLinks();
}

void TReferenzForm::OkLabelClick() {
  // Stores without applying anything; accept then closes the dialog.
  StoreSettings();
  accept();
}

} // namespace plova
