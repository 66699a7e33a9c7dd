#pragma once
// Labels that serve as buttons in every dialog: link colour on the parent's
// background, hand cursor, underline while the mouse is over them or while
// they have the keyboard focus (Tab reaches them), a pressed look while the
// button is held, and the click on release inside the label or on Space or
// Enter.
// Labels named after a command (OkLabel, CancelLabel, …) take their caption
// from the library texts.

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

class QLabel;
class QString;
class QWidget;

namespace plova {

void StyleClickableLabel(QLabel* label);
void StyleClickableLabels(std::initializer_list<QLabel*> labels);

// Calls handler on every click of a styled label.
void OnLabelClick(QLabel* label, std::function<void()> handler);
// True while the mouse button is held on the label.
bool IsLabelPressed(const QLabel* label);
// True for a label StyleClickableLabel has styled.
bool IsClickableLabel(const QLabel* label);
// Runs the label's command as a click would; false (and nothing runs) for
// a label that is hidden, disabled or not styled.
bool ClickLabel(QLabel* label);

// A styled command label named name with caption, or, without one, with
// its command's library text when the name is a command (OkLabel, …).
QLabel* MakeCommandLabel(QWidget* parent, const char* name, const QString& caption);
QLabel* MakeCommandLabel(QWidget* parent, const char* name);

// Library text row of a command label's name ("OkLabel" → 18); -1 for other names.
int ClickableLabelLibText(std::string_view name);
// "  " + caption without "&" hotkey markers and surrounding blanks + "  ".
std::string NormaliseLabelCaption(std::string_view caption);

} // namespace plova
