/*
 * Shows a modal multi-line editor with an OK/Cancel band. ShowMemoPromptBox copies the edited text
 * back only when the dialog is accepted.
 */
#include "ui/common/MemoPromptBox.h"

#include "ui/common/ClickableLabel.h"
#include "ui/common/DialogStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace plova {

TOvraMemoPromptBox::TOvraMemoPromptBox(const std::string& caption, const std::string& text, QWidget* parent)
    : QDialog(parent) {
  setObjectName("OvraMemoPromptBox");

  auto* main = new QWidget(this);
  main->setObjectName("MainPanel");
  auto* mainLayout = new QVBoxLayout(main);
  mainLayout->setContentsMargins(0, 0, 0, 0);
  // The text is read as Latin-1, matching the conversion Text() applies when the text is read
  // back.
  FEdit = new QPlainTextEdit(QString::fromLatin1(text), main);
  FEdit->setObjectName("MemoEdit");
  // Return starts a new line here; the command labels end the dialog.
  FEdit->setTabChangesFocus(true);
  mainLayout->addWidget(FEdit);

  AddOkCancelPanel(this);

  StyleDialogWindow(this);
  // The caption is set after StyleDialogWindow, which sets the application title. A non-empty
  // caption therefore replaces that title.
  if (!caption.empty()) setWindowTitle(QString::fromLatin1(caption));
  resize(420, 260);
  // The edit gets focus last, so typing goes straight into the text.
  FEdit->setFocus();
}

std::string TOvraMemoPromptBox::Text() const { return FEdit->toPlainText().toLatin1().toStdString(); }

bool ShowMemoPromptBox(const std::string& caption, std::string& text, QWidget* parent) {
  TOvraMemoPromptBox box(caption, text, parent);
  if (box.exec() != QDialog::Accepted) return false;
  text = box.Text();
  return true;
}

} // namespace plova
