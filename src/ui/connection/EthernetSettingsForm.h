#pragma once
// The network route's settings: the master unit's IP address (with its
// address-book name) and TCP port.

#include "ui/connection/BookFieldForm.h"

namespace plova {

class TOvraConnection;

class TOvraEthernetSettingsForm : public TOvraBookFieldForm {
public:
  explicit TOvraEthernetSettingsForm(TOvraConnection& connection, QWidget* parent = nullptr);

protected:
  bool CheckEntries(const std::string& field, const std::string& value, const std::string& second) override;
  void Store(const std::string& value, const std::string& second) override;

private:
  TOvraConnection& FConnection;
};

} // namespace plova
