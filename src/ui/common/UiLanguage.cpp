#include "ui/common/UiLanguage.h"

#include "base/Texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace plova {

void SelectUiLanguage(const std::string& code) {
  SelectLanguage(code);
  static QPointer<QTranslator> installed;
  const TLanguage lang = CurrentLanguage();
  // Qt's own dialogs write dates, sizes and file types by the default
  // locale: it follows the chosen language, as their words do. The
  // program's own number and date formats keep reading the system's.
  QLocale::setDefault(QLocale(QString::fromLatin1(LanguageCode(lang))));
  const QString wanted = lang == TLanguage::English ? QString() : QString("qtbase_") + LanguageCode(lang);
  if (installed && installed->objectName() == wanted) return;
  if (installed) {
    QCoreApplication::removeTranslator(installed);
    delete installed.data();
  }
  if (wanted.isEmpty()) return;
  auto* translator = new QTranslator(QCoreApplication::instance());
  translator->setObjectName(wanted);
  if (translator->load(wanted, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
    installed = translator;
  } else {
    delete translator;
  }
}

} // namespace plova
