#pragma once
// The device information page: every device's information lines as
// name/value columns, headed by its name and bus address when several
// devices are shown.

#include "ui/device/SensorPage.h"

class QTableWidget;

namespace plova {

class TOvraSensorInfoFrame : public TOvraSensorPage {
  Q_OBJECT
public:
  TOvraSensorInfoFrame(TOvraSensorNet& net, QWidget* parent);
  void Load() override { RefreshContent(); }
  void RefreshContent() override;
  int RefreshIntervalMs() const override { return OnModemLink() ? 0 : 500; }

private:
  QTableWidget* FTable;
};

} // namespace plova
