#pragma once
// The live-values page: per channel of every smart device its value, unit
// and, when the devices deliver them, minimum and maximum. The value
// objects live as long as the page.

#include "ui/device/SensorPage.h"

class QLabel;
class QTableWidget;

namespace plova {

class TOvraSensorValuesFrame : public TOvraSensorPage {
  Q_OBJECT
public:
  static constexpr int kTextBase = 499;
  TOvraSensorValuesFrame(TOvraSensorNet& net, QWidget* parent);
  ~TOvraSensorValuesFrame() override;
  void Load() override;
  void RefreshContent() override;
  int RefreshIntervalMs() const override { return OnModemLink() ? 0 : 500; }
  bool ResetRequested() const { return FResetRequest; }
  QTableWidget* Table() const { return FTable; }

private:
  void ShowValues();
  void ShowMessageRow(const std::string& text);

  QTableWidget* FTable;
  QLabel* FResetLabel;
  bool FResetRequest = false;
  bool FReloadInfo = false;
};

} // namespace plova
