#pragma once
// The list of saved views: a click applies a view to the graph and shows
// its description (kept per view) and creation date; Delete, Rename and
// reordering by dragging one entry onto another. The UI thread.

#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QListWidget;
class QPlainTextEdit;

namespace plova {

class TRecording;

class TSnapshotListForm : public QDialog {
  Q_OBJECT
public:
  using TApplyView = std::function<void(const std::string& viewText)>;
  TSnapshotListForm(TRecording& recording, TApplyView applyView, QWidget* parent = nullptr);

  QListWidget* ListBox() const { return FList; }
  QPlainTextEdit* DescriptionMemo() const { return FDescription; }
  QLabel* DateLabel() const { return FDate; }
  QLabel* DeleteLabel() const { return FDelete; }
  QLabel* RenameLabel() const { return FRename; }

  // What a click on entry index does.
  void ListClick(int index);
  // Removes every selected view.
  void DeleteLabelClick();
  // Asks for a new name of the selected view.
  void RenameLabelClick();
  // Moves view from onto position to (refused onto itself).
  void MoveView(int from, int to);
  void OkLabelClick();
  // Escape keeps the descriptions too.
  void reject() override;

private:
  // Lists the views and selects index (limited to the last; -1 none).
  void Fill(int index);
  void StoreDescription();
  void ShowDate(int index);

  TRecording& FRecording;
  TApplyView FApplyView;
  QListWidget* FList;
  QPlainTextEdit* FDescription;
  QLabel* FCreated;
  QLabel* FDate;
  QLabel* FDelete;
  QLabel* FRename;
  int FShown = -1;  // the view whose description the memo holds
  bool FFilling = false;
};

} // namespace plova
