#pragma once
// Alt keys for menus whose captions come from the text tables: Alt+F opens
// "File", Alt+D "Datei", and inside an open menu one letter runs an entry.

class QMenuBar;
class QString;

namespace plova {

// Gives every captioned entry of the bar, and of each menu below it, a
// mnemonic: the letter a "&" in the caption already marks, else the first
// free letter that starts a word, else the first free letter or digit. The
// entries of one menu are taken in order, so an earlier entry keeps its
// letter. Call it again after the captions change (a new language).
void AssignMenuMnemonics(QMenuBar* bar);

// The caption with a mnemonic marker before the first free letter; used
// holds the letters taken in this menu (lower case) and gets the new one.
QString WithMnemonic(const QString& caption, QString& used);

} // namespace plova
