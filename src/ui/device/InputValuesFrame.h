#pragma once
// The input-values page of a monitoring unit: per sensor at its inputs the
// value (a multi-channel sensor one per channel) with its unit, then the
// states of the digital inputs. Each refresh reads the unit's current
// constellation first, so a sensor plugged in or out shows at once.

#include "ui/device/SensorPage.h"

#include <memory>
#include <string>
#include <vector>

class QTableWidget;

namespace plova {

class TOvraInputValues;

class TOvraInputValuesFrame : public TOvraSensorPage {
  Q_OBJECT
public:
  TOvraInputValuesFrame(TOvraSensorNet& net, QWidget* parent);
  ~TOvraInputValuesFrame() override;
  void Load() override;
  void RefreshContent() override;
  int RefreshIntervalMs() const override { return OnModemLink() ? 0 : 500; }
  QTableWidget* Table() const { return FTable; }
  // The last values read; nullptr before the first read.
  const TOvraInputValues* Inputs() const { return FInputs.get(); }

  // "A" for entry 0, "B" for entry 1, …, "Z", then "AA", "AB", ….
  static std::string EntryLetters(int index);

private:
  struct TRow {
    std::string Sensor, Value, Unit;
    bool Heading = false;
  };
  std::vector<TRow> Rows();
  void ShowRows(const std::vector<TRow>& rows);

  QTableWidget* FTable;
  std::unique_ptr<TOvraInputValues> FInputs;
};

} // namespace plova
