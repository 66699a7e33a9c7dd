/*
 * TOvraMessageForm builds a header, a message panel and a command band. Its labels are picked from
 * kButtons by the button bits. Clicks, keys, closing and the time-out each end the dialog with a
 * result code, and all but the time-out go through Press, which also stops the timer. The first
 * show places the window and starts the time-out. ShowMessageBox maps platform-style flags to
 * button bits and an icon, then ShowMessageDialog runs the form modally and returns its result.
 */
#include "ui/common/MessageDialog.h"

#include "ui/common/ClickableLabel.h"
#include "ui/common/DialogStyle.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace plova {

namespace {

// Bit is the mb flag that shows the entry, Result is the mr code a click gives, and Name is the
// label's object name, by which ButtonLabel finds it again.
struct TButtonDef {
  unsigned Bit;
  int Result;
  const char* Name;
};

// Display order, left to right: the affirmative answers first, the way out
// last.
constexpr TButtonDef kButtons[] = {
    {mb::Yes, mr::Yes, "YesLabel"},       {mb::YesToAll, mr::YesToAll, "YesToAllLabel"},
    {mb::No, mr::No, "NoLabel"},          {mb::NoToAll, mr::NoToAll, "NoToAllLabel"},
    {mb::Ok, mr::Ok, "OkLabel"},          {mb::All, mr::All, "AllLabel"},
    {mb::Abort, mr::Abort, "AbortLabel"}, {mb::Retry, mr::Retry, "RetryLabel"},
    {mb::Ignore, mr::Ignore, "IgnoreLabel"}, {mb::Cancel, mr::Cancel, "CancelLabel"},
    {mb::Help, mr::None, "HelpLabel"},
};

// A long message wraps at this width instead of widening the dialog past
// the screen.
constexpr int kMaxTextWidth = 640;
constexpr int kListHeight = 100;

// Any icon value without its own case shows the question pixmap. TMsgIcon::None never gets here,
// because the constructor hides the icon instead.
QStyle::StandardPixmap IconPixmap(TMsgIcon icon) {
  switch (icon) {
  case TMsgIcon::Warning: return QStyle::SP_MessageBoxWarning;
  case TMsgIcon::Error: return QStyle::SP_MessageBoxCritical;
  case TMsgIcon::Information: return QStyle::SP_MessageBoxInformation;
  default: return QStyle::SP_MessageBoxQuestion;
  }
}

} // namespace

TOvraMessageForm::TOvraMessageForm(const std::string& text, const std::string& caption, TMsgIcon icon,
                                   unsigned buttons, const TMessageOptions& options, QWidget* parent)
    : QDialog(parent), FButtons(buttons & ((mb::Help << 1) - 1)), FOptions(options) {
  setObjectName("OvraMessageForm");
  // An empty set, or Help alone, gets OK added, since Help has no click result.
  if (FButtons == 0 || FButtons == mb::Help) FButtons |= mb::Ok;

  auto* top = new QWidget(this);
  top->setObjectName("TopPanel");
  auto* topLayout = new QHBoxLayout(top);
  topLayout->setContentsMargins(kStandardMargin, kStandardMargin, kStandardMargin, kStandardMargin);
  auto* title = new QLabel(QString::fromLatin1(caption), top);
  title->setObjectName("TitleLabel");
  title->setTextFormat(Qt::PlainText);
  topLayout->addWidget(title);
  // The header band appears only when there is a caption.
  top->setVisible(!caption.empty());

  auto* main = new QWidget(this);
  main->setObjectName("MainPanel");
  auto* mainLayout = new QHBoxLayout(main);
  mainLayout->setContentsMargins(0, 0, 0, 0);
  mainLayout->setSpacing(2 * kStandardMargin);
  auto* iconLabel = new QLabel(main);
  iconLabel->setObjectName("IconImage");
  if (icon != TMsgIcon::None) {
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    iconLabel->setPixmap(style()->standardIcon(IconPixmap(icon), nullptr, this).pixmap(size, size));
    iconLabel->setAlignment(Qt::AlignTop);
    mainLayout->addWidget(iconLabel, 0, Qt::AlignTop);
  } else {
    iconLabel->hide();
  }
  auto* textColumn = new QVBoxLayout;
  auto* message = new QLabel(QString::fromLatin1(text), main);
  message->setObjectName("MessageLabel");
  // Messages quote device texts, file names and file contents: never
  // interpret them as markup.
  message->setTextFormat(Qt::PlainText);
  message->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // sizeHint is still the unwrapped, single-line width here. Past 640 the text wraps, and the
  // minimum width keeps it from folding into a narrow column.
  if (message->sizeHint().width() > kMaxTextWidth) {
    message->setWordWrap(true);
    message->setMinimumWidth(kMaxTextWidth);
  }
  textColumn->addWidget(message);
  if (!options.List.empty()) {
    auto* list = new QListWidget(main);
    list->setObjectName("ListBox");
    list->setFixedHeight(kListHeight);
    for (const std::string& line : options.List) list->addItem(QString::fromLatin1(line));
    textColumn->addWidget(list);
  }
  // The stretch keeps the message and list at the top when the icon is taller.
  textColumn->addStretch(1);
  mainLayout->addLayout(textColumn, 1);

  auto* bottom = new QWidget(this);
  bottom->setObjectName("BottomPanel");
  auto* bottomLayout = new QHBoxLayout(bottom);
  bottomLayout->setContentsMargins(kStandardMargin, kStandardMargin, kStandardMargin, kStandardMargin);
  // The stretch pushes the labels to the right. The labels then follow the order of kButtons, not
  // the order of the bits.
  bottomLayout->addStretch(1);
  for (const TButtonDef& def : kButtons) {
    if (!(FButtons & def.Bit)) continue;
    auto* label = new QLabel(bottom);
    label->setObjectName(def.Name);
    StyleClickableLabel(label);
    // Help is shown but gets no click handler, because its Result is mr::None.
    if (def.Result != mr::None) OnLabelClick(label, [this, r = def.Result] { Press(r); });
    bottomLayout->addWidget(label);
  }

  StyleDialogWindow(this);
  setSizeGripEnabled(false);
}

// The label is found by its object name, and only when its bit is among the shown buttons.
QLabel* TOvraMessageForm::ButtonLabel(int result) const {
  for (const TButtonDef& def : kButtons)
    if (def.Result == result && (FButtons & def.Bit)) return findChild<QLabel*>(def.Name);
  return nullptr;
}

void TOvraMessageForm::Press(int result) {
  // The timer is stopped so a pending time-out cannot call done() after an answer.
  if (FTimer) FTimer->stop();
  done(result);
}

void TOvraMessageForm::reject() {
  // Closing the window answers Cancel, shown or not, as every message box does.
  Press(mr::Cancel);
}

void TOvraMessageForm::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    if (FButtons & mb::Ok) Press(mr::Ok);
    // With no OK shown, Enter is swallowed without an answer and does not reach QDialog's default
    // handling.
    event->accept();
    return;
  case Qt::Key_Escape:
    // A box that only informs goes away with Escape too; a question without
    // Cancel waits for its answer.
    if (FButtons & mb::Cancel)
      Press(mr::Cancel);
    else if (FButtons == mb::Ok)
      Press(mr::Ok);
    // The key is accepted rather than passed on, because QDialog's own Escape handling would call
    // reject() and answer Cancel.
    event->accept();
    return;
  default:
    QDialog::keyPressEvent(event);
  }
}

void TOvraMessageForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // FPlaced and the FTimer check keep a dialog that is shown again at its position and with its
  // one timer.
  if (!FPlaced) PlaceOnScreen();
  if (FOptions.TimeoutMs > 0 && !FTimer) {
    FTimer = new QTimer(this);
    FTimer->setSingleShot(true);
    // The time-out ends the dialog through done() with the configured result, not through Press.
    connect(FTimer, &QTimer::timeout, this, [this] { done(FOptions.TimeoutResult); });
    FTimer->start(FOptions.TimeoutMs);
  }
}

void TOvraMessageForm::PlaceOnScreen() {
  FPlaced = true;
  // adjustSize comes first, so the frame size used below is the final one.
  adjustSize();
  const QRect area = screen()->availableGeometry();
  const QSize size = frameGeometry().size();
  QPoint at = FOptions.Position ? QPoint(FOptions.Position->X, FOptions.Position->Y)
                                : area.center() - QPoint(size.width() / 2, size.height() / 2);
  // The window is clamped into the available area. Example: the area spans x 0 to 1919 and the
  // dialog is 500 wide, so x = 1800 becomes 1920 - 500 = 1420. std::max keeps the upper bound at
  // or above left, so a dialog wider than the area sits at its left edge.
  at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
  at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
  move(at);
}

int ShowMessageDialog(const std::string& text, const std::string& caption, TMsgIcon icon, unsigned buttons,
                      const TMessageOptions& options, QWidget* parent) {
  TOvraMessageForm form(text, caption, icon, buttons, options, parent);
  // exec() returns the code that done() received.
  return form.exec();
}

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags, QWidget* parent) {
  unsigned buttons = mb::Ok;
  // The low nibble chooses the buttons; values without a case leave OK alone.
  switch (flags & 0x0F) {
  case mbf::OkCancel: buttons = mb::Ok | mb::Cancel; break;
  case mbf::AbortRetryIgnore: buttons = mb::Abort | mb::Retry | mb::Ignore; break;
  case mbf::YesNoCancel: buttons = mb::Yes | mb::No | mb::Cancel; break;
  case mbf::YesNo: buttons = mb::Yes | mb::No; break;
  case mbf::RetryCancel: buttons = mb::Retry | mb::Cancel; break;
  default: break;
  }
  TMsgIcon icon = TMsgIcon::None;
  // The high nibble chooses the icon; 0 or an unknown value shows none.
  switch (flags & 0xF0) {
  case mbf::IconStop: icon = TMsgIcon::Error; break;
  case mbf::IconQuestion: icon = TMsgIcon::Question; break;
  case mbf::IconExclamation: icon = TMsgIcon::Warning; break;
  case mbf::IconInformation: icon = TMsgIcon::Information; break;
  default: break;
  }
  return ShowMessageDialog(text, caption, icon, buttons, {}, parent);
}

} // namespace plova
