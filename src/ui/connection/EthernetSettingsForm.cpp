#include "ui/connection/EthernetSettingsForm.h"

#include "base/FormatSettings.h"
#include "base/Texts.h"
#include "connection/Connection.h"
#include "ui/common/EntryChecks.h"

#include <QLineEdit>

namespace plova {

namespace {
constexpr int kTextBook = 717;  // "Address list"
} // namespace

TOvraEthernetSettingsForm::TOvraEthernetSettingsForm(TOvraConnection& connection, QWidget* parent)
    : TOvraBookFieldForm(connection.AddressBook(), true, kTextBase, kTextBook, connection.IpAddress(), connection.IpPort(),
                         false, parent),
      FConnection(connection) {
  setObjectName("OvraEthernetSettingsForm");
}

bool TOvraEthernetSettingsForm::CheckEntries(const std::string&, const std::string& value, const std::string&) {
  // A host name or address: something to connect to, without blanks or
  // control characters.
  std::string message;
  if (value.empty()) message = GetLibText(lib::EntryEmpty);
  for (unsigned char c : value)
    if (c <= 0x20 || c == 0x7F) message = GetLibText(lib::IllegalChars);
  if (!ReportEntryCheck(Field(), message)) return false;
  return CheckFixValue(SecondField(), 0, 65535, 1, TFormatSettings{});
}

void TOvraEthernetSettingsForm::Store(const std::string& value, const std::string& second) {
  FConnection.SetIpAddress(value);
  FConnection.SetIpPort(second);
}

} // namespace plova
