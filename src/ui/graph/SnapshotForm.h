#pragma once
// The save-view dialog: stores the recording's current view under a name
// with a description. The UI thread.

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

namespace plova {

class TRecording;

class TSnapshotForm : public QDialog {
  Q_OBJECT
public:
  explicit TSnapshotForm(TRecording& recording, QWidget* parent = nullptr);

  QLineEdit* NameEdit() const { return FName; }
  QPlainTextEdit* DescriptionMemo() const { return FDescription; }

  // Saves the view (a blank name as "Unnamed") and closes with OK.
  void OkLabelClick();

private:
  TRecording& FRecording;
  QLineEdit* FName;
  QPlainTextEdit* FDescription;
};

} // namespace plova
