#pragma once
// The live-values page: per channel of every smart device its value, unit
// and, when the devices deliver them, minimum and maximum. The value
// objects live as long as the page.

#include "ui/device/SensorPage.h"

class QCheckBox;
class QLabel;
class QSpinBox;
class QTableWidget;
class QToolButton;

namespace plova {

class TApplicationConfig;
class TOvraSevenSegmentView;

class TOvraSensorValuesFrame : public TOvraSensorPage {
  Q_OBJECT
public:
  static constexpr const char* kDisplaySection = "7SegmentPanel";
  // config may be nullptr: the display settings are then not kept.
  TOvraSensorValuesFrame(TOvraSensorNet& net, TApplicationConfig* config, QWidget* parent);
  ~TOvraSensorValuesFrame() override;
  void Load() override;
  void RefreshContent() override;
  int RefreshIntervalMs() const override { return OnModemLink() ? 0 : 500; }
  bool ResetRequested() const { return FResetRequest; }
  QTableWidget* Table() const { return FTable; }
  TOvraSevenSegmentView* LargeView() const { return FLargeView; }
  QToolButton* LargeViewButton() const { return FLargeButton; }
  QSpinBox* DisplaySizeBox() const { return FSizeBox; }
  QCheckBox* MinMaxBox() const { return FMinMaxBox; }

private:
  void ShowValues();
  void ShowMessageRow(const std::string& text);
  void StoreDisplaySettings();
  void ShowLargeView(bool on);

  QTableWidget* FTable;
  QLabel* FResetLabel;
  TApplicationConfig* FConfig;
  TOvraSevenSegmentView* FLargeView;
  QToolButton* FLargeButton;
  QSpinBox* FSizeBox;
  QCheckBox* FMinMaxBox;
  bool FResetRequest = false;
  bool FReloadInfo = false;
};

} // namespace plova
