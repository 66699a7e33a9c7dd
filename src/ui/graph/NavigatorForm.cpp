/*
 * Key presses become steps through NavigatorStep, which the form hands on through OnStep, and its
 * closing is reported through OnClose. OpenNavigatorWindow shows and focuses a new form and wraps
 * it in a handle whose own OnStep and OnClose relay the form's callbacks, so the tool deals only
 * with the handle.
 */
#include "ui/graph/NavigatorForm.h"

#include "base/Texts.h"
#include "ui/common/Latin1.h"
#include "ui/graph/ToolKeys.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace plova {

TNavigatorForm::TNavigatorForm(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName("NavigatorForm");
  setWindowTitle(L1(GetText(txt::NavigatorCaption)));
  setFocusPolicy(Qt::StrongFocus);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 8, 10, 8);
  for (int id : {txt::NavigatorHintMove, txt::NavigatorHintZoom}) {
    auto* hint = new QLabel(L1(GetText(id)), this);
    hint->setObjectName(id == txt::NavigatorHintMove ? "MoveHintLabel" : "ZoomHintLabel");
    layout->addWidget(hint);
  }
  adjustSize();
}

void TNavigatorForm::PlaceTopRight(const QPoint& corner) { move(corner.x() - width(), corner.y()); }

void TNavigatorForm::keyPressEvent(QKeyEvent* event) {
  // Every key stays here: the window only navigates.
  event->accept();
  const auto [a, b] = NavigatorStep(ToolKeyOf(event->key()), true);
  // A key that NavigatorStep maps to no movement (both parts zero) is swallowed without a call.
  if (a == 0 && b == 0) return;
  if (auto handler = OnStep) handler(ShiftAlone(event->modifiers()), a, b);
}

void TNavigatorForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  // FWasActive keeps a deactivation that comes before the form was ever active from closing it;
  // once it has been active, losing activation while visible closes it.
  if (isActiveWindow()) FWasActive = true;
  else if (FWasActive && isVisible()) close();
}

void TNavigatorForm::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (auto handler = OnClose) handler();
}

namespace {

class TNavigatorWindowHandle : public INavigatorWindow {
public:
  explicit TNavigatorWindowHandle(TNavigatorForm* form) : FForm(form) {
    form->OnStep = [this](bool shift, double a, double b) {
      if (auto handler = OnStep) handler(shift, a, b);
    };
    form->OnClose = [this] {
      if (auto handler = OnClose) handler();
    };
  }
  ~TNavigatorWindowHandle() override {
    // The QPointer reads null once the form is gone. Otherwise the callbacks are cut first, so
    // nothing reaches this freed handle, and deleteLater defers freeing the form until control is
    // back in the event loop.
    if (!FForm) return;
    FForm->OnStep = nullptr;
    FForm->OnClose = nullptr;
    FForm->hide();
    FForm->deleteLater();
  }

private:
  QPointer<TNavigatorForm> FForm;
};

} // namespace

std::unique_ptr<INavigatorWindow> OpenNavigatorWindow(QWidget* parent, const QPoint& corner) {
  auto* form = new TNavigatorForm(parent);
  form->PlaceTopRight(corner);
  form->show();
  form->activateWindow();
  form->setFocus();
  return std::make_unique<TNavigatorWindowHandle>(form);
}

} // namespace plova
