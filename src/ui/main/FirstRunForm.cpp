/*
 * The first-start dialog shows a trilingual prompt, one radio button per entry of kChoices and a
 * hidden OK label. Clicking a radio calls Choose, which stores the language code and rewrites the
 * title, the explanation and the OK caption in that language. Clicking OK accepts the dialog, and
 * the caller then reads Language(), which stays empty until a radio has been clicked.
 */
#include "ui/main/FirstRunForm.h"

#include "base/Texts.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/DialogStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace plova {

namespace {


// One entry per offered language: Name becomes the radio's object name, and Code is what Choose
// stores and compares against.
struct TChoice {
  const char* Name;
  const char* Caption;  // Latin-1
  const char* Code;
  const char* Welcome;
  const char* Explanation;  // %1 the options item, %2 the menu
};

constexpr TChoice kChoices[] = {
    {"EnglishRadioButton", "English", "en", "Welcome to ",
     "You can change the language later under \"%1\" in the \"%2\" menu."},
    {"GermanRadioButton", "Deutsch", "de", "Willkommen bei ",
     "Sie k\xf6" "nnen die Sprache sp\xe4" "ter im Men\xfc \"%2\" unter \"%1\" \xe4" "ndern."},
    {"FrenchRadioButton", "Fran\xe7" "ais", "fr", "Bienvenue dans ",
     "Vous pourrez changer la langue plus tard sous \xab %1 \xbb dans le menu \xab %2 \xbb."},
};

// Turns a menu text of the given language into plain words for the explanation, e.g. "&Options..."
// loses the '&' mnemonic marker and every trailing dot, then outer spaces, giving "Options".
QString MenuCaption(TLanguage lang, int id) {
  QString s = QString::fromLatin1(GetTextIn(lang, id)).remove('&');
  while (s.endsWith('.')) s.chop(1);
  return s.trimmed();
}

} // namespace

TFirstRunForm::TFirstRunForm(QWidget* parent) : QDialog(parent) {
  setObjectName("FirstRunForm");
  auto* top = new QWidget(this);
  top->setObjectName("TopPanel");
  auto* topLayout = new QHBoxLayout(top);
  FTitleLabel = new QLabel("Welcome - Willkommen - Bienvenue", top);
  FTitleLabel->setObjectName("TitleLabel");
  topLayout->addWidget(FTitleLabel);

  auto* main = new QWidget(this);
  main->setObjectName("MainPanel");
  auto* mainLayout = new QVBoxLayout(main);
  auto* prompt = new QLabel(QString::fromLatin1("Please choose your language\n\nBitte w\xe4" "hlen Sie die gew\xfcnschte "
                                                "Sprache\n\nVeuillez indiquer la langue de votre choix."),
                            main);
  prompt->setObjectName("PromptLabel");
  mainLayout->addWidget(prompt);
  for (const TChoice& c : kChoices) {
    auto* radio = new QRadioButton(QString::fromLatin1(c.Caption), main);
    radio->setObjectName(c.Name);
    // Each radio passes its own code to Choose, so the dialog never has to read which radio is
    // checked.
    connect(radio, &QRadioButton::clicked, this, [this, code = std::string(c.Code)] { Choose(code); });
    mainLayout->addWidget(radio);
  }
  FInfoLabel = new QLabel(main);
  FInfoLabel->setObjectName("InfoLabel");
  FInfoLabel->setWordWrap(true);
  // Room for the explanation from the start, so that choosing a language
  // does not squeeze the texts above it.
  FInfoLabel->setMinimumHeight(3 * FInfoLabel->fontMetrics().lineSpacing());
  mainLayout->addWidget(FInfoLabel);
  mainLayout->addStretch(1);

  auto* bottom = new QWidget(this);
  bottom->setObjectName("BottomPanel");
  auto* bottomLayout = new QHBoxLayout(bottom);
  bottomLayout->addStretch(1);
  FOkLabel = new QLabel(bottom);
  FOkLabel->setObjectName("OkLabel");
  OnLabelClick(FOkLabel, [this] { accept(); });
  bottomLayout->addWidget(FOkLabel);
  // OK stays hidden until Choose shows it, so it cannot be clicked before a language is set.
  FOkLabel->hide();

  StyleDialogWindow(this);
  setMinimumWidth(420);
}

void TFirstRunForm::Choose(const std::string& code) {
  FLanguage = code;
  const TLanguage lang = LanguageFromCode(code);
  // A code with no matching entry would still set FLanguage and the OK caption but leave the title
  // and explanation unchanged.
  for (const TChoice& c : kChoices) {
    if (code != c.Code) continue;
    FTitleLabel->setText(QString::fromLatin1(c.Welcome) + QString::fromLatin1(ApplicationTitle()));
    FInfoLabel->setText(QString::fromLatin1(c.Explanation)
                            .arg(MenuCaption(lang, txt::OptionsMenu), MenuCaption(lang, txt::ExtrasMenu)));
  }
  // The command label speaks the chosen language.
  FOkLabel->setText(QString::fromLatin1(NormaliseLabelCaption(GetLibTextIn(lang, lib::Ok))));
  FOkLabel->show();
  // Resizes the dialog to fit the new title and the OK label that has just appeared.
  adjustSize();
}

} // namespace plova
