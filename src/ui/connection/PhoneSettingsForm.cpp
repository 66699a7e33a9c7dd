/*
 * Modem-route settings dialog built on the shared book-and-field form, holding the phone book, the
 * number and the PIN. CheckEntries runs the two static checks, and Store writes both values to the
 * connection.
 */
#include "ui/connection/PhoneSettingsForm.h"

#include "base/Texts.h"
#include "connection/Connection.h"
#include "ui/common/EntryChecks.h"

#include <QLineEdit>

namespace plova {

TOvraPhoneSettingsForm::TOvraPhoneSettingsForm(TOvraConnection& connection, QWidget* parent)
    : TOvraBookFieldForm(connection.PhoneBook(), false, txt::ModemSettingsFirst, txt::PhoneList, connection.PhoneNumber(), connection.Pin(),
                         true, parent),
      FConnection(connection) {
  setObjectName("OvraPhoneSettingsForm");
}

std::string TOvraPhoneSettingsForm::CheckPhoneField(const std::string& field) {
  for (unsigned char c : field)
    if (c < 0x20 || c == 0x7F || c == ';') return GetLibText(lib::IllegalChars);
  return {};
}

std::string TOvraPhoneSettingsForm::CheckPin(const std::string& pin) {
  if (pin.empty()) return {};
  if (pin.size() < 4 || pin.size() > 8) return GetText(txt::PinRefused);
  for (char c : pin)
    if (c < '0' || c > '9') return GetText(txt::PinRefused);
  return {};
}

bool TOvraPhoneSettingsForm::CheckEntries(const std::string& field, const std::string&, const std::string& second) {
  // The && short-circuits, so the PIN is checked and marked only once the number passes.
  return ReportEntryCheck(Field(), CheckPhoneField(field)) && ReportEntryCheck(SecondField(), CheckPin(second));
}

void TOvraPhoneSettingsForm::Store(const std::string& value, const std::string& second) {
  FConnection.SetPhoneNumber(value);
  FConnection.SetPin(second);
}

} // namespace plova
