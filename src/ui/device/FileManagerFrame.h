#pragma once
// The two-pane file page of the device window: the files a device keeps on
// the left, the matching files of a workstation folder on the right, the
// transfer buttons between them. What the recordings and the configuration
// file pages have in common lives here: the lists and their placeholder,
// selection and enabling, sorting by a column header, the folder choice,
// deleting workstation files and the two naming helpers.

#include "ovra/sensor/FileListLines.h"
#include "ui/device/SensorPage.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace plova {

class TApplicationConfig;

class TOvraFileManagerFrame : public TOvraSensorPage {
  Q_OBJECT
public:
  // Questions and messages go through these when set (tests answer them);
  // otherwise the page shows its dialogs.
  struct TQuestions {
    std::function<void(const std::string& text, bool error)> Show;
    std::function<bool(const std::string& text)> Confirm;
    std::function<std::optional<std::string>(const std::string& prompt)> AskText;
    std::function<std::optional<std::filesystem::path>(const std::filesystem::path& start)> AskFolder;
  } Questions;

  TOvraFileManagerFrame(TOvraSensorNet& net, TApplicationConfig* config, QWidget* parent);

  // Enables "Öffnen", "Löschen" and the transfer buttons from the lists and
  // their selections.
  void RefreshControls();
  void FillFolderList(const std::string& extensions);
  void SetDeviceLines(std::vector<TFileLine> lines);
  void DeleteSelectedFiles();
  void ChooseFolder();
  int FirstFreeNumber(const std::string& baseName, const std::string& extension);
  // 0 accepted (name set), 1 cancelled, 2 unusable name.
  int AskNewFileName(const std::string& prompt, std::string& name);
  bool DeviceSelected() const;
  bool FolderSelected() const;
  // The directory indices of the selected device lines, in list order.
  std::vector<int> SelectedDeviceEntries() const;
  std::vector<std::string> SelectedFolderFiles() const;
  void SelectDeviceRows(const std::vector<int>& rows);
  void SelectFolderRows(const std::vector<int>& rows);
  // A click on a header: column 0 or 1 the name header, the last the date.
  void SortDeviceList(bool byDate);
  void SortFolderList(bool byDate);

  std::filesystem::path Folder() const { return FFolder; }
  void SetFolder(const std::filesystem::path& folder);
  const std::vector<TFileLine>& DeviceLines() const { return FDeviceLines; }
  const std::vector<TFileLine>& FolderLines() const { return FFolderLines; }
  const TFileListSort& SortState() const { return FSort; }

  QTreeWidget* DeviceList() const { return FDeviceList; }
  QTreeWidget* FolderList() const { return FFolderList; }
  QLabel* OpenCommand() const { return FOpen; }
  QLabel* DeleteCommand() const { return FDelete; }
  QLabel* RefreshCommand() const { return FRefresh; }
  QPushButton* ToFolderButton() const { return FToFolder; }
  QPushButton* ToDeviceButton() const { return FToDevice; }
  QComboBox* NameOptionBox() const { return FNameOption; }

protected:
  // Shows a message (information or error) through Questions or a dialog.
  void Show(const std::string& text, bool error);
  bool Confirm(const std::string& text);
  // Both lists again, then the recorded sorts; the derived page fills the
  // device side.
  virtual void RefreshLists() {}
  void ReapplySorts();
  void SetTitle(const std::string& text);
  void SetDeviceName(const std::string& name);
  // The row of commands below the lists; the derived page adds its own.
  QWidget* CommandRow() const { return FCommandRow; }
  QLabel* AddCommand(const char* name, int textId, std::function<void()> click);
  TApplicationConfig* Config() const { return FConfig; }
  TFormatSettings FormatSettings() const;

private:
  void ShowLines(QTreeWidget* list, const std::vector<TFileLine>& lines);
  std::vector<int> SelectedRows(const QTreeWidget* list) const;

  TApplicationConfig* FConfig;
  std::filesystem::path FFolder;
  std::vector<TFileLine> FDeviceLines;
  std::vector<TFileLine> FFolderLines;
  TFileListSort FSort;
  QLabel* FTitle = nullptr;
  QLabel* FSensorName = nullptr;
  QLabel* FFolderPath = nullptr;
  QTreeWidget* FDeviceList = nullptr;
  QTreeWidget* FFolderList = nullptr;
  QPushButton* FToFolder = nullptr;
  QPushButton* FToDevice = nullptr;
  QComboBox* FNameOption = nullptr;
  QWidget* FCommandRow = nullptr;
  QLabel* FOpen = nullptr;
  QLabel* FDelete = nullptr;
  QLabel* FRefresh = nullptr;
};

} // namespace plova
