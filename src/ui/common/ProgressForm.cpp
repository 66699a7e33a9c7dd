/*
 * Builds and drives a separate progress window: a bold title, a total bar with its label, an
 * optional current bar with its label and a state line, and a bottom band with an Escape hint and
 * a clickable abort label. Start resets the bars and texts and shows the window. SetTotal,
 * SetCurrent and SetCurrentState update it while the work runs, and Finish hides it. The abort
 * label, Escape and a close all go through Abort, which sets the flag the work reads through
 * Aborting() and calls OnAbort. FRunning decides whether a close is refused, and FAborting keeps
 * Abort from acting twice.
 */
#include "ui/common/ProgressForm.h"

#include "base/Texts.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/DialogStyle.h"
#include "ui/common/WindowPlacement.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

namespace plova {

namespace {

constexpr int kBarRange = 1000;
constexpr int kMinWidth = 400;

QLabel* PlainLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  // Progress texts name devices and files: never interpret them as markup.
  label->setTextFormat(Qt::PlainText);
  return label;
}

QProgressBar* Bar(QWidget* parent, const char* name) {
  auto* bar = new QProgressBar(parent);
  bar->setObjectName(name);
  bar->setRange(0, kBarRange);
  bar->setTextVisible(false);
  return bar;
}

void SetBar(QProgressBar* bar, QLabel* label, int i, int n, const std::string& text) {
  // Example with n = 3: i = 0 gives lround(333.3) = 333, and i = 2 gives 1000, so the last step
  // fills the bar.
  if (n != 0) bar->setValue(static_cast<int>(std::lround((i + 1) * static_cast<double>(kBarRange) / n)));
  label->setText(QString::fromLatin1(text));
}

} // namespace

// Qt::Window makes the form a window of its own even when it has a parent.
TOvraProgressForm::TOvraProgressForm(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("OvraProgressForm");
  auto* main = new QWidget(this);
  main->setObjectName("MainPanel");
  auto* layout = new QVBoxLayout(main);
  layout->setContentsMargins(0, 0, 0, 0);
  FTitleLabel = PlainLabel(main, "TitleLabel");
  QFont bold = FTitleLabel->font();
  bold.setBold(true);
  FTitleLabel->setFont(bold);
  layout->addWidget(FTitleLabel);
  FTotalBar = Bar(main, "TotalBar");
  layout->addWidget(FTotalBar);
  FTotalLabel = PlainLabel(main, "TotalLabel");
  layout->addWidget(FTotalLabel);
  FCurrentBar = Bar(main, "CurrentBar");
  layout->addWidget(FCurrentBar);
  FCurrentLabel = PlainLabel(main, "CurrentLabel");
  layout->addWidget(FCurrentLabel);
  FCurrentStateLabel = PlainLabel(main, "CurrentStateLabel");
  layout->addWidget(FCurrentStateLabel);
  layout->addStretch(1);

  auto* bottom = new QWidget(this);
  bottom->setObjectName("BottomPanel");
  auto* bottomLayout = new QHBoxLayout(bottom);
  bottomLayout->setContentsMargins(kStandardMargin, kStandardMargin, kStandardMargin, kStandardMargin);
  FEscHintLabel = PlainLabel(bottom, "EscHintLabel");
  FEscHintLabel->setText("Press ESC to abort");
  FEscHintLabel->hide();
  bottomLayout->addWidget(FEscHintLabel);
  bottomLayout->addStretch(1);
  FAbortLabel = new QLabel(bottom);
  FAbortLabel->setObjectName("AbortLabel");
  StyleClickableLabel(FAbortLabel);
  OnLabelClick(FAbortLabel, [this] { Abort(); });
  bottomLayout->addWidget(FAbortLabel);

  StyleDialogWindow(this);
  setMinimumWidth(kMinWidth);
}

void TOvraProgressForm::Start(const std::string& title, bool showCurrent, bool showAbort) {
  FTitleLabel->setText(QString::fromLatin1(title));
  FCurrentBar->setVisible(showCurrent);
  FCurrentStateLabel->setVisible(showCurrent);
  FCurrentLabel->clear();
  FCurrentStateLabel->clear();
  FTotalBar->setValue(0);
  FCurrentBar->setValue(0);
  FAbortLabel->setVisible(showAbort);
  // Cleared so that a form aborted in an earlier operation can be aborted again.
  FAborting = false;
  // Only a hidden window is placed, so a Start while it shows leaves it where the user has it.
  if (!isVisible()) PlaceInsideScreen(*this);
  show();
  raise();
  activateWindow();
  FRunning = true;
}

void TOvraProgressForm::SetTotal(int i, int n, const std::string& text) { SetBar(FTotalBar, FTotalLabel, i, n, text); }

void TOvraProgressForm::SetCurrent(int i, int n, const std::string& text) {
  SetBar(FCurrentBar, FCurrentLabel, i, n, text);
}

void TOvraProgressForm::SetCurrentState(const std::string& text) {
  FCurrentStateLabel->setText(QString::fromLatin1(text));
}

void TOvraProgressForm::ShowEscHint() { FEscHintLabel->show(); }

void TOvraProgressForm::HideEscHint() { FEscHintLabel->hide(); }

void TOvraProgressForm::Finish() {
  FRunning = false;
  hide();
}

void TOvraProgressForm::Abort() {
  // Escape, the abort label and a refused close can all arrive; only the first of them acts and
  // calls OnAbort.
  if (FAborting) return;
  FAborting = true;
  // Hiding the label also stops Escape from aborting, because keyPressEvent checks the label's
  // visibility.
  FAbortLabel->hide();
  FTotalLabel->setText(QString::fromLatin1(GetLibText(lib::IsAborted)));
  // With FRunning false, the next close of the window is let through instead of asking to abort
  // again.
  FRunning = false;
  if (OnAbort) OnAbort();
}

void TOvraProgressForm::keyPressEvent(QKeyEvent* event) {
  // isVisibleTo asks whether the label would show within the form, so Escape aborts only
  // operations started with showAbort and not yet aborted.
  if (event->key() == Qt::Key_Escape && FAbortLabel->isVisibleTo(this)) {
    Abort();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TOvraProgressForm::closeEvent(QCloseEvent* event) {
  // While the work runs the window stays: closing it asks to abort.
  if (FRunning) {
    event->ignore();
    Abort();
    return;
  }
  QWidget::closeEvent(event);
}

} // namespace plova
