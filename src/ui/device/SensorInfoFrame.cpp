/*
 * Fills a two-column table from the device information lines, re-read from the bus on each
 * refresh.
 */
#include "ui/device/SensorInfoFrame.h"

#include "base/Texts.h"
#include "connection/SensorNet.h"
#include "ovra/sensor/SensorInfo.h"

#include <QHeaderView>
#include <QTableWidget>

namespace plova {

TOvraSensorInfoFrame::TOvraSensorInfoFrame(TOvraSensorNet& net, QWidget* parent) : TOvraSensorPage(net, parent) {
  setObjectName("TOvraSensorInfoFrame");
  FTable = MakeTable(this, "InfoGrid");
  FTable->setColumnCount(2);
  FTable->horizontalHeader()->hide();
  AddRefreshLabel(txt::SensorInfoFirst + 2);
}

void TOvraSensorInfoFrame::RefreshContent() {
  TOvraSensorNet& net = Net();
  net.RereadDeviceInfos();
  const int count = net.DeviceCount();
  int row = 0;
  // The table is rebuilt from empty on each refresh, so devices that are gone leave no rows
  // behind.
  FTable->setRowCount(0);
  for (int i = 0; i < count; ++i) {
    const TOvraSensorInfo* info = net.DeviceInfo(i);
    if (!info) continue;
    // The address is shown as a single character after the address caption.
    if (count > 1) {
      FTable->setRowCount(row + 1);
      SetRow(FTable, row++, {net.DeviceName(i), GetText(txt::SensorInfoFirst + 1) + " " + std::string(1, net.DeviceAddress(i))},
             true);
    }
    for (const std::string& line : info->InfoLines()) {
      // Split at the first '=': "Serial=12=3" gives "Serial" and "12=3"; a line without '=' fills
      // only the name column.
      const size_t eq = line.find('=');
      FTable->setRowCount(row + 1);
      if (eq == std::string::npos)
        SetRow(FTable, row++, {line, ""});
      else
        SetRow(FTable, row++, {line.substr(0, eq), line.substr(eq + 1)});
    }
  }
  FTable->resizeColumnToContents(0);
}

} // namespace plova
