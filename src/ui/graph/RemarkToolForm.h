#pragma once
// The remark dialog: the text, look and anchor of one remark of the graph,
// new (placed at a click point) or existing. OK checks the entries in a
// fixed order and adds or replaces the remark; Delete removes it; "Set
// style as default" makes its look the one of new remarks. The UI thread.

#include "recording/Recording.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;

namespace plova {

class TGraphicView;

class TRemarkToolForm : public QDialog {
  Q_OBJECT
public:
  // index -1: a new remark at the click point (x, y) in plot pixels; an
  // existing remark keeps its place (x = -1).
  TRemarkToolForm(TGraphicView& view, int index, int x, int y, QWidget* parent = nullptr);

  QListWidget* ChannelList() const { return FChannels; }
  QPlainTextEdit* TextMemo() const { return FText; }
  QCheckBox* VisibleBox() const { return FVisible; }
  QCheckBox* AnchorBox() const { return FAnchor; }
  QCheckBox* BoldBox() const { return FBold; }
  QCheckBox* ItalicBox() const { return FItalic; }
  QCheckBox* UnderlineBox() const { return FUnderline; }
  QComboBox* ColorCombo() const { return FColor; }
  QComboBox* SizeCombo() const { return FSize; }
  QLabel* ValueLabel() const { return FValue; }
  QLabel* DeleteLabel() const { return FDelete; }
  const TRemarkData& Remark() const { return FRemark; }

  // The text id of the first entry that is wrong, or 0 when all are right.
  int EntryFault() const;
  // Shows the fault, or stores the remark and closes with OK.
  void OkLabelClick();
  void DeleteLabelClick();
  void DefaultLabelClick();

private:
  void BuildChannelList();
  void ShowRemark();
  void ChannelChanged(QListWidgetItem* item);
  void AnchorToggled(bool on);
  void UpdateValueLine();
  void UpdatePreview();
  // The one checked channel, or -1 when none or several are.
  int CheckedChannel() const;
  int CheckedCount() const;
  // The size entered, 8 when it is no number.
  int EnteredSize() const;

  TGraphicView& FView;
  TRecording& FRecording;
  TRemarkData FRemark;
  int FIndex;
  int FX, FY;
  int FAnchorRecord = 0;  // the record the anchor shows (shifts applied)
  bool FSettingChecks = false;
  QListWidget* FChannels;
  QPlainTextEdit* FText;
  QCheckBox* FVisible;
  QCheckBox* FAnchor;
  QCheckBox* FBold;
  QCheckBox* FItalic;
  QCheckBox* FUnderline;
  QComboBox* FColor;
  QComboBox* FSize;
  QLabel* FValue;
  QLabel* FDelete;
};

} // namespace plova
