#pragma once
// The list of devices the port search found. Each line names the device, its
// port and baud rate; clicking a line applies it to the connection at once
// (the interface dialog shows the choice), a double click or Apply takes it
// and closes the window with OK. Cancel closes without a choice, and the
// interface dialog then restores its previous port and baud rate.

#include "connection/PortSearch.h"

#include <QDialog>

#include <functional>
#include <vector>

class QLabel;
class QListWidget;

namespace plova {

class TOvraSensorSearchResultForm : public QDialog {
  Q_OBJECT
public:
  // onApply receives each device the user picks (the first one at once).
  TOvraSensorSearchResultForm(std::vector<TOvraFoundDevice> devices,
                              std::function<void(const TOvraFoundDevice&)> onApply, QWidget* parent = nullptr);

  void ResultListBoxClick();
  void ApplyLabelClick();
  void CancelLabelClick();

  QListWidget* ResultListBox() const { return FList; }
  // The device taken with Apply, or nullptr.
  const TOvraFoundDevice* Chosen() const { return FChosen; }

private:
  void ApplySelected();

  std::vector<TOvraFoundDevice> FDevices;
  std::function<void(const TOvraFoundDevice&)> FOnApply;
  QListWidget* FList;
  const TOvraFoundDevice* FChosen = nullptr;
};

} // namespace plova
