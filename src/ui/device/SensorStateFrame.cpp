/*
 * Fills the status page's two-column table from the bus. It reads every device's state first.
 * Then, for each device that has a state, it adds a bold header row, but only when the bus has
 * more than one device. After that it adds two or three name/value rows for the device.
 */
#include "ui/device/SensorStateFrame.h"

#include "base/Texts.h"
#include "connection/SensorNet.h"
#include "ovra/sensor/DeviceTexts.h"
#include "ovra/sensor/SensorState.h"

#include <QHeaderView>
#include <QTableWidget>

namespace plova {

TOvraSensorStateFrame::TOvraSensorStateFrame(TOvraSensorNet& net, QWidget* parent) : TOvraSensorPage(net, parent) {
  setObjectName("TOvraSensorStateFrame");
  FTable = MakeTable(this, "StateGrid");
  FTable->setColumnCount(2);
  FTable->horizontalHeader()->hide();
  AddRefreshLabel(txt::SensorStateFirst + 9);
}

void TOvraSensorStateFrame::RefreshContent() {
  TOvraSensorNet& net = Net();
  const int count = net.DeviceCount();
  // The table is only changed after these reads, so a read that raises leaves the previously shown
  // rows in place.
  for (int i = 0; i < count; ++i) net.ReadDeviceState(i);
  int row = 0;
  FTable->setRowCount(0);
  for (int i = 0; i < count; ++i) {
    const TOvraSensorState* s = net.DeviceState(i);
    // Devices without a state get no rows, not even a header.
    if (!s) continue;
    if (count > 1) {
      FTable->setRowCount(row + 1);
      SetRow(FTable, row++, {net.DeviceName(i), GetText(txt::AtBusAddress) + " " + std::string(1, net.DeviceAddress(i))}, true);
    }
    const bool withText = !OvraTrim(s->StatusText()).empty();
    // The table grows just before each row is filled: 3 rows when there is a status text,
    // otherwise 2. For example, two devices, one of them with text, give 1+3+1+2 = 7 rows.
    FTable->setRowCount(row + (withText ? 3 : 2));
    SetRow(FTable, row++, {GetText(txt::SensorStateFirst + 1), s->StatusClassText()});
    SetRow(FTable, row++, {GetText(txt::SensorStateFirst + 2), s->StatusCodeText()});
    if (withText) SetRow(FTable, row++, {GetText(txt::SensorStateFirst + 3), s->StatusText()});
  }
  FTable->resizeColumnToContents(0);
}

} // namespace plova
