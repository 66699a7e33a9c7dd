/*
 * Builds a modal one-line input dialog from Latin-1 texts: an optional heading band, the prompt,
 * the edit field and the shared OK/Cancel panel. The starting text is kept in FStartText so that
 * reject can put it back. ShowPromptBox runs the dialog with exec and reads Text() afterwards, so
 * the caller gets the typed text on OK and the starting text on Cancel.
 */
#include "ui/common/PromptBox.h"

#include "ui/common/ClickableLabel.h"
#include "ui/common/DialogStyle.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace plova {

namespace {

constexpr int kEditGap = 10;  // between the prompt and the edit field
constexpr int kMinEditWidth = 240;

} // namespace

TOvraPromptBox::TOvraPromptBox(const std::string& caption, const std::string& heading, const std::string& prompt,
                               bool password, const std::string& text, QWidget* parent)
    : QDialog(parent), FStartText(QString::fromLatin1(text)) {
  setObjectName("OvraPromptBox");

  auto* top = new QWidget(this);
  top->setObjectName("TopPanel");
  auto* topLayout = new QHBoxLayout(top);
  topLayout->setContentsMargins(kStandardMargin, kStandardMargin, kStandardMargin, kStandardMargin);
  auto* title = new QLabel(QString::fromLatin1(heading), top);
  title->setObjectName("TitleLabel");
  title->setTextFormat(Qt::PlainText);
  topLayout->addWidget(title);
  top->setVisible(!heading.empty());

  auto* main = new QWidget(this);
  main->setObjectName("MainPanel");
  auto* mainLayout = new QVBoxLayout(main);
  mainLayout->setContentsMargins(0, 0, 0, 0);
  mainLayout->setSpacing(kEditGap);
  auto* promptLabel = new QLabel(QString::fromLatin1(prompt), main);
  promptLabel->setObjectName("PromptLabel");
  promptLabel->setTextFormat(Qt::PlainText);
  mainLayout->addWidget(promptLabel);
  FEdit = new QLineEdit(FStartText, main);
  FEdit->setObjectName("PromptEdit");
  if (password) {
    FEdit->setEchoMode(QLineEdit::Password);
    FEdit->setStyleSheet("lineedit-password-character: 42");  // "*"
  }
  // The dialog is as wide as the prompt, but never too narrow to edit in.
  FEdit->setMinimumWidth(std::max(kMinEditWidth, promptLabel->sizeHint().width()));
  mainLayout->addWidget(FEdit);
  mainLayout->addStretch(1);

  AddOkCancelPanel(this);

  StyleDialogWindow(this);
  if (!caption.empty()) setWindowTitle(QString::fromLatin1(caption));
  // The whole starting text is selected, so typing replaces it.
  FEdit->selectAll();
  FEdit->setFocus();
  // Sizing comes last, once every panel is in place, so the dialog opens at the size all of them
  // ask for.
  adjustSize();
}

std::string TOvraPromptBox::Text() const { return FEdit->text().toLatin1().toStdString(); }

void TOvraPromptBox::accept() { QDialog::accept(); }

void TOvraPromptBox::reject() {
  // Restored before closing because ShowPromptBox reads the field after exec returns; closing by
  // the title bar also ends here, as QDialog routes it to reject.
  FEdit->setText(FStartText);
  QDialog::reject();
}

void TOvraPromptBox::keyPressEvent(QKeyEvent* event) {
  // Return and Enter accept directly, without relying on a default button.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    accept();
    return;
  }
  QDialog::keyPressEvent(event);  // Escape rejects
}

bool ShowPromptBox(const std::string& caption, const std::string& heading, const std::string& prompt,
                   bool password, std::string& text, QWidget* parent) {
  TOvraPromptBox box(caption, heading, prompt, password, text, parent);
  const bool ok = box.exec() == QDialog::Accepted;
  text = box.Text();
  return ok;
}

} // namespace plova
