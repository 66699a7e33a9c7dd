#pragma once
// The multi-line text input dialog: remarks of documents and recordings.

#include <QDialog>

#include <string>

class QPlainTextEdit;

namespace plova {

class TOvraMemoPromptBox : public QDialog {
  Q_OBJECT
public:
  // Texts are Latin-1; lines of text are separated by "\n".
  TOvraMemoPromptBox(const std::string& caption, const std::string& text, QWidget* parent = nullptr);

  QPlainTextEdit* Edit() const { return FEdit; }
  // The edit's text as Latin-1 (characters outside it become "?"), lines
  // separated by "\n".
  std::string Text() const;

private:
  QPlainTextEdit* FEdit;
};

// True for OK; text then holds the edited text and is unchanged otherwise.
bool ShowMemoPromptBox(const std::string& caption, std::string& text, QWidget* parent = nullptr);

} // namespace plova
