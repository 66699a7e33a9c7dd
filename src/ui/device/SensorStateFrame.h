#pragma once
// The device status page: per device its status class, status code in the
// device's bit groups and, when it has one, its status text.

#include "ui/device/SensorPage.h"

class QTableWidget;

namespace plova {

class TOvraSensorStateFrame : public TOvraSensorPage {
  Q_OBJECT
public:
  TOvraSensorStateFrame(TOvraSensorNet& net, QWidget* parent);
  void Load() override { RefreshContent(); }
  void RefreshContent() override;
  int RefreshIntervalMs() const override { return OnModemLink() ? 0 : 1000; }

private:
  QTableWidget* FTable;
};

} // namespace plova
