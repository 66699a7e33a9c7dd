#pragma once
// The options dialog: language, working folder and the program editor's
// switches, as a two-column property list.

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QTableWidget;

namespace plova {

class TApplicationConfig;

class TOptionsSettingsForm : public QDialog {
  Q_OBJECT
public:
  TOptionsSettingsForm(TApplicationConfig& config, QWidget* parent = nullptr);

  // Called when OK changed the shown language, so that every open window
  // re-captions at once.
  std::function<void()> OnLanguageChanged;

  QComboBox* LanguageBox() const { return FLanguage; }
  QLineEdit* FolderEdit() const { return FFolder; }
  QComboBox* NameIsCaptionBox() const { return FNameIsCaption; }
  QComboBox* FrameGroupBox() const { return FFrameGroup; }

  // The OK action; false when the dialog stays open.
  bool Apply();

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  void BrowseFolder();
  bool CheckFolder(const std::string& folder);

  TApplicationConfig& FConfig;
  QTableWidget* FList;
  QComboBox* FLanguage;
  QLineEdit* FFolder;
  QComboBox* FNameIsCaption;
  QComboBox* FFrameGroup;
};

} // namespace plova
