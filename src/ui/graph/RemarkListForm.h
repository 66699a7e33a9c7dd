#pragma once
// The list of the recording's remarks: a check mark per remark for its
// visibility, the axis, anchor, position and text of each, a preview of the
// selected one's text in its look, and Edit to open its remark dialog.
// OK, Enter and Escape keep the check marks; Cancel drops them. The UI
// thread.

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QTreeWidget;

namespace plova {

class TGraphicView;

class TRemarkListForm : public QDialog {
  Q_OBJECT
public:
  explicit TRemarkListForm(TGraphicView& view, QWidget* parent = nullptr);

  QTreeWidget* ListBox() const { return FList; }
  QPlainTextEdit* RemarkMemo() const { return FMemo; }
  QLabel* EditLabel() const { return FEdit; }

  // Keeps the check marks, then edits the selected remark.
  void EditLabelClick();
  void OkLabelClick();
  // Escape and closing the window keep the check marks too.
  void reject() override;

private:
  void Fill(int select);
  void StoreChecks();
  void Preview(int index);

  TGraphicView& FView;
  QTreeWidget* FList;
  QPlainTextEdit* FMemo;
  QLabel* FEdit;
};

} // namespace plova
