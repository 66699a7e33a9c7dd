/*
 * Runs the shared part of the device window's two-pane file pages: device files on the left,
 * workstation folder files on the right, transfer buttons between them and a row of commands
 * below. Derived pages pass the device directory to SetDeviceLines, and FillFolderList reads the
 * folder; both are kept as TFileLine vectors and drawn by ShowLines. FSort reorders those vectors
 * when a header is clicked, and ReapplySorts repeats the recorded sorts after a reload. Each
 * selection change runs RefreshControls, which enables the commands and transfer buttons.
 * Questions, when set, answers every message and prompt in place of the dialogs.
 */
#include "ui/device/FileManagerFrame.h"

#include "base/FilenameParser.h"
#include "base/Format.h"
#include "base/Texts.h"
#include "connection/SensorNet.h"
#include "ovra/sensor/FormattedLines.h"
#include "ui/common/ApplyTexts.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/Latin1.h"
#include "ui/common/MessageDialog.h"
#include "ui/common/PromptBox.h"
#include "ui/common/SystemFormat.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <set>

#include <fcntl.h>
#include <unistd.h>

namespace plova {

namespace fs = std::filesystem;

namespace {

// Converts with Qt's local 8-bit file name decoding, so folder labels and dialogs show the same
// spelling the file system uses.
QString PathText(const fs::path& p) { return QFile::decodeName(QByteArray::fromStdString(p.string())); }

// Shows the wait cursor for the lifetime of the object, so it is restored on every way out of the
// scope, an exception included; copying is forbidden so one set is matched by exactly one restore.
class TWaitCursor {
public:
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// A flat, multi-select list whose headers take clicks but show no sort arrow: sorting is done on
// the line vectors by FSort, not by Qt.
QTreeWidget* MakeList(QWidget* parent, const char* name, const QStringList& headers) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName(name);
  list->setRootIsDecorated(false);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setColumnCount(static_cast<int>(headers.size()));
  list->setHeaderLabels(headers);
  list->header()->setSectionsClickable(true);
  list->header()->setSortIndicatorShown(false);
  list->setAllColumnsShowFocus(true);
  return list;
}

} // namespace

TOvraFileManagerFrame::TOvraFileManagerFrame(TOvraSensorNet& net, TApplicationConfig* config, QWidget* parent)
    : TOvraSensorPage(net, parent), FConfig(config) {
  // The captions below come from the texts by object name, so the object names set on each widget
  // must stay as they are.
  MarkOwnTextBase(this);
  FTitle = new QLabel(this);
  FTitle->setObjectName("TopLabel");
  FTitle->setTextFormat(Qt::PlainText);
  QFont bold = FTitle->font();
  bold.setBold(true);
  bold.setPointSize(bold.pointSize() + 2);
  FTitle->setFont(bold);
  layout()->addWidget(FTitle);

  auto* panes = new QGridLayout;
  auto* sensorCaption = new QLabel(L1(GetText(txt::FilesSensor)), this);
  sensorCaption->setObjectName("SensorCaptionLabel");
  FSensorName = new QLabel(this);
  FSensorName->setObjectName("SensorNameLabel");
  FSensorName->setTextFormat(Qt::PlainText);
  auto* sensorHead = new QHBoxLayout;
  sensorHead->addWidget(sensorCaption);
  sensorHead->addWidget(FSensorName, 1);
  panes->addLayout(sensorHead, 0, 0);

  auto* folderCaption = new QLabel(L1(GetText(txt::FilesFolder)), this);
  folderCaption->setObjectName("FolderCaptionLabel");
  FFolderPath = new QLabel(this);
  FFolderPath->setObjectName("FolderPathLabel");
  FFolderPath->setTextFormat(Qt::PlainText);
  FFolderPath->setMinimumWidth(40);
  auto* chooseFolder = new QPushButton("...", this);
  chooseFolder->setObjectName("NewFolderPathSpeedButton");
  chooseFolder->setFixedWidth(32);
  auto* folderHead = new QHBoxLayout;
  folderHead->addWidget(folderCaption);
  folderHead->addWidget(FFolderPath, 1);
  folderHead->addWidget(chooseFolder);
  panes->addLayout(folderHead, 0, 2);

  // Device columns are name/number, an untitled column and date; the date is column 2, which the
  // header click handler relies on.
  FDeviceList = MakeList(this, "SensorListBox",
                         {L1(GetText(txt::FilesNameNumber)), QString(), L1(GetText(txt::FilesDate))});
  FFolderList = MakeList(this, "FolderListBox", {L1(GetText(txt::FilesName)), L1(GetText(txt::FilesDate))});
  panes->addWidget(FDeviceList, 1, 0);
  panes->addWidget(FFolderList, 1, 2);
  auto* transfer = new QVBoxLayout;
  transfer->addStretch(1);
  FToFolder = new QPushButton(">", this);
  FToFolder->setObjectName("SensorToFolderButton");
  FToDevice = new QPushButton("<", this);
  FToDevice->setObjectName("FolderToSensorButton");
  for (QPushButton* b : {FToFolder, FToDevice}) {
    b->setFixedWidth(36);
    transfer->addWidget(b);
  }
  transfer->addStretch(1);
  panes->addLayout(transfer, 1, 1);
  // Column 0 (device) and column 2 (folder) share the spare width 3:2; the button column keeps its
  // fixed width.
  panes->setColumnStretch(0, 3);
  panes->setColumnStretch(2, 2);
  // This cast needs the base page's layout to be a QBoxLayout; the stretch factor 1 gives the
  // panes the spare height.
  static_cast<QBoxLayout*>(layout())->addLayout(panes, 1);

  FNameOption = new QComboBox(this);
  FNameOption->setObjectName("x23x26xNewNameOptionComboBox");
  layout()->addWidget(FNameOption);

  FCommandRow = new QWidget(this);
  FCommandRow->setObjectName("CommandPanel");
  auto* commands = new QHBoxLayout(FCommandRow);
  commands->setContentsMargins(0, 0, 0, 0);
  layout()->addWidget(FCommandRow);
  FOpen = AddCommand("x1xOpenLabel", txt::FilesOpen, nullptr);
  FDelete = AddCommand("x2xDeleteLabel", txt::FilesDelete, nullptr);
  // Open and Delete get no handler here; only Refresh is wired, to the virtual RefreshLists.
  FRefresh = AddCommand("x3xRefreshLabel", txt::FilesRefresh, [this] { RefreshLists(); });
  // This closing stretch keeps the commands left-aligned, and AddCommand inserts later commands in
  // front of it.
  commands->addStretch(1);

  ApplyTexts(this, txt::FilesFirst);
  // Set after ApplyTexts, so the first name option is the one chosen when the page opens.
  FNameOption->setCurrentIndex(0);

  // At most one list has a selection: a click in one clears the other.
  connect(FDeviceList, &QTreeWidget::itemPressed, this, [this] { FFolderList->clearSelection(); });
  connect(FFolderList, &QTreeWidget::itemPressed, this, [this] { FDeviceList->clearSelection(); });
  // The itemPressed handlers only catch mouse presses; this also clears the other list when a
  // selection arrives by keyboard or by code.
  connect(FDeviceList, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (!FDeviceList->selectedItems().isEmpty()) FFolderList->clearSelection();
    RefreshControls();
  });
  connect(FFolderList, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (!FFolderList->selectedItems().isEmpty()) FDeviceList->clearSelection();
    RefreshControls();
  });
  // Device list: section 2 sorts by date, sections 0 and 1 by name; the folder list has its date
  // in section 1.
  connect(FDeviceList->header(), &QHeaderView::sectionClicked, this,
          [this](int section) { SortDeviceList(section == 2); });
  connect(FFolderList->header(), &QHeaderView::sectionClicked, this,
          [this](int section) { SortFolderList(section == 1); });
  connect(chooseFolder, &QPushButton::clicked, this, [this] { ChooseFolder(); });
  // Both lists are still empty here, so this leaves Open, Delete and both transfer buttons
  // disabled.
  RefreshControls();
}

// Creates one clickable command label; with an empty click function the label stays unwired and
// the derived page connects it itself.
QLabel* TOvraFileManagerFrame::AddCommand(const char* name, int textId, std::function<void()> click) {
  QLabel* label = MakeCommandLabel(FCommandRow, name, L1(NormaliseLabelCaption(GetText(textId))));
  if (click) OnLabelClick(label, std::move(click));
  auto* row = static_cast<QHBoxLayout*>(FCommandRow->layout());
  // Before the closing stretch once it is there.
  const int at = row->count() > 0 && row->itemAt(row->count() - 1)->spacerItem() ? row->count() - 1 : row->count();
  row->insertWidget(at, label);
  return label;
}

TFormatSettings TOvraFileManagerFrame::FormatSettings() const { return SystemFormatSettings(); }

void TOvraFileManagerFrame::SetTitle(const std::string& text) { FTitle->setText(L1(text)); }

void TOvraFileManagerFrame::SetDeviceName(const std::string& name) { FSensorName->setText(L1(name)); }

// A Questions.Show hook takes the message in place of the dialog; error only chooses the error or
// information icon.
void TOvraFileManagerFrame::Show(const std::string& text, bool error) {
  if (Questions.Show) {
    Questions.Show(text, error);
    return;
  }
  ShowMessageDialog(text, "", error ? TMsgIcon::Error : TMsgIcon::Information, mb::Ok, {}, this);
}

bool TOvraFileManagerFrame::Confirm(const std::string& text) {
  if (Questions.Confirm) return Questions.Confirm(text);
  // Any answer other than Yes, closing the dialog included, counts as no.
  return ShowMessageDialog(text, "", TMsgIcon::Question, mb::Yes | mb::No, {}, this) == mr::Yes;
}

// ------------------------------------------------------------------ lists

void TOvraFileManagerFrame::ShowLines(QTreeWidget* list, const std::vector<TFileLine>& lines) {
  // Rebuilds every row from the given lines, so the selection of this list is lost on each call.
  list->clear();
  // A list without files holds one placeholder line, shown as a single spanned row.
  const bool files = ListHasFiles(lines);
  for (size_t row = 0; row < lines.size(); ++row) {
    auto* item = new QTreeWidgetItem(list);
    std::vector<std::string> cols = LineColumns(LineBody(lines[row].Text));
    if (!files) {
      // The placeholder stands alone across the list.
      item->setText(0, L1(cols.empty() ? std::string() : cols[0]));
      item->setFirstColumnSpanned(true);
      continue;
    }
    // Surplus columns beyond the list's column count are dropped, and each cell loses its
    // surrounding blanks.
    for (size_t c = 0; c < cols.size() && static_cast<int>(c) < list->columnCount(); ++c) {
      std::string text = cols[c];
      while (!text.empty() && text.back() == ' ') text.pop_back();
      while (!text.empty() && text.front() == ' ') text.erase(0, 1);
      item->setText(static_cast<int>(c), L1(text));
    }
    // Column 1 of the device list is right-aligned.
    if (list == FDeviceList) item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  }
  // Each column at least as wide as its header text.
  for (int c = 0; c < list->columnCount(); ++c) {
    list->resizeColumnToContents(c);
    // The 10 pixels are room beside the header text; a column is widened only when its contents
    // are narrower than the header.
    const int header = list->fontMetrics().horizontalAdvance(list->headerItem()->text(c)) + 10;
    if (list->columnWidth(c) < header) list->setColumnWidth(c, header);
  }
  // A new row set can change whether the list has files, so the buttons are re-evaluated.
  RefreshControls();
}

void TOvraFileManagerFrame::SetDeviceLines(std::vector<TFileLine> lines) {
  FDeviceLines = std::move(lines);
  ShowLines(FDeviceList, FDeviceLines);
}

void TOvraFileManagerFrame::SetFolder(const fs::path& folder) {
  FFolder = folder;
  FFolderPath->setText(PathText(folder));
  FFolderPath->setToolTip(PathText(folder));
}

void TOvraFileManagerFrame::FillFolderList(const std::string& extensions) {
  TWaitCursor wait;
  std::error_code ec;
  // The same error code serves both calls; a failing check counts as no directory.
  if (FFolder.empty() || !fs::is_directory(FFolder, ec)) {
    const fs::path shown = FFolder;
    // The fallback is the process's working directory; a failure here leaves the folder empty.
    const fs::path fallback = fs::current_path(ec);
    SetFolder(fallback);
    // Reported as information, and only when a folder had been set before, so the first fill with
    // no folder stays silent.
    if (!shown.empty()) Show(Format(GetText(txt::FilesFolderGone), {shown.string()}), false);
  }
  FFolderLines = ListFolderFiles(FFolder, extensions, FormatSettings());
  ShowLines(FFolderList, FFolderLines);
}

// Re-sorts both vectors by the order last chosen for each list, then redraws both lists.
void TOvraFileManagerFrame::ReapplySorts() {
  const TFormatSettings fs = FormatSettings();
  FSort.Reapply(TFileListSort::kDeviceList, FDeviceLines, fs);
  FSort.Reapply(TFileListSort::kFolderList, FFolderLines, fs);
  ShowLines(FDeviceList, FDeviceLines);
  ShowLines(FFolderList, FFolderLines);
}

void TOvraFileManagerFrame::SortDeviceList(bool byDate) {
  // Click decides the new order from the stored state for this list and the column kind, and sorts
  // FDeviceLines in place.
  FSort.Click(TFileListSort::kDeviceList, byDate, FDeviceLines, FormatSettings());
  ShowLines(FDeviceList, FDeviceLines);
}

void TOvraFileManagerFrame::SortFolderList(bool byDate) {
  FSort.Click(TFileListSort::kFolderList, byDate, FFolderLines, FormatSettings());
  ShowLines(FFolderList, FFolderLines);
}

// Row numbers in list order; they match indices into the line vectors because ShowLines makes one
// row per line.
std::vector<int> TOvraFileManagerFrame::SelectedRows(const QTreeWidget* list) const {
  std::vector<int> rows;
  for (int r = 0; r < list->topLevelItemCount(); ++r)
    if (list->topLevelItem(r)->isSelected()) rows.push_back(r);
  return rows;
}

bool TOvraFileManagerFrame::DeviceSelected() const { return !SelectedRows(FDeviceList).empty(); }
bool TOvraFileManagerFrame::FolderSelected() const { return !SelectedRows(FFolderList).empty(); }

// Empty while the list shows only its placeholder; the size check skips rows that have no line
// behind them.
std::vector<int> TOvraFileManagerFrame::SelectedDeviceEntries() const {
  std::vector<int> entries;
  if (!ListHasFiles(FDeviceLines)) return entries;
  for (int r : SelectedRows(FDeviceList))
    if (r < static_cast<int>(FDeviceLines.size())) entries.push_back(FDeviceLines[static_cast<size_t>(r)].Index);
  return entries;
}

std::vector<std::string> TOvraFileManagerFrame::SelectedFolderFiles() const {
  std::vector<std::string> names;
  if (!ListHasFiles(FFolderLines)) return names;
  for (int r : SelectedRows(FFolderList))
    if (r < static_cast<int>(FFolderLines.size())) names.push_back(FileLineName(FFolderLines[static_cast<size_t>(r)]));
  return names;
}

// Rows with no item are ignored; calling this raises itemSelectionChanged, which runs
// RefreshControls.
void TOvraFileManagerFrame::SelectDeviceRows(const std::vector<int>& rows) {
  FDeviceList->clearSelection();
  for (int r : rows)
    if (QTreeWidgetItem* item = FDeviceList->topLevelItem(r)) item->setSelected(true);
}

void TOvraFileManagerFrame::SelectFolderRows(const std::vector<int>& rows) {
  FFolderList->clearSelection();
  for (int r : rows)
    if (QTreeWidgetItem* item = FFolderList->topLevelItem(r)) item->setSelected(true);
}

void TOvraFileManagerFrame::RefreshControls() {
  const bool deviceFiles = ListHasFiles(FDeviceLines);
  const bool folderFiles = ListHasFiles(FFolderLines);
  const bool deviceSelected = DeviceSelected();
  const bool folderSelected = FolderSelected();
  // Open and Delete need a selection in a list that really holds files; a selected placeholder
  // enables nothing.
  const bool commands = (deviceFiles && deviceSelected) || (folderFiles && folderSelected);
  FOpen->setEnabled(commands);
  FDelete->setEnabled(commands);
  // At most one list has a selection, so only the button leading away from it can be enabled: a
  // selected device file enables ">" and never "<".
  if (deviceSelected) {
    FToFolder->setEnabled(deviceFiles);
    FToDevice->setEnabled(false);
  } else if (folderSelected) {
    FToDevice->setEnabled(folderFiles);
    FToFolder->setEnabled(false);
  } else {
    FToFolder->setEnabled(false);
    FToDevice->setEnabled(false);
  }
}

// ------------------------------------------------------------------ workstation files

void TOvraFileManagerFrame::DeleteSelectedFiles() {
  // The names come from the lines, so a selection of the placeholder yields none and nothing
  // happens.
  const std::vector<std::string> names = SelectedFolderFiles();
  if (names.empty()) return;
  std::set<std::string> deleted;
  {
    TWaitCursor wait;
    // A file counts as deleted only when remove reports it removed with no error; a file already
    // gone counts as failed.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
      std::error_code ec;
      try {
        if (fs::remove(PathInFolder(FFolder, *it), ec) && !ec) deleted.insert(*it);
      } catch (const std::exception&) {
        // A name that would leave the folder is never deleted.
      }
    }
  }
  // What is gone leaves the list; what failed stays listed.
  std::vector<TFileLine> kept;
  for (const TFileLine& line : FFolderLines)
    if (!deleted.count(FileLineName(line))) kept.push_back(line);
  // An emptied folder shows the placeholder with index -1, keeping the rule that a list is never
  // without a line.
  if (kept.empty()) kept.push_back({FileListPlaceholder(), -1});
  FFolderLines = std::move(kept);
  ShowLines(FFolderList, FFolderLines);
  // Any file left undeleted turns the whole message into an error.
  const bool failed = deleted.size() != names.size();
  Show(GetText(failed ? txt::FilesNotDeleted : txt::FilesDeleted), failed);
}

void TOvraFileManagerFrame::ChooseFolder() {
  // Clearing both selections first runs RefreshControls, so no transfer or command stays enabled
  // on the old folder's rows.
  FDeviceList->clearSelection();
  FFolderList->clearSelection();
  std::optional<fs::path> chosen;
  if (Questions.AskFolder) {
    chosen = Questions.AskFolder(FFolder);
  } else {
    const QString dir = QFileDialog::getExistingDirectory(this, QString(), PathText(FFolder));
    // Turned back into the local 8-bit encoding, the reverse of PathText.
    if (!dir.isEmpty()) chosen = fs::path(QFile::encodeName(dir).toStdString());
  }
  if (!chosen) return;
  SetFolder(*chosen);
  std::error_code ec;
  // The process working directory follows the chosen folder; a failure is ignored, and FFolder is
  // set either way.
  fs::current_path(*chosen, ec);
  // The base RefreshLists does nothing; a derived page reloads both lists here.
  RefreshLists();
}

int TOvraFileManagerFrame::FirstFreeNumber(const std::string& baseName, const std::string& extension) {
  // Rereads the folder for this extension first, so the number is found against what is on disk
  // now, and the list shows that same state.
  FFolderLines = ListFolderFiles(FFolder, extension, FormatSettings());
  ShowLines(FFolderList, FFolderLines);
  // Gets the number of listed lines, the placeholder included when the folder holds no match.
  return plova::FirstFreeNumber(FFolder, baseName, extension, static_cast<int>(FFolderLines.size()));
}

int TOvraFileManagerFrame::AskNewFileName(const std::string& prompt, std::string& name) {
  std::optional<std::string> answer;
  if (Questions.AskText) {
    answer = Questions.AskText(prompt);
  } else {
    std::string text;
    if (ShowPromptBox("", "", prompt, false, text, this)) answer = text;
  }
  // Example: cancelling the prompt returns 1 and leaves name untouched.
  if (!answer) return 1;
  const std::string& n = *answer;
  // A name that names a folder, or none, is no file name.
  if (n.empty() || n == "." || n == ".." || n.find('\\') != std::string::npos || n.find('/') != std::string::npos)
    return 2;
  // Whether a file of that name can be made here, without touching one that
  // exists already.
  std::error_code ec;
  const fs::path p = FFolder / n;
  if (!fs::exists(p, ec)) {
    // O_EXCL creates only a file that does not exist yet, so the probe can never truncate a file
    // that appeared since the check; the probe file is removed again at once.
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return 2;
    ::close(fd);
    ::unlink(p.c_str());
  } else if (!fs::is_regular_file(p, ec) || ::access(p.c_str(), W_OK) != 0) {
    return 2;
  }
  name = n;
  return 0;
}

} // namespace plova
