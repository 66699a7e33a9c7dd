#include "ui/common/MenuMnemonics.h"

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QString>

namespace plova {

namespace {

// The position of the character the caption's "&" marks, or -1 ("&&" is a
// literal ampersand).
qsizetype MarkedPosition(const QString& caption) {
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] != '&') return i + 1;
    ++i;
  }
  return -1;
}

qsizetype FreeLetter(const QString& caption, const QString& used, bool wordStartOnly) {
  for (qsizetype i = 0; i < caption.size(); ++i) {
    const QChar c = caption[i];
    if (!c.isLetterOrNumber() || used.contains(c.toLower())) continue;
    if (wordStartOnly && i > 0 && caption[i - 1].isLetterOrNumber()) continue;
    return i;
  }
  return -1;
}

void AssignIn(const QList<QAction*>& actions) {
  QString used;
  // Letters the texts mark themselves are taken first, wherever they stand.
  for (QAction* a : actions) {
    const qsizetype marked = MarkedPosition(a->text());
    if (marked >= 0) used += a->text()[marked].toLower();
  }
  for (QAction* a : actions) {
    if (a->isSeparator() || a->text().isEmpty() || MarkedPosition(a->text()) >= 0) continue;
    // Only captions from the text tables: the recent-file entries carry
    // their number instead.
    if (a->objectName().isEmpty() && (!a->menu() || a->menu()->objectName().isEmpty())) continue;
    a->setText(WithMnemonic(a->text(), used));
  }
  for (QAction* a : actions)
    if (a->menu()) AssignIn(a->menu()->actions());
}

} // namespace

QString WithMnemonic(const QString& caption, QString& used) {
  qsizetype at = FreeLetter(caption, used, true);
  if (at < 0) at = FreeLetter(caption, used, false);
  QString out = caption;
  out.replace("&", "&&");
  if (at < 0) return out;
  used += caption[at].toLower();
  // Every "&" before the letter was doubled.
  const qsizetype shift = caption.left(at).count('&');
  out.insert(at + shift, '&');
  return out;
}

void AssignMenuMnemonics(QMenuBar* bar) { AssignIn(bar->actions()); }

} // namespace plova
