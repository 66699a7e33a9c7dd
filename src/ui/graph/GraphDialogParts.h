#pragma once
// Pieces the graph's dialogs share: multi-line texts between the model
// (lines ended by CR LF, as the files keep them) and a memo, the ten channel
// colours in a drop-down list, the error message of a text id, and the
// command labels that take their caption from the dialog's text base.
// The UI thread.

#include <functional>
#include <string>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QString;
class QWidget;

namespace plova {

// The header band (TopPanel) with the title, text base + 0
// ("x0xTitleLabel"), and the MainPanel of dialog; answers the main panel,
// which the caller lays out.
QWidget* AddTitleAndMainPanel(QWidget* dialog);
// The command band (BottomPanel) of dialog; answers its layout, to which the
// caller adds the command labels.
QHBoxLayout* AddCommandBand(QWidget* dialog);

// The model's text as a memo shows it (lines separated by "\n").
QString MemoText(const std::string& text);
// The memo's text as Latin-1 with CR LF line ends.
std::string TextFromMemo(const QPlainTextEdit* memo);

// The ten channel colours, each with a colour sample and its name; the
// item index is the colour index.
void FillColorCombo(QComboBox* combo);

// Shows text id with the error icon over parent.
void ShowErrorText(QWidget* parent, int textId);

// A clickable label named name ("x8xDeleteLabel") that runs handler; its
// caption comes from ApplyTexts, so StyleClickableLabel follows the texts.
QLabel* MakeTextCommandLabel(QWidget* parent, const char* name, std::function<void()> handler);

} // namespace plova
