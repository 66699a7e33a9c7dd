/*
 * Runs the live-values page. Load creates value objects for the smart devices. Each refresh then
 * reads all values, optionally resetting the minima and maxima, and shows them both in the table
 * and in the seven-segment large view; a toggle button swaps the two. If a device's channel layout
 * no longer matches, a flag makes the next refresh reread the device information before values are
 * shown again. The display size and the min/max switch are loaded from and stored to the config's
 * display section when a config is given. The destructor frees the value objects again.
 */
#include "ui/device/SensorValuesFrame.h"

#include "base/ApplicationConfig.h"
#include "base/Texts.h"
#include "connection/SensorNet.h"
#include "ovra/sensor/DeviceTexts.h"
#include "ovra/sensor/SensorInfo.h"
#include "ovra/sensor/SensorValues.h"
#include "ui/common/ClickableLabel.h"
#include "ui/device/SevenSegmentView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QSpinBox>
#include <QToolButton>

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

namespace plova {

TOvraSensorValuesFrame::TOvraSensorValuesFrame(TOvraSensorNet& net, TApplicationConfig* config, QWidget* parent)
    : TOvraSensorPage(net, parent), FConfig(config) {
  setObjectName("TOvraSensorValuesFrame");
  auto* bar = new QHBoxLayout;
  FLargeButton = new QToolButton(this);
  FLargeButton->setObjectName("LargeViewButton");
  FLargeButton->setText("8.8");
  FLargeButton->setCheckable(true);
  FSizeBox = new QSpinBox(this);
  FSizeBox->setObjectName("DisplaySizeBox");
  FSizeBox->setRange(0, TOvraSevenSegmentView::kMaxDisplaySize);
  FMinMaxBox = new QCheckBox(QString::fromLatin1(GetText(txt::SensorValuesFirst + 5) + "/" + GetText(txt::SensorValuesFirst + 6)), this);
  FMinMaxBox->setObjectName("MinMaxBox");
  bar->addWidget(FLargeButton);
  bar->addWidget(FSizeBox);
  bar->addWidget(FMinMaxBox);
  bar->addStretch(1);
  // The bar goes in first, so the table, the large view and both labels follow it below. The cast
  // relies on the base constructor having installed a QVBoxLayout.
  static_cast<QBoxLayout*>(layout())->addLayout(bar);
  FTable = MakeTable(this, "ValuesGrid");
  FLargeView = new TOvraSevenSegmentView(this);
  layout()->addWidget(FLargeView);
  if (FConfig) {
    TIniList& ini = FConfig->Settings();
    ini.SelectSection(kDisplaySection);
    // These values are loaded before the signals below are connected, so loading them does not
    // write the settings straight back.
    FSizeBox->setValue(static_cast<int>(ini.GetInt("DisplaySize", 0)));
    FMinMaxBox->setChecked(ini.GetBool("MinMax", false));
  }
  // The view takes its values from the widgets, not from the ini, so a stored size outside the
  // spin box's range is already clamped by setValue.
  FLargeView->SetDisplaySize(FSizeBox->value());
  FLargeView->SetShowMinMax(FMinMaxBox->isChecked());
  // The table is shown first, and the size and min/max controls stay disabled until the large view
  // is switched on.
  ShowLargeView(false);
  connect(FLargeButton, &QToolButton::toggled, this, [this](bool on) { ShowLargeView(on); });
  connect(FSizeBox, &QSpinBox::valueChanged, this, [this](int v) {
    FLargeView->SetDisplaySize(v);
    StoreDisplaySettings();
  });
  connect(FMinMaxBox, &QCheckBox::toggled, this, [this](bool on) {
    FLargeView->SetShowMinMax(on);
    StoreDisplaySettings();
  });
  FResetLabel = new QLabel(QString::fromLatin1(NormaliseLabelCaption(GetText(txt::SensorValuesFirst + 1))), this);
  FResetLabel->setObjectName("ResetLabel");
  StyleClickableLabel(FResetLabel);
  // A click only sets a flag. The reset goes out with the next RefreshContent, which on a modem
  // link waits until a refresh is requested.
  OnLabelClick(FResetLabel, [this] { FResetRequest = true; });
  FResetLabel->hide();
  layout()->addWidget(FResetLabel);
  AddRefreshLabel(txt::SensorValuesFirst + 8);
}

TOvraSensorValuesFrame::~TOvraSensorValuesFrame() {
  // The bus may have forgotten its devices already (a lost link).
  TOvraSensorNet& net = Net();
  // The device count is read on every pass, and each free is caught on its own, so a failure for
  // one device neither ends the loop nor escapes the destructor.
  for (int i = 0; i < net.DeviceCount(); ++i) {
    try {
      net.FreeDeviceValues(i);
    } catch (const std::exception&) {
    }
  }
}

void TOvraSensorValuesFrame::StoreDisplaySettings() {
  // Without a config, changes to size and min/max last only as long as the page.
  if (!FConfig) return;
  TIniList& ini = FConfig->Settings();
  ini.SelectSection(kDisplaySection);
  ini.SetInt("DisplaySize", FSizeBox->value());
  ini.SetBool("MinMax", FMinMaxBox->isChecked());
}

void TOvraSensorValuesFrame::ShowLargeView(bool on) {
  FTable->setVisible(!on);
  FLargeView->setVisible(on);
  FSizeBox->setEnabled(on);
  FMinMaxBox->setEnabled(on);
}

void TOvraSensorValuesFrame::Load() {
  TOvraSensorNet& net = Net();
  for (int i = 0; i < net.DeviceCount(); ++i) {
    const TOvraSensorInfo* info = net.DeviceInfo(i);
    // Only smart devices get value objects; ShowValues skips any device whose DeviceValues is
    // null.
    if (info && info->IsSmartDevice()) net.CreateDeviceValues(i);
  }
  RefreshContent();
}

void TOvraSensorValuesFrame::RefreshContent() {
  TOvraSensorNet& net = Net();
  // A length mismatch found on the previous refresh is dealt with here, before any values are read
  // again.
  if (FReloadInfo) {
    FReloadInfo = false;
    net.RereadDeviceInfos();
  }
  // The argument is 1 only on the first refresh after a reset click. The flag is cleared only
  // after the read returns, so a read that raises keeps the request for the next refresh.
  net.ReadAllValues(FResetRequest ? 1 : 0);
  FResetRequest = false;
  for (int i = 0; i < net.DeviceCount(); ++i)
    if (const TOvraSensorValues* v = net.DeviceValues(i); v && v->LengthMismatch()) FReloadInfo = true;
  if (FReloadInfo) {
    // The device's channels changed under us: its information comes first.
    ShowMessageRow(GetText(OnModemLink() ? txt::MustReload : txt::Reloading));
    return;
  }
  ShowValues();
}

void TOvraSensorValuesFrame::ShowMessageRow(const std::string& text) {
  // The single headerless cell replaces whatever the table showed; ShowValues sets the columns and
  // headers again on its next run.
  FTable->setColumnCount(1);
  FTable->setRowCount(1);
  FTable->horizontalHeader()->hide();
  SetRow(FTable, 0, {text});
}

void TOvraSensorValuesFrame::ShowValues() {
  TOvraSensorNet& net = Net();
  const int count = net.DeviceCount();
  bool anyMin = false, anyMax = false;
  // The min and max columns appear only if at least one device has any. For example, one device
  // with minima only gives the columns name, value, unit and min.
  for (int i = 0; i < count; ++i)
    if (const TOvraSensorValues* v = net.DeviceValues(i)) {
      anyMin = anyMin || v->AnyMin();
      anyMax = anyMax || v->AnyMax();
    }
  QStringList headers;
  // The three fixed headers are the texts SensorValuesFirst+2 to +4. The optional ones use +5 and
  // +6, the same texts as the check box.
  for (int id : {1, 2, 3}) headers << QString::fromLatin1(GetText(txt::SensorValuesFirst + 1 + id));
  if (anyMin) headers << QString::fromLatin1(GetText(txt::SensorValuesFirst + 5));
  if (anyMax) headers << QString::fromLatin1(GetText(txt::SensorValuesFirst + 6));
  FTable->setColumnCount(static_cast<int>(headers.size()));
  FTable->setHorizontalHeaderLabels(headers);
  FTable->horizontalHeader()->show();
  int row = 0;
  FTable->setRowCount(0);
  std::vector<TSevenSegmentCell> cells;
  for (int i = 0; i < count; ++i) {
    const TOvraSensorValues* v = net.DeviceValues(i);
    if (!v) continue;
    if (count > 1) {
      FTable->setRowCount(row + 1);
      SetRow(FTable, row++, {net.DeviceName(i), GetText(txt::AtBusAddress) + " " + std::string(1, net.DeviceAddress(i))}, true);
    }
    for (int c = 0; c < v->ValidChannelCount(); ++c) {
      FTable->setRowCount(row + 1);
      SetRow(FTable, row, {v->ChannelNameRaw(c), v->ValueText(c), v->UnitText(c)});
      // The optional columns start at 3 and are packed, so when only maxima exist they land in
      // column 3.
      int column = 3;
      if (anyMin) FTable->setItem(row, column++, new QTableWidgetItem(QString::fromLatin1(v->MinText(c))));
      if (anyMax) FTable->setItem(row, column++, new QTableWidgetItem(QString::fromLatin1(v->MaxText(c))));
      ++row;
      // Each channel also becomes one large-view cell, titled with its trimmed name and its unit
      // in brackets.
      cells.push_back({OvraTrim(v->ChannelNameRaw(c)) + " [" + OvraTrim(v->UnitText(c)) + "]", v->ValueText(c), v->MinText(c),
                       v->MaxText(c)});
    }
  }
  // With no channel rows at all, a single row of dashes fills every column.
  if (row == 0) {
    FTable->setRowCount(1);
    for (int c = 0; c < FTable->columnCount(); ++c) FTable->setItem(0, c, new QTableWidgetItem("---"));
  }
  FLargeView->SetCells(std::move(cells));
  // The reset control only makes sense when some minimum or maximum is shown.
  FResetLabel->setVisible(anyMin || anyMax);
  FTable->resizeColumnsToContents();
}

} // namespace plova
