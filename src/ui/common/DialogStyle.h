#pragma once
// The look every dialog shares: a sizeable tool window titled with the
// application title, a MainPanel inside the standard margin, an optional
// header band (TopPanel), side band (LeftPanel) and command band
// (BottomPanel) with the clickable command labels on the right.

#include <functional>
#include <string>

class QDialog;
class QLabel;
class QWidget;

namespace plova {

// Spacing values of the dialog look.
constexpr int kStandardMargin = 8;
constexpr int kPanelSpacing = 4;
constexpr int kDialogMinWidth = 320;
constexpr int kDialogMinHeight = 120;

// The title of every window; the program sets it once at start.
std::string ApplicationTitle();
void SetApplicationTitle(const std::string& title);

// Raises EOvraError "DefaultWindow needs a \"MainPanel\"" when window has no
// child named MainPanel. A window without a layout gets one holding its
// panels; a window with a layout keeps it.
void StyleDialogWindow(QWidget* window);

// Enter and Escape that no control of the window takes run its OkLabel
// (else its ApplyLabel) and its CancelLabel, when they are shown and
// enabled; without such a label the key goes on as before. StyleDialogWindow
// installs this; installing twice is harmless.
void InstallDialogKeys(QWidget* dialog);

// A bold label, the heading of a section of a window.
QLabel* MakeHeadingLabel(QWidget* parent, const char* name);

// The command band of a dialog that answers OK or Cancel: a BottomPanel
// with the OkLabel and the CancelLabel (reject) on the right. OK runs onOk,
// or accepts when there is none.
QWidget* AddOkCancelPanel(QDialog* dialog, std::function<void()> onOk = nullptr);

} // namespace plova
