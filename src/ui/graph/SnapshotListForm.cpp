/*
 * Lists the recording's saved views in a list that can be reordered by dragging. A click applies
 * the view through the callback given to the constructor, and one shared memo edits the
 * description of that view. FShown names the view whose text the memo holds, and each action that
 * changes the list first calls StoreDescription so that text is written back before Fill rebuilds
 * the list. Fill sets FFilling while it repopulates, so the row changes it causes do not apply
 * views; it then calls ListClick itself for the row it picks.
 */
#include "ui/graph/SnapshotListForm.h"

#include "base/DateTimeFormat.h"
#include "base/Texts.h"
#include "recording/Recording.h"
#include "ui/common/ApplyTexts.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/DialogStyle.h"
#include "ui/common/Latin1.h"
#include "ui/common/PromptBox.h"
#include "ui/common/SystemFormat.h"
#include "ui/graph/GraphDialogParts.h"

#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace plova {

namespace {

constexpr int kDateGap = 5;  // between the created label and the date

// The list of views: dragging an entry onto another one asks to move it;
// the list itself moves nothing.
class TViewListBox : public QListWidget {
public:
  explicit TViewListBox(QWidget* parent) : QListWidget(parent) {
    // Extended selection lets the Delete command remove several views at once.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    // InternalMove makes Qt offer move drops inside the list; dropEvent below keeps Qt from moving
    // the item itself.
    setDragDropMode(QAbstractItemView::InternalMove);
  }

  std::function<void(int from, int to)> OnMove;
  std::function<void()> OnDeleteKey;

protected:
  void mousePressEvent(QMouseEvent* event) override {
    // The entry under the mouse when the button went down is the dragged one.
    FDragged = indexAt(event->position().toPoint()).row();
    QListWidget::mousePressEvent(event);
  }
  void dropEvent(QDropEvent* event) override {
    const int to = indexAt(event->position().toPoint()).row();
    // Ignoring the action while accepting the event stops Qt from reordering the items; the
    // reorder is left to OnMove, which rebuilds the list from the recording.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    // A drop onto empty space (row -1), a drag that began on empty space, or a drop onto the
    // dragged entry itself calls nothing.
    if (OnMove && FDragged >= 0 && to >= 0 && to != FDragged) OnMove(FDragged, to);
  }
  void keyPressEvent(QKeyEvent* event) override {
    // The Delete key goes to OnDeleteKey and is not passed on; every other key reaches
    // QListWidget.
    if (event->key() == Qt::Key_Delete && OnDeleteKey) {
      OnDeleteKey();
      return;
    }
    QListWidget::keyPressEvent(event);
  }

private:
  // The row pressed last; -1 when the press hit empty space.
  int FDragged = -1;
};

// "ddddd t": the short date and the time without seconds.
std::string ShortDateTime(TDateTime t) {
  const TFormatSettings fs = SystemFormatSettings();
  const std::string time = TimeToStr(t, fs);
  // Drops the last three characters of the time, so "14:05:09" becomes "14:05"; a time shorter
  // than three characters becomes empty.
  return DateToStr(t, fs) + " " + time.substr(0, time.size() >= 3 ? time.size() - 3 : 0);
}

} // namespace

TSnapshotListForm::TSnapshotListForm(TRecording& recording, TApplyView applyView, QWidget* parent)
    : QDialog(parent), FRecording(recording), FApplyView(std::move(applyView)) {
  setObjectName("SnapshotListForm");
  QWidget* main = AddTitleAndMainPanel(this);
  auto* layout = new QVBoxLayout(main);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* list = new TViewListBox(main);
  list->setObjectName("ListBox");
  // Moving and deleting go through the form so that the memo's text is stored before the list is
  // rebuilt.
  list->OnMove = [this](int from, int to) { MoveView(from, to); };
  list->OnDeleteKey = [this] { DeleteLabelClick(); };
  FList = list;
  layout->addWidget(FList, 1);
  auto* descriptionLabel = new QLabel(main);
  descriptionLabel->setObjectName("x2xDescriptionLabel");
  layout->addWidget(descriptionLabel);
  FDescription = new QPlainTextEdit(main);
  FDescription->setObjectName("DescriptionMemo");
  FDescription->setTabChangesFocus(true);
  // Caps the memo at five lines of the memo font's height.
  FDescription->setMaximumHeight(5 * FDescription->fontMetrics().height());
  layout->addWidget(FDescription);
  auto* dateRow = new QHBoxLayout;
  dateRow->setSpacing(kDateGap);
  dateRow->addStretch(1);
  FCreated = new QLabel(main);
  FCreated->setObjectName("x3xCreatedLabel");
  FDate = new QLabel(main);
  FDate->setObjectName("DateLabel");
  dateRow->addWidget(FCreated);
  dateRow->addWidget(FDate);
  layout->addLayout(dateRow);

  QHBoxLayout* bottomLayout = AddCommandBand(this);
  QWidget* bottom = bottomLayout->parentWidget();
  FDelete = MakeTextCommandLabel(bottom, "x1xDeleteLabel", [this] { DeleteLabelClick(); });
  FRename = MakeTextCommandLabel(bottom, "x5xRenameLabel", [this] { RenameLabelClick(); });
  bottomLayout->addWidget(FDelete);
  bottomLayout->addWidget(FRename);
  bottomLayout->addStretch(1);
  QLabel* ok = MakeCommandLabel(bottom, "OkLabel");
  OnLabelClick(ok, [this] { OkLabelClick(); });
  bottomLayout->addWidget(ok);

  ApplyTexts(this, txt::ViewListFirst);
  StyleClickableLabels({FDelete, FRename});
  StyleDialogWindow(this);
  // The FFilling test skips the row changes Fill causes while it clears and adds items; row -1
  // comes when the list is emptied.
  connect(FList, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!FFilling && row >= 0) ListClick(row);
  });
  // A double click renames the current row through the prompt.
  connect(FList, &QListWidget::itemDoubleClicked, this, [this] { RenameLabelClick(); });
  // Fill(-1) lists the views without selecting one, so opening the dialog applies no view.
  Fill(-1);
  resize(360, 380);
}

void TSnapshotListForm::Fill(int index) {
  FFilling = true;
  FList->clear();
  FDescription->clear();
  // Reset before the memo is reused, so StoreDescription cannot write the cleared memo into a
  // view.
  FShown = -1;
  const TSnapshotCam& views = FRecording.SnapshotCamera();
  const bool any = views.Count() > 0;
  // The Delete and Rename commands and the date line show only while at least one view exists.
  for (QWidget* w : {static_cast<QWidget*>(FDelete), static_cast<QWidget*>(FRename), static_cast<QWidget*>(FCreated),
                     static_cast<QWidget*>(FDate)})
    w->setVisible(any);
  if (!any) {
    // The placeholder entry is enabled but not selectable; ListClick would refuse it anyway
    // because the view count is 0.
    auto* none = new QListWidgetItem(L1(GetText(txt::NoSavedViews)), FList);
    none->setFlags(Qt::ItemIsEnabled);
    FFilling = false;
    return;
  }
  for (int i = 0; i < views.Count(); ++i) FList->addItem(L1(views.Item(i).Name));
  // Clamps to the last view: with six views, deleting rows 4 and 5 calls Fill(4), which selects
  // row 3.
  index = std::min(index, views.Count() - 1);
  if (index >= 0) FList->setCurrentRow(index);
  FFilling = false;
  // Runs after FFilling is cleared, because the currentRowChanged signal from setCurrentRow was
  // suppressed; this applies the chosen view and loads its description.
  if (index >= 0) ListClick(index);
}

void TSnapshotListForm::StoreDescription() {
  // Guards against FShown being -1 or pointing past the end of the list.
  if (FShown >= 0 && FShown < FRecording.SnapshotCamera().Count())
    FRecording.SnapshotCamera().Item(FShown).Description = TextFromMemo(FDescription);
}

void TSnapshotListForm::ShowDate(int index) {
  FDate->setText(L1(ShortDateTime(FRecording.SnapshotCamera().Item(index).DateTime)));
  FDate->setAlignment(Qt::AlignRight);
}

void TSnapshotListForm::ListClick(int index) {
  if (index < 0 || index >= FRecording.SnapshotCamera().Count()) return;
  // Saves the memo into the previously shown view before the memo is loaded with this one.
  StoreDescription();
  const TSnapshot& view = FRecording.SnapshotCamera().Item(index);
  FShown = index;
  FDescription->setPlainText(MemoText(view.Description));
  if (FApplyView) FApplyView(view.Data);
  // Applying a view counts as a change to the recording.
  FRecording.IsSaved = false;
  ShowDate(index);
}

void TSnapshotListForm::DeleteLabelClick() {
  std::vector<int> rows;
  // selectedItems does not come in row order, so the rows are collected and sorted below.
  for (const QListWidgetItem* item : FList->selectedItems()) rows.push_back(FList->row(item));
  if (rows.empty() || FRecording.SnapshotCamera().Count() == 0) return;
  StoreDescription();
  // Deleting from the highest row down keeps the lower indices valid: with rows 1 and 3 selected,
  // row 3 goes first, then row 1.
  std::sort(rows.rbegin(), rows.rend());
  for (int row : rows) FRecording.SnapshotCamera().Delete(row);
  FRecording.IsSaved = false;
  FShown = -1;
  // rows.back() is the lowest deleted row, so the view that moved into that position gets
  // selected, clamped by Fill.
  Fill(rows.back());
}

void TSnapshotListForm::RenameLabelClick() {
  const int row = FList->currentRow();
  if (row < 0 || row >= FRecording.SnapshotCamera().Count()) return;
  TSnapshot& view = FRecording.SnapshotCamera().Item(row);
  std::string name = view.Name;
  // A false answer from the prompt returns here and keeps the old name.
  if (!ShowPromptBox("", "", GetText(txt::ViewRenamePrompt), false, name, this)) return;
  const QString trimmed = L1(name).trimmed();
  // A name that trims to nothing is refused and the view keeps its old name.
  if (trimmed.isEmpty()) return;
  StoreDescription();
  view.Name = ToL1(trimmed);
  FRecording.IsSaved = false;
  // Fill(row) selects the renamed view again, and its ListClick applies that view again.
  Fill(row);
}

void TSnapshotListForm::MoveView(int from, int to) {
  TSnapshotCam& views = FRecording.SnapshotCamera();
  if (from == to || from < 0 || to < 0 || from >= views.Count() || to >= views.Count()) return;
  StoreDescription();
  views.Move(from, to);
  FRecording.IsSaved = false;
  // Selects the moved view at its new position.
  Fill(to);
}

void TSnapshotListForm::OkLabelClick() {
  StoreDescription();
  accept();
}

// Closing the dialog without OK still ends in accept, so a caller sees an accepted result either
// way.
void TSnapshotListForm::reject() { OkLabelClick(); }

} // namespace plova
