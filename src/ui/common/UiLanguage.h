#pragma once
// The language of the whole window side: the program's text tables and
// Qt's own words (file and folder choosers, standard buttons, key names
// such as "Strg+O" in menus), kept in step on every change.

#include <string>

namespace plova {

// Selects the text tables ("de", "fr", anything else English) and loads
// Qt's translation of the same language from Qt's translation folder; the
// previous one goes. Windows that are open receive a language-change event
// and redraw Qt's words themselves. Main thread; needs a QCoreApplication.
// Without Qt's translation files installed Qt's words stay English.
void SelectUiLanguage(const std::string& code);

} // namespace plova
