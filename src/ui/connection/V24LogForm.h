#pragma once
// The traffic log window of the direct link: every frame and special
// sequence as one line, the response-time statistics above them, and the
// bytes of the selected line decoded below. Opening it switches the
// connector's log on and resets the statistics; closing it switches both off.
//
// The connector may log from its transfer worker: lines and statistics reach
// the window only as posts to the UI thread, never as calls into widgets.

#include <QWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QListWidget;

namespace plova {

class TOvraV24Connector;
class TOvraV24Log;
class TOvraV24MessageForm;
struct TOvraV24MonitorStats;

class TOvraV24LogForm : public QWidget {
  Q_OBJECT
public:
  // Closing the window frees it (and so switches the log off): keep it in a
  // QPointer, or use Open.
  explicit TOvraV24LogForm(TOvraV24Connector& connector, QWidget* parent = nullptr);
  ~TOvraV24LogForm() override;

  // The connector's log window, shown and raised; made when there is none
  // yet (one per connector).
  static TOvraV24LogForm* Open(TOvraV24Connector& connector, QWidget* parent = nullptr);
  // The open log window of the connector, or nullptr.
  static TOvraV24LogForm* Find(const TOvraV24Connector& connector);
  TOvraV24Connector& Connector() const { return FConnector; }

  // The log file: every line ended by CR LF, Latin-1 as logged.
  static std::string LogFileText(const std::vector<std::string>& lines);
  // Writes the log safely; raises EFileError when it cannot.
  void SaveToFile(const std::filesystem::path& path) const;

  // Command handlers, named after their labels.
  void ClearLabelClick();
  void SaveLabelClick();
  void ManualLabelClick();

  QListWidget* LogList() const { return FLogList; }
  QListWidget* DetailList() const { return FDetailList; }
  QLabel* StatisticsLabel() const { return FStatisticsLabel; }
  TOvraV24MessageForm* MessageForm() const;

private:
  void LinesAdded();
  void ShowStats(const TOvraV24MonitorStats& s);
  void LogListRowChanged(int row);

  TOvraV24Connector& FConnector;
  std::unique_ptr<TOvraV24Log> FLog;
  QListWidget* FLogList;
  QListWidget* FDetailList;
  QLabel* FStatisticsLabel;
  bool FRefreshPosted = false;
};

} // namespace plova
