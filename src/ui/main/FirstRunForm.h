#pragma once
// The window of the very first start: the user picks the language before any
// other text is shown. OK appears once a language is chosen.

#include <QDialog>

#include <string>

class QLabel;
class QRadioButton;

namespace plova {

class TFirstRunForm : public QDialog {
  Q_OBJECT
public:
  explicit TFirstRunForm(QWidget* parent = nullptr);

  // "en", "de" or "fr"; empty until a language is chosen.
  const std::string& Language() const { return FLanguage; }

private:
  void Choose(const std::string& code);

  std::string FLanguage;
  QLabel* FTitleLabel;
  QLabel* FInfoLabel;
  QLabel* FOkLabel;
};

} // namespace plova
