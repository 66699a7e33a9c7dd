/*
 * Builds the tracker tool window around a TTrackerModel that holds the positions and the step
 * size. The step combo, the edit fields, the "<" and ">" labels with their repeat timer, and the
 * arrow keys all call into the model. The model's OnChange redraws that row and then calls the
 * form's OnChange. OpenTrackerWindow wraps the form in a TTrackerWindowHandle, which takes over
 * the form's callbacks and keeps its own copy of the model, so the tool can still read positions
 * once the window is gone.
 */
#include "ui/graph/TrackerForm.h"

#include "base/Texts.h"
#include "ui/common/Latin1.h"
#include "ui/graph/ToolKeys.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace plova {

namespace {

// The window's size limits; the one-row form is as low as allowed.
constexpr int kMinWidth = 240, kMaxWidth = 420;
constexpr int kMinHeight = 88, kMaxHeight = 280;
// Wide enough for a date, a time and a unit beside the row controls.
constexpr int kDesignedWidth = 400, kTwoRowHeight = 160;
constexpr int kFirstRepeatMs = 1000, kRepeatMs = 50;

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}

} // namespace

TTrackerForm::TTrackerForm(bool twoRows, int first, int last, int start, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), FModel(twoRows, first, last, start) {
  setObjectName("TrackerForm");
  setWindowTitle(L1(GetText(twoRows ? txt::TrackDifferenceCaption : txt::TrackCaption)));
  // StrongFocus lets the window itself take key presses, so keyPressEvent sees the arrow keys.
  setFocusPolicy(Qt::StrongFocus);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(8, 6, 8, 6);
  grid->setVerticalSpacing(4);

  FStepCombo = new QComboBox(this);
  FStepCombo->setObjectName("StepSizeCombo");
  // Combo index i stands for kSteps[i]; ChooseStep receives that index.
  for (int step : TTrackerModel::kSteps) FStepCombo->addItem(QString::number(step));
  grid->addWidget(MakeLabel(this, "StepLabel", L1(GetText(txt::TrackStep))), 0, 0);
  grid->addWidget(FStepCombo, 0, 1, 1, 3);
  connect(FStepCombo, &QComboBox::currentIndexChanged, this, [this](int index) { FModel.ChooseStep(index); });

  FRows[0] = MakeRow(0, "Edit", "MinusLabel", "PlusLabel", "TimeLabel");
  FRows[0].Caption->setText(L1(GetText(twoRows ? txt::TrackIndexA : txt::TrackIndex)));
  if (twoRows) {
    FRows[1] = MakeRow(1, "Edit1", "MinusLabel2", "PlusLabel2", "TimeLabel2");
    FRows[1].Caption->setText(L1(GetText(txt::TrackIndexB)));
    FDiffCaption = MakeLabel(this, "DiffLabel", L1(GetText(txt::TrackDifference)));
    FDiffLabel = MakeLabel(this, "DiffTimeLabel", QString());
    grid->addWidget(FDiffCaption, 3, 0);
    grid->addWidget(FDiffLabel, 3, 1, 1, 4);
  }
  // Position rows go into grid rows 1 and 2, below the step row 0; the difference uses grid row 3.
  for (int row = 0; row < (twoRows ? 2 : 1); ++row) {
    const TRow& r = FRows[row];
    grid->addWidget(r.Caption, row + 1, 0);
    grid->addWidget(r.Edit, row + 1, 1);
    grid->addWidget(r.Minus, row + 1, 2);
    grid->addWidget(r.Plus, row + 1, 3);
    grid->addWidget(r.Time, row + 1, 4);
    // Shows the starting positions before the model's OnChange is hooked up, so nothing is
    // reported to the tool yet.
    ShowPosition(row);
  }
  // The value column takes all the spare width.
  grid->setColumnStretch(4, 1);

  FModel.OnChange = [this](int row) {
    ShowPosition(row);
    // Calls a copy of OnChange, so a handler that clears or replaces OnChange does not destroy the
    // function while it runs.
    if (auto handler = OnChange) handler(row);
  };
  connect(&FRepeat, &QTimer::timeout, this, [this] {
    // After the first timeout the interval drops to the fast repeat; each new press in
    // HandleStepLabel restarts the timer at the first delay.
    FRepeat.setInterval(kRepeatMs);
    FModel.Repeat();
  });
  setMinimumSize(kMinWidth, kMinHeight);
  setMaximumSize(kMaxWidth, kMaxHeight);
  // The one-row form starts at the minimum height, and the two-row form at kTwoRowHeight.
  resize(kDesignedWidth, twoRows ? kTwoRowHeight : kMinHeight);
}

TTrackerForm::TRow TTrackerForm::MakeRow(int row, const char* edit, const char* minus, const char* plus,
                                         const char* time) {
  TRow r;
  r.Caption = MakeLabel(this, row == 0 ? "IndexLabel" : "IndexLabel2", QString());
  r.Edit = new QLineEdit(this);
  r.Edit->setObjectName(edit);
  r.Edit->setMaximumWidth(90);
  r.Minus = MakeLabel(this, minus, "<");
  r.Plus = MakeLabel(this, plus, ">");
  r.Time = MakeLabel(this, time, QString());
  for (QLabel* l : {r.Minus, r.Plus}) {
    l->setCursor(Qt::PointingHandCursor);
    l->setContentsMargins(4, 0, 4, 0);
    // The filter sends presses and releases on "<" and ">" to HandleStepLabel.
    l->installEventFilter(this);
  }
  // The filter on the edit field catches the arrow keys before QLineEdit uses them to move its
  // text cursor.
  r.Edit->installEventFilter(this);
  connect(r.Edit, &QLineEdit::textEdited, this, [this, row](const QString& text) {
    // What the user types stays as typed, even where it is clamped.
    FTyping = true;
    FModel.TypePosition(row, ToL1(text));
    FTyping = false;
  });
  return r;
}

void TTrackerForm::ShowPosition(int row) {
  if (QLineEdit* edit = FRows[row].Edit; edit && !FTyping) edit->setText(QString::number(FModel.Position(row)));
}

void TTrackerForm::ShowValue(int row, const QString& text) {
  // Any row other than 1 writes to row 0's value label.
  if (QLabel* label = FRows[row == 1 ? 1 : 0].Time) label->setText(text);
}

void TTrackerForm::ShowDifference(const QString& text) {
  // FDiffLabel exists only in the two-row form.
  if (FDiffLabel) FDiffLabel->setText(text);
}

void TTrackerForm::FocusEdit() {
  activateWindow();
  FRows[0].Edit->setFocus();
  FRows[0].Edit->selectAll();
}

// Subtracting the width puts the window's right edge at corner.x().
void TTrackerForm::PlaceTopRight(const QPoint& corner) { move(corner.x() - width(), corner.y()); }

bool TTrackerForm::HandleArrow(int qtKey) {
  if (!FModel.HandleKey(ToolKeyOf(qtKey))) return false;
  FRows[0].Edit->selectAll();
  return true;
}

bool TTrackerForm::HandleStepLabel(QObject* watched, QEvent* event) {
  // In the one-row form row 1's labels are null, so that row is skipped.
  for (int row = 0; row < 2; ++row) {
    const TRow& r = FRows[row];
    if (!r.Minus || (watched != r.Minus && watched != r.Plus)) continue;
    if (event->type() == QEvent::MouseButtonPress) {
      FRepeat.start(kFirstRepeatMs);
      // One step happens at once on the press; the timer adds the repeats while the button stays
      // down.
      FModel.StepRow(row, watched == r.Minus ? -1 : +1);
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
      FRepeat.stop();
      return true;
    }
  }
  return false;
}

bool TTrackerForm::eventFilter(QObject* watched, QEvent* event) {
  // Arrow keys that the model takes are consumed in either edit field; all other keys reach the
  // line edit.
  if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched) &&
      HandleArrow(static_cast<QKeyEvent*>(event)->key()))
    return true;
  if (HandleStepLabel(watched, event)) return true;
  return QWidget::eventFilter(watched, event);
}

void TTrackerForm::keyPressEvent(QKeyEvent* event) {
  if (HandleArrow(event->key())) return;
  QWidget::keyPressEvent(event);
}

void TTrackerForm::closeEvent(QCloseEvent* event) {
  // Stops the repeat so a button held while closing makes no more steps.
  FRepeat.stop();
  QWidget::closeEvent(event);
  // OnClose runs after the base close handling, and only if a handler is set.
  if (auto handler = OnClose) handler();
}

namespace {

// The tool's handle on the window. The window may go away first (its parent
// closes); the handle then does nothing.
class TTrackerWindowHandle : public ITrackerWindow {
public:
  explicit TTrackerWindowHandle(TTrackerForm* form) : FForm(form), FModel(form->Model()) {
    // The copied model must not call into the form through the form's OnChange, because it is used
    // after the form has been deleted.
    FModel.OnChange = nullptr;
    // The form's callbacks now forward to the handle's own OnChange and OnClose.
    form->OnChange = [this](int row) {
      if (auto handler = OnChange) handler(row);
    };
    form->OnClose = [this] {
      if (auto handler = OnClose) handler();
    };
  }
  ~TTrackerWindowHandle() override {
    // QPointer becomes null once the form is deleted, for instance together with its parent.
    if (!FForm) return;
    // The callbacks are cleared first, so nothing reaches the handle while it is being destroyed.
    FForm->OnChange = nullptr;
    FForm->OnClose = nullptr;
    FForm->hide();
    FForm->deleteLater();
  }
  // Without the window the tool reads the positions it had at the start.
  TTrackerModel& Model() override { return FForm ? FForm->Model() : FModel; }
  void ShowValue(int row, const std::string& text) override {
    if (FForm) FForm->ShowValue(row, L1(text));
  }
  void ShowDifference(const std::string& text) override {
    if (FForm) FForm->ShowDifference(L1(text));
  }
  void FocusEdit() override {
    if (FForm) FForm->FocusEdit();
  }

private:
  QPointer<TTrackerForm> FForm;
  TTrackerModel FModel;
};

} // namespace

std::unique_ptr<ITrackerWindow> OpenTrackerWindow(QWidget* parent, bool twoRows, int first, int last, int start,
                                                  const QPoint& corner) {
  // The parent owns the form; the handle only watches it through a QPointer.
  auto* form = new TTrackerForm(twoRows, first, last, start, parent);
  form->PlaceTopRight(corner);
  form->show();
  return std::make_unique<TTrackerWindowHandle>(form);
}

} // namespace plova
