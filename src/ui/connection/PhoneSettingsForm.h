#pragma once
// The modem route's settings: the number to dial (with its phone-book
// name) and the SIM PIN. The PIN field is masked and the PIN goes nowhere
// but the connection's settings: no message or text ever shows it.

#include "ui/connection/BookFieldForm.h"

namespace plova {

class TOvraConnection;

class TOvraPhoneSettingsForm : public TOvraBookFieldForm {
public:
  explicit TOvraPhoneSettingsForm(TOvraConnection& connection, QWidget* parent = nullptr);

  // The message for what is wrong in the current language, or an empty
  // text when the entry is good. A number may not hold a control
  // character or ";" (the modem would take it as a command); a PIN is empty
  // (a SIM without PIN lock) or 4 to 8 digits.
  static std::string CheckPhoneField(const std::string& field);
  static std::string CheckPin(const std::string& pin);

protected:
  bool CheckEntries(const std::string& field, const std::string& value, const std::string& second) override;
  void Store(const std::string& value, const std::string& second) override;

private:
  TOvraConnection& FConnection;
};

} // namespace plova
