#pragma once
// The graph settings dialog: one tab for the time axis and the axis sets
// ("General") and one per channel with its names, ranges, colour, line
// style and visibility. The controls are the working copy; OK checks every
// tab and writes them to the recording. Leaving a tab checks it first, so
// an invalid entry keeps its tab. The UI thread.

#include "base/FormatSettings.h"

#include <QDialog>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;

namespace plova {

class TRecording;

class TSettingsForm : public QDialog {
  Q_OBJECT
public:
  // channel: the tab to open (-1 the time entry and -2 an axis open the
  // general tab).
  TSettingsForm(TRecording& recording, int channel, const TFormatSettings& fs, QWidget* parent = nullptr);

  struct TChannelPage {
    QWidget* Page = nullptr;
    QLineEdit* CustomName = nullptr;
    QPlainTextEdit* Comment = nullptr;
    QLineEdit* FullLo = nullptr;
    QLineEdit* FullHi = nullptr;
    QLineEdit* CurrentLo = nullptr;
    QLineEdit* CurrentHi = nullptr;
    QComboBox* Color = nullptr;
    QComboBox* Style = nullptr;
    QCheckBox* Active = nullptr;
    QCheckBox* MinMax = nullptr;
  };

  QTabWidget* Tabs() const { return FTabs; }
  const TChannelPage& ChannelPage(int channel) const { return FChannels.at(static_cast<size_t>(channel)); }
  QLineEdit* TimeLoEdit() const { return FTimeLo; }
  QLineEdit* TimeHiEdit() const { return FTimeHi; }
  QCheckBox* WithDateBox() const { return FWithDate; }
  QComboBox* MinMaxCombo() const { return FMinMaxMode; }
  QListWidget* LeftAxisList() const { return FLeftAxes; }
  QListWidget* RightAxisList() const { return FRightAxes; }
  QComboBox* XAxisCombo() const { return FXAxis; }

  // Checks every tab; with at least one active channel besides the X axis
  // writes them to the recording and closes with OK, else shows why and
  // stays open.
  void OkLabelClick();

private:
  QWidget* BuildGeneralPage();
  TChannelPage BuildChannelPage(int channel);
  // Each answers whether the tab's entries are valid; the first invalid one
  // is marked, focused and its message shown.
  bool CheckTab(int tab);
  bool CheckEdits(int tab, std::initializer_list<QLineEdit*> edits,
                  const std::function<std::string(const std::string&)>& check);
  bool CheckChannel(const TChannelPage& page, int channel);
  bool CheckTimeRange();
  void TabChanged(int index);
  void UpdateAxisLists();
  bool AnyChannelBesidesX() const;
  void Apply();
  void ApplyChannel(const TChannelPage& page, int channel);

  TRecording& FRecording;
  TFormatSettings FFormat;
  QTabWidget* FTabs;
  std::vector<TChannelPage> FChannels;
  QLineEdit* FTimeLo = nullptr;
  QLineEdit* FTimeHi = nullptr;
  QCheckBox* FWithDate = nullptr;
  QComboBox* FMinMaxMode = nullptr;
  QListWidget* FLeftAxes = nullptr;
  QListWidget* FRightAxes = nullptr;
  QComboBox* FXAxis = nullptr;
  int FShownTab = 0;
};

} // namespace plova
