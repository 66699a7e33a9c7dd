/*
 * Walks a window's child tree and fills each control whose object name encodes text numbers.
 * List-like controls get a range of texts and captioned controls get one text. ParseTextName turns
 * a name into first and optional last numbers, ApplyItems handles list controls, and ApplyCaption
 * handles the rest. A frame marked by MarkOwnTextBase is skipped together with everything inside
 * it.
 */
#include "ui/common/ApplyTexts.h"

#include "base/Texts.h"
#include "ui/common/RadioGroup.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QVariant>

namespace plova {

namespace {

// Digits only, and few enough that base + number cannot overflow.
bool ReadNumber(std::string_view digits, int& value) {
  // Nine digits at most keep value below 1,000,000,000, so the int cannot overflow.
  if (digits.empty() || digits.size() > 9) return false;
  value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}


// The range is inclusive: with base 100 and "x10x12xFormatBox" the items are lookup(110),
// lookup(111) and lookup(112). A name without a range, or with First greater than Last, yields no
// items.
QStringList Range(const TTextLookup& lookup, int base, const TTextName& name) {
  QStringList items;
  if (!name.HasLast) return items;
  for (int id = name.First; id <= name.Last; ++id) items << QString::fromLatin1(lookup(base + id));
  return items;
}

// The property counts only when it is set and converts to true.
bool HasOwnTextBase(const QObject* o) {
  const QVariant v = o->property(kOwnTextBaseProperty);
  return v.isValid() && v.toBool();
}

// Lists first: several list controls derive from classes that also carry a
// caption (a radio group is a group box).
bool ApplyItems(QObject* o, int base, const TTextName& name, const TTextLookup& lookup) {
  if (auto* group = qobject_cast<TRadioGroup*>(o)) {
    group->SetItems(Range(lookup, base, name));
  } else if (auto* combo = qobject_cast<QComboBox*>(o)) {
    combo->clear();
    combo->addItems(Range(lookup, base, name));
  } else if (auto* list = qobject_cast<QListWidget*>(o)) {
    list->clear();
    list->addItems(Range(lookup, base, name));
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(o)) {
    // Each text of the range becomes one line.
    memo->setPlainText(Range(lookup, base, name).join('\n'));
  } else if (auto* rich = qobject_cast<QTextEdit*>(o)) {
    rich->setPlainText(Range(lookup, base, name).join('\n'));
  } else if (auto* tabs = qobject_cast<QTabBar*>(o)) {
    while (tabs->count() > 0) tabs->removeTab(0);
    // Tabs are removed and rebuilt, so the tab count follows the range length.
    for (const QString& t : Range(lookup, base, name)) tabs->addTab(t);
  } else if (auto* pages = qobject_cast<QTabWidget*>(o)) {
    // The pages are designed controls: only their tab texts change.
    const QStringList texts = Range(lookup, base, name);
    // Pages beyond the range get an empty tab text, and texts beyond the page count are dropped.
    for (int i = 0; i < pages->count(); ++i) pages->setTabText(i, i < texts.size() ? texts[i] : QString());
  } else {
    return false;
  }
  return true;
}

bool ApplyCaption(QObject* o, const QString& caption) {
  if (auto* label = qobject_cast<QLabel*>(o)) {
    label->setTextFormat(Qt::PlainText);
    label->setText(caption);
  } else if (auto* button = qobject_cast<QAbstractButton*>(o)) {
    button->setText(caption);
  } else if (auto* box = qobject_cast<QGroupBox*>(o)) {
    box->setTitle(caption);
  } else if (auto* menu = qobject_cast<QMenu*>(o)) {
    menu->setTitle(caption);
  } else if (auto* action = qobject_cast<QAction*>(o)) {
    action->setText(caption);
  } else {
    // Other control types with a valid name are left unchanged.
    return false;
  }
  return true;
}

void ApplyTo(QObject* parent, int base, const TTextLookup& lookup) {
  for (QObject* child : parent->children()) {
    // continue also skips the recursion, so nothing below a marked frame is touched.
    if (HasOwnTextBase(child)) continue;
    const TTextName name = ParseTextName(child->objectName().toStdString());
    // A list control whose name has no range gets an empty list, not a caption.
    if (name.Valid && !ApplyItems(child, base, name, lookup))
      ApplyCaption(child, QString::fromLatin1(lookup(base + name.First)));
    // Children are visited even when their parent's name is not a text name, so controls nested in
    // unnamed containers are still filled.
    ApplyTo(child, base, lookup);
  }
}

} // namespace

void MarkOwnTextBase(QWidget* frame) { frame->setProperty(kOwnTextBaseProperty, true); }

TTextName ParseTextName(std::string_view name) {
  TTextName out;
  // Three characters is the shortest form: "x5x".
  if (name.size() < 3 || name[0] != 'x') return out;
  const size_t second = name.find('x', 1);
  // The second "x" must leave room for at least one digit.
  if (second == std::string_view::npos || second < 2) return out;
  // For "x10x12xFormatBox" the second "x" is at 3, so "10" becomes First.
  if (!ReadNumber(name.substr(1, second - 1), out.First)) return out;
  out.Valid = true;
  // A name of four characters or fewer cannot hold a second number followed by an "x".
  if (name.size() <= 4) return out;
  const size_t third = name.find('x', second + 1);
  // "x05xFileMenuItem" has no third "x", so it ends here with only First set.
  if (third == std::string_view::npos) return out;
  // A role that contains an "x" puts non-digits between the separators. ReadNumber then fails and
  // no range is recorded.
  out.HasLast = ReadNumber(name.substr(second + 1, third - second - 1), out.Last);
  return out;
}

void ApplyTexts(QWidget* window, int base, const TTextLookup& lookup) { ApplyTo(window, base, lookup); }

void ApplyTexts(QWidget* window, int base) { ApplyTexts(window, base, [](int id) { return GetText(id); }); }

} // namespace plova
