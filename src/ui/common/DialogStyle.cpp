/*
 * Gives dialogs a common look built from panels named TopPanel, LeftPanel, MainPanel and
 * BottomPanel. It colours the top and bottom bands and, when the window has no layout yet,
 * arranges the panels in a grid. A key filter turns unhandled Enter and Escape into clicks on the
 * dialog's OK, Apply or Cancel labels. The application title is one process-wide string, read each
 * time a window is styled.
 */
#include "ui/common/DialogStyle.h"

#include "base/Errors.h"
#include "ui/common/ClickableLabel.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QWidget>

namespace plova {

namespace {

std::string& Title() {
  // Function-local static, shared by every window. Windows styled before a SetApplicationTitle
  // call keep the old title.
  static std::string title = "PLOVA";
  return title;
}

QWidget* Panel(QWidget* window, const char* name) {
  // Only direct children of the window count; null when the panel is absent.
  return window->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
}

void Band(QWidget* panel, QPalette::ColorRole role) {
  if (!panel) return;
  panel->setAutoFillBackground(true);
  QPalette pal = panel->palette();
  // The band's background takes the colour of the given role from its own palette.
  pal.setColor(QPalette::Window, panel->palette().color(role));
  panel->setPalette(pal);
  // Clickable labels carry their parent's colour: styled before the band
  // got its colour, they take it again.
  for (QLabel* label : panel->findChildren<QLabel*>())
    if (IsClickableLabel(label)) StyleClickableLabel(label);
}

// Enter and Escape that no control of the dialog took: the dialog's OK (or
// Apply) and Cancel commands, as a dialog's default and escape buttons.
class TDialogKeys : public QObject {
public:
  // The dialog owns the filter. The object name lets InstallDialogKeys find an existing one.
  explicit TDialogKeys(QWidget* dialog) : QObject(dialog), FDialog(dialog) { setObjectName(kDialogKeysName); }

  static constexpr char kDialogKeysName[] = "plovaDialogKeys";

  bool eventFilter(QObject* watched, QEvent* event) override {
    // Key events reach the dialog itself only when the focused control did not accept them.
    if (watched != FDialog || event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Any modifier other than the keypad one (as on numpad Enter) lets the key pass, so Ctrl+Enter
    // is not taken.
    if (key->modifiers() & ~Qt::KeypadModifier) return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // OkLabel is tried before ApplyLabel. When neither runs, false lets the dialog's own key
      // handling proceed.
      return ClickFirst({"OkLabel", "ApplyLabel"});
    case Qt::Key_Escape:
      return ClickFirst({"CancelLabel"});
    default:
      return false;
    }
  }

private:
  bool ClickFirst(std::initializer_list<const char*> names) {
    // The search is recursive. The window() check skips labels that belong to another top-level
    // window inside this one, and a hidden or disabled label is passed over for the next.
    for (const char* name : names)
      for (QLabel* label : FDialog->findChildren<QLabel*>(name))
        if (label->window() == FDialog && ClickLabel(label)) return true;
    return false;
  }

  QWidget* FDialog;
};

} // namespace

void InstallDialogKeys(QWidget* dialog) {
  // At most one key filter per dialog, however often this is called.
  if (dialog->findChild<QObject*>(TDialogKeys::kDialogKeysName, Qt::FindDirectChildrenOnly)) return;
  dialog->installEventFilter(new TDialogKeys(dialog));
}

std::string ApplicationTitle() { return Title(); }

void SetApplicationTitle(const std::string& title) { Title() = title; }

void StyleDialogWindow(QWidget* window) {
  // MainPanel may sit anywhere below the window and is required; the other panels are optional and
  // must be direct children.
  QWidget* main = window->findChild<QWidget*>("MainPanel");
  if (!main) throw EOvraError("DefaultWindow needs a \"MainPanel\"");
  // The window type bits are cleared first, so the window becomes a tool window with only a title
  // and a close button.
  window->setWindowFlags((window->windowFlags() & ~Qt::WindowType_Mask) | Qt::Tool | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  window->setWindowTitle(QString::fromLatin1(" " + ApplicationTitle()));
  // Only enlarges the minimum size; a larger minimum that was already set is kept.
  window->setMinimumSize(window->minimumSize().expandedTo(QSize(kDialogMinWidth, kDialogMinHeight)));
  InstallDialogKeys(window);

  QWidget* top = Panel(window, "TopPanel");
  QWidget* left = Panel(window, "LeftPanel");
  QWidget* bottom = Panel(window, "BottomPanel");
  // The header band stands out on the base colour; the command band is a
  // shade darker than the window.
  Band(top, QPalette::Base);
  Band(bottom, QPalette::Midlight);
  if (top)
    if (auto* title = top->findChild<QLabel*>("TitleLabel")) {
      QFont f = title->font();
      f.setBold(true);
      title->setFont(f);
    }
  // A window that already has a layout keeps it; only colours, title and keys are applied.
  if (window->layout()) return;

  // Row 0 holds the top band across both columns, row 1 the left panel and the margined main
  // panel, and row 2 the bottom band. Row 1 and column 1 take all extra space.
  auto* grid = new QGridLayout(window);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(kPanelSpacing);
  if (top) grid->addWidget(top, 0, 0, 1, 2);
  if (left) grid->addWidget(left, 1, 0);
  auto* inner = new QHBoxLayout;
  inner->setContentsMargins(kStandardMargin, kStandardMargin, kStandardMargin, kStandardMargin);
  inner->addWidget(main);
  grid->addLayout(inner, 1, 1);
  grid->setRowStretch(1, 1);
  grid->setColumnStretch(1, 1);
  if (bottom) grid->addWidget(bottom, 2, 0, 1, 2);
}

QLabel* MakeHeadingLabel(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  return l;
}

QWidget* AddOkCancelPanel(QDialog* dialog, std::function<void()> onOk) {
  // The panel is not placed in any layout here; StyleDialogWindow picks it up by its name when the
  // dialog has no layout.
  auto* bottom = new QWidget(dialog);
  bottom->setObjectName("BottomPanel");
  auto* bottomLayout = new QHBoxLayout(bottom);
  bottomLayout->setContentsMargins(kStandardMargin, kStandardMargin, kStandardMargin, kStandardMargin);
  bottomLayout->addStretch(1);
  QLabel* ok = MakeCommandLabel(bottom, "OkLabel");
  QLabel* cancel = MakeCommandLabel(bottom, "CancelLabel");
  // A given onOk replaces the default accept, so it must close the dialog itself if it should
  // close.
  if (onOk)
    OnLabelClick(ok, std::move(onOk));
  else
    OnLabelClick(ok, [dialog] { dialog->accept(); });
  // Cancel always rejects; Escape reaches it through the dialog keys.
  OnLabelClick(cancel, [dialog] { dialog->reject(); });
  bottomLayout->addWidget(ok);
  bottomLayout->addWidget(cancel);
  return bottom;
}

} // namespace plova
