#pragma once
// The question before recordings with unsaved changes are closed: a check
// list of them, all checked, and "Save and close", "Close without saving"
// and Cancel. Enter saves, Escape cancels.

#include <QDialog>

#include <vector>

class QListWidget;

namespace plova {

enum class TUnsavedChoice;

class TSaveCheckForm : public QDialog {
  Q_OBJECT
public:
  // names: the recordings' file names as they are shown.
  explicit TSaveCheckForm(const QStringList& names, QWidget* parent = nullptr);

  TUnsavedChoice Choice() const { return FChoice; }
  // One entry per name: still checked when the dialog ended.
  std::vector<bool> Checked() const;
  QListWidget* CheckList() const { return FList; }
  // Ends the dialog as a click on the command label of choice would.
  void Choose(TUnsavedChoice choice);

  void reject() override;

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  QListWidget* FList;
  TUnsavedChoice FChoice;
};

} // namespace plova
