/*
 * Network-route settings dialog built on the shared book-and-field form. The constructor hands it
 * the connection's address book, IP address and port, CheckEntries vets the two entries, and Store
 * writes them back to the connection.
 */
#include "ui/connection/EthernetSettingsForm.h"

#include "base/FormatSettings.h"
#include "base/Texts.h"
#include "connection/Connection.h"
#include "ui/common/EntryChecks.h"

#include <QLineEdit>

#include <string>

namespace plova {

TOvraEthernetSettingsForm::TOvraEthernetSettingsForm(TOvraConnection& connection, QWidget* parent)
    : TOvraBookFieldForm(connection.AddressBook(), true, txt::NetworkSettingsFirst, txt::AddressList, connection.IpAddress(), connection.IpPort(),
                         false, parent),
      FConnection(connection) {
  setObjectName("OvraEthernetSettingsForm");
}

bool TOvraEthernetSettingsForm::CheckEntries(const std::string&, const std::string& value, const std::string& second) {
  // A host name or address: something to connect to, without blanks or
  // control characters.
  std::string message;
  // An empty entry gets the empty-entry message, and a blank or control character anywhere
  // replaces it with the illegal-characters one; the host is reported before the port is looked
  // at.
  if (value.empty()) message = GetLibText(lib::EntryEmpty);
  for (unsigned char c : value)
    if (c <= 0x20 || c == 0x7F) message = GetLibText(lib::IllegalChars);
  if (!ReportEntryCheck(Field(), message)) return false;
  // The port must lie in 0 to 65535 before the whole-number test below runs.
  if (!CheckFixValue(SecondField(), 0, 65535, 1, TFormatSettings{})) return false;
  bool whole = false;
  QString::fromLatin1(second.data(), static_cast<int>(second.size())).toInt(&whole);  // not "502.5" or "5e2"
  return ReportEntryCheck(SecondField(), whole ? std::string() : GetLibText(lib::IllegalChars));
}

void TOvraEthernetSettingsForm::Store(const std::string& value, const std::string& second) {
  FConnection.SetIpAddress(value);
  // Stored as the plain number ("0502" and "502" are one port).
  FConnection.SetIpPort(std::to_string(QString::fromLatin1(second.data(), static_cast<int>(second.size())).toInt()));
}

} // namespace plova
