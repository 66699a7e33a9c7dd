#pragma once
// The one message dialog of the program: a message with icon, an optional
// header caption, an optional list of further lines, a set of command labels
// and an optional time-out.

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QTimer;

namespace plova {

enum class TMsgIcon { Warning = 0, Error = 1, Information = 2, Question = 3, None = 4 };

// Button bits.
namespace mb {
constexpr unsigned Yes = 1u << 0, No = 1u << 1, Ok = 1u << 2, Cancel = 1u << 3, Abort = 1u << 4, Retry = 1u << 5,
                   Ignore = 1u << 6, All = 1u << 7, NoToAll = 1u << 8, YesToAll = 1u << 9, Help = 1u << 10;
}

// Result codes, numbered as the platform's message boxes number them.
namespace mr {
constexpr int None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7, All = 8,
              NoToAll = 9, YesToAll = 10;
}

// Platform-style message-box flags understood by ShowMessageBox: one button
// choice ORed with one icon.
namespace mbf {
constexpr unsigned Ok = 0x0, OkCancel = 0x1, AbortRetryIgnore = 0x2, YesNoCancel = 0x3, YesNo = 0x4,
                   RetryCancel = 0x5;
constexpr unsigned IconStop = 0x10, IconQuestion = 0x20, IconExclamation = 0x30, IconInformation = 0x40;
}

struct TScreenPoint {
  int X = 0, Y = 0;
};

struct TMessageOptions {
  std::vector<std::string> List;        // further lines, shown in a list box
  int TimeoutMs = 0;                    // 0: no time-out
  int TimeoutResult = mr::Cancel;       // the result when the time-out ends the dialog
  std::optional<TScreenPoint> Position; // top left corner; centred on the screen without
};

class TOvraMessageForm : public QDialog {
  Q_OBJECT
public:
  // Texts are Latin-1 and shown as plain text.
  TOvraMessageForm(const std::string& text, const std::string& caption, TMsgIcon icon, unsigned buttons,
                   const TMessageOptions& options = {}, QWidget* parent = nullptr);

  // The command label that answers result, or nullptr when it is not shown.
  QLabel* ButtonLabel(int result) const;
  // The buttons actually shown (an empty set shows OK).
  unsigned ShownButtons() const { return FButtons; }
  // Ends the dialog as a click on the command label of result would.
  void Press(int result);

  void reject() override;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void PlaceOnScreen();

  unsigned FButtons;
  TMessageOptions FOptions;
  QTimer* FTimer = nullptr;
  bool FPlaced = false;
};

// Shows the message modally and answers its result code.
int ShowMessageDialog(const std::string& text, const std::string& caption, TMsgIcon icon, unsigned buttons,
                      const TMessageOptions& options = {}, QWidget* parent = nullptr);
// The same with platform-style flags (mbf).
int ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags, QWidget* parent = nullptr);

} // namespace plova
