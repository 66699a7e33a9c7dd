#pragma once
// The one-line input dialog: renaming saved views, phone-book entries,
// device passwords.

#include <QDialog>

#include <string>

class QLineEdit;

namespace plova {

class TOvraPromptBox : public QDialog {
  Q_OBJECT
public:
  // Texts are Latin-1. An empty caption titles the dialog with the
  // application title; an empty heading hides the header band.
  TOvraPromptBox(const std::string& caption, const std::string& heading, const std::string& prompt,
                 bool password, const std::string& text, QWidget* parent = nullptr);

  QLineEdit* Edit() const { return FEdit; }
  // The edit field's text as Latin-1 (characters outside it become "?").
  std::string Text() const;

  void accept() override;
  // Puts the starting text back before answering Cancel.
  void reject() override;

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  QLineEdit* FEdit;
  QString FStartText;
};

// True for OK; text receives the edit field's text either way (the starting
// text after Cancel).
bool ShowPromptBox(const std::string& caption, const std::string& heading, const std::string& prompt,
                   bool password, std::string& text, QWidget* parent = nullptr);

} // namespace plova
