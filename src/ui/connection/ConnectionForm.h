#pragma once
// The connection window: which route reaches the devices (direct line,
// modem, network), the route's settings at a glance, opening the port or
// link, connecting and disconnecting the devices, and the state line
// ("Connected with: …" or "No connection exists").
//
// The devices themselves belong to the sensor bus, which the main window
// owns; the window reaches it through three small functions, so it stays a
// view of the connection object.

#include <QDialog>

#include <cstdint>

#include <filesystem>
#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QRadioButton;
class QTimer;

namespace plova {

class TOvraConnection;
enum class TOvraConnectionMode : uint8_t;

// No Q_OBJECT: the window declares no signals or slots, and without a
// meta-object its code (and the connection library under it) is linked only
// into programs that open it.
class TOvraConnectionForm : public QDialog {
public:
  static constexpr int kRemoteRefreshMs = 3000;

  explicit TOvraConnectionForm(TOvraConnection& connection, QWidget* parent = nullptr);

  // Connects the devices on the open link; true when one answered.
  std::function<bool()> OnConnectDevices;
  // Forgets the connected devices (before the link closes).
  std::function<void()> OnForgetDevices;
  // The connected devices' text ("OVRA-TH 000815", "2 Sensors"), empty
  // when none is connected.
  std::function<std::string()> DevicesText;

  void ConnectionRadioButtonClick();
  void x10xOpenPortLabelClick();
  void x4xConnectLabelClick();
  void x5xDisconnectLabelClick();
  // The device search over the serial ports (the kernel's and the extra
  // ones); the chosen device's port and baud rate become the connection's,
  // and without a choice the previous ones stay.
  void SearchDevicesLabelClick();
  // The settings of the chosen route: the interface dialog for the direct
  // line (and a modem route running the remote protocol on the cable), the
  // modem or the network settings for the others.
  void x18xSettingsLabelClick();
  // Where the kernel lists its ttys (tests point it elsewhere).
  std::filesystem::path SysClassTty = "/sys/class/tty";
  // Shows the mode's settings, the port state and the device state again.
  void Refresh();
  // OK: keeps the auto-connect choice where it is offered, and ends the
  // link of the route the window opened with when another was chosen.
  void accept() override;
  // Cancel: a route that was only chosen, never opened, connected or set
  // up, goes back to the one the window opened with.
  void reject() override;

  QLabel* StateLabel() const { return FStateLabel; }
  QLabel* RouteLabel() const { return FRouteLabel; }
  QRadioButton* ModeButton(TOvraConnectionMode mode) const { return FModeButtons[static_cast<int>(mode)]; }
  QCheckBox* AutoConnectBox() const { return FAutoConnect; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  // Takes down the link of the given route (forgetting its devices), and
  // comes back to the route now chosen.
  void EndRoute(TOvraConnectionMode mode);
  // Runs one link action; a failure is shown in the message dialog.
  bool RunOnLink(const std::function<void()>& action);

  TOvraConnection& FConnection;
  QRadioButton* FModeButtons[3];
  QLabel* FRouteLabel;
  QLabel* FStateLabel;
  QLabel* FStateMark;
  QCheckBox* FAutoConnect;
  QTimer* FTimer;
  TOvraConnectionMode FStartMode{};
  // Open, Connect, Disconnect, the search or the settings ran here.
  bool FLinkTouched = false;
};

} // namespace plova
