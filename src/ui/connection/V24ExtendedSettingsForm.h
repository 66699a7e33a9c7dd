#pragma once
// The interface dialog of the direct line: which serial port (from the list
// of the chosen scan mode, or any device path typed in), its baud rate, and
// the adapter on the port (plain line, CAN, I2C, SPI, HART modem) with the
// CAN bit rate or the I2C address where the adapter needs one.
//
// OK applies the choice to the connection object and, on a direct line,
// opens the port at once, so a wrong port or baud rate shows here and not at
// the first device request; a port that does not open brings the previous
// port and baud rate back and leaves the dialog open.

#include <QDialog>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

namespace plova {

class TOvraConnection;
class TRadioGroup;

// The extra ports of the connection's setting followed by the port it is
// set to, so the port in use (a pseudo-terminal given on the command line)
// is listed and searched like the others.
std::string ExtraPortsWithCurrent(const TOvraConnection& connection);

// One line of the port list.
struct TOvraPortChoice {
  std::string Path;  // "/dev/ttyUSB0"
  std::string Text;  // "ttyUSB0 (USB)", "ttyS0 (RS232) (assigned)"
};

// No Q_OBJECT: see TOvraConnectionForm.
class TOvraV24ExtendedSettingsForm : public QDialog {
public:
  static constexpr int kMinBaudrate = 300;
  static constexpr int kMaxBaudrate = 500000;

  // sysClassTty: where the kernel lists its ttys (tests point it elsewhere).
  explicit TOvraV24ExtendedSettingsForm(TOvraConnection& connection,
                                        std::filesystem::path sysClassTty = "/sys/class/tty",
                                        QWidget* parent = nullptr);

  // Scan modes: 0 the ports with a device behind them (USB or on-board)
  // and the extra ones, each tried for being in use; 1 every serial tty the
  // kernel knows that has a device node, tried the same way; 2 every serial
  // tty name the kernel knows, untested. The extra ports (setting and
  // PLOVA_EXTRA_PORTS) are in every list. heldHere: the port this program
  // holds open, never marked as in use.
  static std::vector<TOvraPortChoice> ListPorts(int scanMode, const std::string& extraPorts,
                                                const std::filesystem::path& sysClassTty,
                                                const std::string& heldHere = {});
  // The baud rate an adapter type runs at whatever the user enters, or 0.
  static int ForcedBaudrate(int portType);

  // Forgets the connected devices before the port is closed for the change.
  std::function<void()> OnForgetDevices;

  void ScanModeClick();
  void PortTypeChange();
  void OkLabelClick();

  // The device path chosen in the list or typed in.
  std::string ChosenPath() const;

  QComboBox* PortBox() const { return FPortBox; }
  QComboBox* BaudBox() const { return FBaudBox; }
  QComboBox* PortTypeBox() const { return FPortTypeBox; }
  QComboBox* CanBitrateBox() const { return FCanBitrateBox; }
  QLineEdit* I2CAddressEdit() const { return FI2CAddressEdit; }
  TRadioGroup* ScanModeGroup() const { return FScanMode; }
  QLabel* BaudNoteLabel() const { return FBaudNote; }

private:
  void FillPortList(const std::string& select);
  bool ReadI2CAddress(int& address);

  TOvraConnection& FConnection;
  std::filesystem::path FSysClassTty;
  std::vector<TOvraPortChoice> FPorts;
  QComboBox* FPortBox;
  QComboBox* FBaudBox;
  QComboBox* FPortTypeBox;
  QComboBox* FCanBitrateBox;
  QLineEdit* FI2CAddressEdit;
  QLabel* FCanBitrateLabel;
  QLabel* FI2CAddressLabel;
  QLabel* FBaudNote;
  TRadioGroup* FScanMode;
};

} // namespace plova
