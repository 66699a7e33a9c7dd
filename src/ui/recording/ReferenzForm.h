#pragma once
// The reference recording dialog: which open recording lends its display
// settings to others, which settings it lends, when they are applied
// automatically, and links that apply them now.

#include <QDialog>

#include <string>

class QCheckBox;
class QLabel;
class QListWidget;

namespace plova {

class TIniList;
class TRecordingManager;

class TReferenzForm : public QDialog {
  Q_OBJECT
public:
  // settings: the store the manager reads the reference settings from.
  TReferenzForm(TRecordingManager& manager, TIniList& settings, QWidget* parent = nullptr);

  QListWidget* OptionList() const { return FOptions; }
  QLabel* ReferenceFileLabel() const { return FFileLabel; }
  QCheckBox* ReceiveBox() const { return FReceive; }
  QCheckBox* OpeningBox() const { return FOpening; }

  void MakeCurrentReferenceClick();
  void ApplyToCurrentClick();
  void ApplyToAllClick();
  void OkLabelClick();

private:
  void LoadSettings();
  void StoreSettings();
  void ShowReferenceName(const std::string& name);
  void UpdateLinks();

  TRecordingManager& FManager;
  TIniList& FSettings;
  std::string FReferenceName;  // as stored: the file name's bytes, or "---"
  QLabel* FFileLabel;
  QListWidget* FOptions;
  QCheckBox* FReceive;
  QCheckBox* FOpening;
  QLabel* FMakeReferenceLink;
  QLabel* FApplyCurrentLink;
  QLabel* FApplyAllLink;
};

} // namespace plova
