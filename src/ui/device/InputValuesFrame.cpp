/*
 * Shows the input values of one device in a three-column table of sensor, value and unit. Load
 * makes the value reader for the net's first device address and reads once. Each RefreshContent
 * then reads over the connection's route, turns the values into rows with Rows and puts them into
 * the table with ShowRows.
 */
#include "ui/device/InputValuesFrame.h"

#include "base/Texts.h"
#include "connection/Connection.h"
#include "connection/DeviceRoute.h"
#include "connection/SensorNet.h"
#include "ovra/sensor/InputValues.h"

#include <QHeaderView>
#include <QTableWidget>

namespace plova {

namespace {
// Offsets from the page's text base.
constexpr int kRefresh = 1, kSensor = 2, kValue = 3, kUnit = 4, kDigitalInputs = 5, kDigitalInput = 6;
// Channel lines stand indented below their sensor line.
constexpr const char* kChannelIndent = "      ";
} // namespace

TOvraInputValuesFrame::TOvraInputValuesFrame(TOvraSensorNet& net, QWidget* parent) : TOvraSensorPage(net, parent) {
  setObjectName("TOvraInputValuesFrame");
  FTable = MakeTable(this, "InputValuesGrid");
  // Nothing on the page is chosen or edited: no focus frame on a cell.
  FTable->setFocusPolicy(Qt::NoFocus);
  QStringList headers;
  // The header texts are the page texts at offsets kSensor, kValue and kUnit, in that column
  // order.
  for (int id : {kSensor, kValue, kUnit}) headers << QString::fromLatin1(GetText(txt::InputValuesFirst + id));
  FTable->setColumnCount(3);
  FTable->setHorizontalHeaderLabels(headers);
  AddRefreshLabel(txt::InputValuesFirst + kRefresh);
}

TOvraInputValuesFrame::~TOvraInputValuesFrame() = default;

std::string TOvraInputValuesFrame::EntryLetters(int index) {
  std::string letters;
  // Letters are built from the right, like a base-26 number without a zero digit. Index 27 gives n
  // = 28, so first 'B' ((28 − 1) % 26 = 1); then n = 1 gives 'A', making "AB".
  for (int n = index + 1; n > 0; n = (n - 1) / 26) letters.insert(letters.begin(), char('A' + (n - 1) % 26));
  return letters;
}

void TOvraInputValuesFrame::Load() {
  TOvraSensorNet& net = Net();
  // The page serves the one device of a point-to-point line or remote master.
  FInputs = std::make_unique<TOvraInputValues>(net.DeviceAddress(0));
  RefreshContent();
}

void TOvraInputValuesFrame::RefreshContent() {
  // Before Load there is no reader and nothing to refresh.
  if (!FInputs) return;
  std::vector<TRow> rows;
  try {
    Net().Connection().Route().ReadInputValues(*FInputs);
    rows = Rows();
  } catch (...) {
    // Nothing of a bad answer stays on the page.
    ShowRows({});
    // Once the table is emptied, the error still goes on to the caller.
    throw;
  }
  ShowRows(rows);
}

std::vector<TOvraInputValuesFrame::TRow> TOvraInputValuesFrame::Rows() {
  TOvraInputValues& in = *FInputs;
  std::vector<TRow> rows;
  bool first = true;
  // Values are taken in row order; passing true only on the first call makes the reader start from
  // its first value.
  auto next = [&in, &first] {
    const int32_t v = in.NextValue(first);
    first = false;
    return v;
  };
  for (int s = 0; s < in.SensorCount(); ++s) {
    const int channels = in.ChannelCount(s);
    // A sensor without channels gets no row and takes no value.
    if (channels == 0) continue;
    const std::string label = EntryLetters(s) + ": " + in.SensorLineText(s);
    // Any kind but multi-channel takes one value and shows channel 0's value text and unit.
    if (in.SensorKind(s) != TOvraSensorConstellation::kKindMultiChannel) {
      rows.push_back({label, in.ValueText(s, 0, next()), in.UnitText(s, 0)});
      continue;
    }
    rows.push_back({label, "", "", true});
    for (int c = 0; c < channels; ++c)
      rows.push_back({kChannelIndent + in.ChannelLineText(s, c), in.ValueText(s, c, next()), in.UnitText(s, c)});
  }
  if (in.DigitalInputCount() > 0) {
    rows.push_back({GetText(txt::InputValuesFirst + kDigitalInputs), "", "", true});
    for (int k = 0; k < in.DigitalInputCount(); ++k)
      rows.push_back({GetText(txt::InputValuesFirst + kDigitalInput) + " " + std::to_string(k + 1), std::to_string(in.DigitalInput(k)), ""});
  }
  return rows;
}

void TOvraInputValuesFrame::ShowRows(const std::vector<TRow>& rows) {
  // Setting the count to the vector's size drops rows left from an earlier read; an empty vector
  // empties the table.
  FTable->setRowCount(static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    const TRow& r = rows[i];
    SetRow(FTable, static_cast<int>(i), {r.Sensor, r.Value, r.Unit}, r.Heading);
  }
  FTable->resizeColumnsToContents();
}

} // namespace plova
