#pragma once
// The explorer panel on the left of the main window: the list of open
// recordings, and the File and View commands as clickable labels, each bound
// to the menu item of the same command (caption, visibility, enabled state,
// check mark and click all come from the item).

#include <QWidget>

class QAction;
class QLabel;
class QListWidget;
class QMenu;

namespace plova {

class TRecordingManagerApi;

class TExplorerFrame : public QWidget {
  Q_OBJECT
public:
  TExplorerFrame(TRecordingManagerApi& recordings, QWidget* parent);

  // Adds a label to the File section (file = true) or the View section.
  void AddCommand(bool file, QAction* item);
  void SetSectionMenus(QMenu* fileMenu, QMenu* viewMenu, QAction* graphicMenu);

  // Rewrites the recording lines, or rebuilds the list when the number of
  // recordings changed; the selection follows the current recording.
  void Refresh();
  void ApplyLanguage();

  QListWidget* RecordingList() const { return FList; }

private:
  void CopyFromItem(QLabel* label, QAction* item);
  void RecordingClicked(int row);

  TRecordingManagerApi& FRecordings;
  QLabel* FRecordingsHeader;
  QListWidget* FList;
  QLabel* FFileHeader;
  QWidget* FFileSection;
  QLabel* FViewHeader;
  QWidget* FViewSection;
  QMenu* FFileMenu = nullptr;
  QMenu* FViewMenu = nullptr;
  QAction* FGraphicMenu = nullptr;
};

} // namespace plova
