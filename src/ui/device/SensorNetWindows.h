#pragma once
// The sensor bus's questions as windows: the search's progress window, the
// message dialog, the password box and the small reconnection notice.

#include "connection/SensorNet.h"

#include <QPointer>

class QDialog;
class QWidget;

namespace plova {

class TOvraProgressForm;

class TSensorNetWindows : public TOvraSensorNetUser {
public:
  explicit TSensorNetWindows(QWidget* parent) : FParent(parent) {}
  ~TSensorNetWindows() override;

  void SearchBegin(const std::string& title) override;
  bool SearchStep(const std::string& step, int perMille, const std::string& detail) override;
  void SearchEnd() override;
  void Inform(const std::string& text, const std::string& caption) override;
  void Error(const std::string& text, const std::string& caption) override;
  bool AskYesNo(const std::string& text, const std::string& caption, bool errorIcon) override;
  std::optional<std::string> AskPassword(const std::string& caption, const std::string& prompt) override;
  void AutoConnectState(const std::string& text) override;
  void AutoConnectDone() override;

private:
  QWidget* FParent;
  QPointer<TOvraProgressForm> FProgress;
  QPointer<QDialog> FAutoConnect;
};

} // namespace plova
