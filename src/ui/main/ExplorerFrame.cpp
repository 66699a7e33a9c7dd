/*
 * Builds the explorer side panel: a numbered list of the open recordings, then a file section and
 * a view section of clickable labels that mirror menu actions. Refresh rereads the list from the
 * recording manager, and a click selects a recording there. AddCommand makes one label per action
 * and keeps it in step with the action's text, check mark, visibility and enabled state through
 * CopyFromItem. ApplyLanguage sets the section headers only after SetSectionMenus has supplied the
 * menus, and SetSectionMenus also ties the view section's visibility to the graphic action.
 */
#include "ui/main/ExplorerFrame.h"

#include "base/Texts.h"
#include "ui/common/ApplyTexts.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/DialogStyle.h"
#include "ui/recording/RecordingManagerApi.h"

#include <QAction>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QVBoxLayout>

namespace plova {

namespace {


QString WithoutHotkey(QString caption) { return caption.remove('&'); }

QString RecordingLine(const QFontMetrics& fm, int number, const std::string& name) {
  // The numbers stand in a column as wide as "XXX" and half of it again,
  // so names line up for up to three-digit numbers.
  const int column = fm.horizontalAdvance("XXX") * 3 / 2;
  QString num = QString::number(number) + '.';
  while (fm.horizontalAdvance(num + ' ') < column) num += ' ';
  // Names are file names: shown as the file system spells them.
  return num + QFile::decodeName(QByteArray::fromStdString(name));
}

} // namespace

TExplorerFrame::TExplorerFrame(TRecordingManagerApi& recordings, QWidget* parent)
    : QWidget(parent), FRecordings(recordings) {
  setObjectName("ExplorerFrame");
  MarkOwnTextBase(this);
  setAutoFillBackground(true);
  QPalette pal = palette();
  // The panel background is a shade darker than the palette's base colour.
  pal.setColor(QPalette::Window, pal.color(QPalette::Base).darker(104));
  setPalette(pal);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  FRecordingsHeader = MakeHeadingLabel(this, "RecordingsHeaderLabel");
  FList = new QListWidget(this);
  FList->setObjectName("RecordingListBox");
  FList->setFrameShape(QFrame::NoFrame);
  connect(FList, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) { RecordingClicked(FList->row(it)); });
  connect(FList, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* it) { RecordingClicked(FList->row(it)); });
  layout->addWidget(FRecordingsHeader);
  layout->addWidget(FList, 1);

  FFileHeader = MakeHeadingLabel(this, "FileHeaderLabel");
  FFileSection = new QWidget(this);
  FFileSection->setObjectName("FileSection");
  auto* fileLayout = new QVBoxLayout(FFileSection);
  fileLayout->setContentsMargins(8, 0, 0, 0);
  fileLayout->setSpacing(1);
  layout->addWidget(FFileHeader);
  layout->addWidget(FFileSection);

  FViewHeader = MakeHeadingLabel(this, "ViewHeaderLabel");
  FViewSection = new QWidget(this);
  FViewSection->setObjectName("ViewSection");
  auto* viewLayout = new QVBoxLayout(FViewSection);
  viewLayout->setContentsMargins(8, 0, 0, 0);
  viewLayout->setSpacing(1);
  layout->addWidget(FViewHeader);
  layout->addWidget(FViewSection);
}

void TExplorerFrame::SetSectionMenus(QMenu* fileMenu, QMenu* viewMenu, QAction* graphicMenu) {
  FFileMenu = fileMenu;
  FViewMenu = viewMenu;
  FGraphicMenu = graphicMenu;
  // The view header and its section follow the graphic action's visibility each time that action
  // changes.
  connect(graphicMenu, &QAction::changed, this, [this] {
    const bool v = FGraphicMenu->isVisible();
    FViewHeader->setVisible(v);
    FViewSection->setVisible(v);
  });
}

void TExplorerFrame::AddCommand(bool file, QAction* item) {
  QWidget* section = file ? FFileSection : FViewSection;
  auto* label = new QLabel(section);
  // The label's name is everything after the second 'x' plus "Label": "x57xKpEditorItem" gives
  // "KpEditorItemLabel".
  label->setObjectName(item->objectName().section('x', 2, -1) + "Label");
  section->layout()->addWidget(label);
  OnLabelClick(label, [item] {
    // A click on the label of a disabled action does nothing.
    if (item->isEnabled()) item->trigger();
  });
  // With the label as context, this connection ends when the label is deleted.
  connect(item, &QAction::changed, label, [this, label, item] { CopyFromItem(label, item); });
  CopyFromItem(label, item);
}

void TExplorerFrame::CopyFromItem(QLabel* label, QAction* item) {
  QString caption = WithoutHotkey(item->text());
  if (item->isCheckable() && item->isChecked()) caption = QString::fromUtf8("\u2713 ") + caption;
  // Each setter runs only when the value differs, so frequent changed signals do not repaint the
  // label needlessly.
  if (label->text() != caption) label->setText(caption);
  // isHidden equal to isVisible means the label and the action disagree, so the label is updated.
  if (label->isHidden() == item->isVisible()) label->setVisible(item->isVisible());
  if (label->isEnabled() != item->isEnabled()) {
    label->setEnabled(item->isEnabled());
    // The link colour is set for every colour group; a command that cannot
    // run must look like one.
    QPalette pal = label->palette();
    // Copies the frame's disabled text colour over the link colour that is set for every colour
    // group.
    pal.setColor(QPalette::Disabled, QPalette::WindowText, palette().color(QPalette::Disabled, QPalette::WindowText));
    label->setPalette(pal);
  }
}

void TExplorerFrame::ApplyLanguage() {
  // The recordings heading comes from the program texts; the two section headings come from the
  // menu titles.
  FRecordingsHeader->setText(QString::fromLatin1(GetText(txt::ExplorerRecordings)));
  if (FFileMenu) FFileHeader->setText(WithoutHotkey(FFileMenu->title()));
  if (FViewMenu) FViewHeader->setText(WithoutHotkey(FViewMenu->title()));
}

void TExplorerFrame::Refresh() {
  const int n = FRecordings.Count();
  const QFontMetrics fm(FList->font());
  // With the same count, the texts are rewritten in place; a different count rebuilds the list.
  if (FList->count() == n) {
    for (int i = 0; i < n; ++i) FList->item(i)->setText(RecordingLine(fm, i + 1, FRecordings.DisplayName(i)));
  } else {
    FList->clear();
    for (int i = 0; i < n; ++i) FList->addItem(RecordingLine(fm, i + 1, FRecordings.DisplayName(i)));
  }
  const int current = FRecordings.CurrentIndex();
  // A current index outside the list, such as -1, clears the selection instead.
  if (current >= 0 && current < n)
    FList->setCurrentRow(current);
  else
    FList->clearSelection();
}

void TExplorerFrame::RecordingClicked(int row) {
  // Rows outside the manager's count are ignored.
  if (row >= 0 && row < FRecordings.Count()) FRecordings.SelectRecording(row);
}

} // namespace plova
