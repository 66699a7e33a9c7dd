/*
 * Supplies the sensor bus with its windows: a progress window for a device search, message and
 * password dialogs, and a small always-on-top notice during automatic connection. Each pass pumps
 * the event loop itself, so the windows update during the work that calls them.
 */
#include "ui/device/SensorNetWindows.h"

#include "ui/common/MessageDialog.h"
#include "ui/common/ProgressForm.h"
#include "ui/common/PromptBox.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

namespace plova {

TSensorNetWindows::~TSensorNetWindows() {
  // Deleting a null pointer does nothing, so windows never opened are harmless here.
  delete FProgress.data();
  delete FAutoConnect.data();
}

void TSensorNetWindows::SearchBegin(const std::string& title) {
  // A search still open is replaced, never doubled.
  delete FProgress.data();
  FProgress = new TOvraProgressForm(FParent);
  FProgress->Start(title, false, false);
  FProgress->show();
}

// Returns false to stop the search. perMille runs from 0 to 1000; e.g. 250 fills a quarter of the
// bar.
bool TSensorNetWindows::SearchStep(const std::string& step, int perMille, const std::string& detail) {
  if (!FProgress) return false;
  if (!step.empty()) FProgress->SetTotal(perMille, 1000, step);
  FProgress->TotalBar()->setValue(perMille);
  FProgress->SetCurrentState(detail);
  QApplication::processEvents();
  // The window is checked again because the event pass can run its abort or close handlers.
  return FProgress && !FProgress->Aborting();
}

void TSensorNetWindows::SearchEnd() {
  if (!FProgress) return;
  FProgress->Finish();
  // deleteLater defers destruction until control returns to the event loop, so a call made from
  // inside the window's own events does not destroy it under them.
  FProgress->deleteLater();
  FProgress = nullptr;
}

void TSensorNetWindows::Inform(const std::string& text, const std::string& caption) {
  ShowMessageDialog(text, caption, TMsgIcon::Information, mb::Ok, {}, FParent);
}

void TSensorNetWindows::Error(const std::string& text, const std::string& caption) {
  ShowMessageDialog(text, caption, TMsgIcon::Error, mb::Ok, {}, FParent);
}

bool TSensorNetWindows::AskYesNo(const std::string& text, const std::string& caption, bool errorIcon) {
  return ShowMessageDialog(text, caption, errorIcon ? TMsgIcon::Error : TMsgIcon::Question, mb::Yes | mb::No, {},
                           FParent) == mr::Yes;
}

std::optional<std::string> TSensorNetWindows::AskPassword(const std::string& caption, const std::string& prompt) {
  std::string text;
  // A cancelled prompt yields no value, which is distinct from an empty password.
  if (!ShowPromptBox(caption, "", prompt, true, text, FParent)) return std::nullopt;
  return text;
}

void TSensorNetWindows::AutoConnectState(const std::string& text) {
  // Built on the first state and reused for later ones; it is centred on the primary screen when
  // one exists.
  if (!FAutoConnect) {
    FAutoConnect = new QDialog(FParent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
    FAutoConnect->setObjectName("TAutoConnectForm");
    auto* layout = new QVBoxLayout(FAutoConnect);
    auto* label = new QLabel(FAutoConnect);
    label->setObjectName("StateLabel");
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    FAutoConnect->resize(320, 120);
    if (QScreen* s = QApplication::primaryScreen())
      FAutoConnect->move(s->availableGeometry().center() - FAutoConnect->rect().center());
    FAutoConnect->show();
  }
  FAutoConnect->findChild<QLabel*>("StateLabel")->setText(QString::fromLatin1(text));
  QApplication::processEvents();
}

void TSensorNetWindows::AutoConnectDone() {
  if (!FAutoConnect) return;
  // The outcome stays readable for a moment before the notice goes.
  QEventLoop wait;
  QTimer::singleShot(1000, &wait, &QEventLoop::quit);
  wait.exec();
  delete FAutoConnect.data();
}

} // namespace plova
