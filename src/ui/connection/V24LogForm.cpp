/*
 * Builds the traffic log window of one direct-link connector and feeds it from the connector's log
 * model and monitor. The constructor resets the monitor, sets both callbacks through a QPointer
 * and attaches the log last. The destructor detaches both before the owned model is freed. Posted
 * lines are folded by LinesAdded into one deferred refresh that appends only the rows not yet
 * shown, keeping each line's raw bytes on its item so a selected row can be decoded into the
 * detail list.
 */
#include "ui/connection/V24LogForm.h"

#include "base/Errors.h"
#include "base/SafeFile.h"
#include "ovra/link/V24Connector.h"
#include "ovra/link/V24Log.h"
#include "ovra/link/V24Monitor.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/MessageDialog.h"
#include "ui/common/WindowPlacement.h"
#include "ui/connection/DeviceText.h"
#include "ui/connection/V24MessageForm.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QSplitter>
#include <QTimer>

namespace plova {

namespace {

const char* const kCaption = "V24 Log";

// A list in the system's fixed-pitch font, so the columns of logged bytes line up from row to row.
QListWidget* FixedPitchList(QWidget* parent, const char* name) {
  auto* list = new QListWidget(parent);
  list->setObjectName(name);
  list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // Thousands of lines during a download: laid out in batches, the list
  // stays responsive. (Uniform rows would be faster, but would size every
  // row by the first, short one and lose the horizontal scroll.)
  list->setLayoutMode(QListView::Batched);
  list->setBatchSize(200);
  // Long frames are read by scrolling, never cut off.
  list->setTextElideMode(Qt::ElideNone);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  return list;
}

} // namespace

TOvraV24LogForm::TOvraV24LogForm(TOvraV24Connector& connector, QWidget* parent)
    : QWidget(parent, Qt::Window), FConnector(connector), FLog(std::make_unique<TOvraV24Log>()) {
  setObjectName("OvraV24LogForm");
  setWindowTitle(QString::fromLatin1(kCaption));
  setAttribute(Qt::WA_DeleteOnClose);

  auto* commands = new QHBoxLayout;
  auto* clear = MakeCommandLabel(this, "ClearLabel", QString::fromUtf8("Löschen"));
  auto* save = MakeCommandLabel(this, "SaveLabel", QString::fromUtf8("Speichern"));
  auto* manual = MakeCommandLabel(this, "ManualLabel", QString::fromUtf8("Manuell"));
  OnLabelClick(clear, [this] { ClearLabelClick(); });
  OnLabelClick(save, [this] { SaveLabelClick(); });
  OnLabelClick(manual, [this] { ManualLabelClick(); });
  commands->addWidget(clear);
  commands->addWidget(save);
  commands->addWidget(manual);
  commands->addStretch(1);

  FStatisticsLabel = new QLabel(this);
  FStatisticsLabel->setObjectName("StatisticsLabel");
  FStatisticsLabel->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  FStatisticsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

  FLogList = FixedPitchList(this, "LogList");
  FDetailList = FixedPitchList(this, "DetailList");
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName("LogSplitter");
  splitter->addWidget(FLogList);
  splitter->addWidget(FDetailList);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  connect(FLogList, &QListWidget::currentRowChanged, this, &TOvraV24LogForm::LogListRowChanged);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(commands);
  layout->addWidget(FStatisticsLabel);
  layout->addWidget(splitter, 1);
  resize(760, 560);

  // The model calls back through PostToMainThread; the pointer guard covers
  // a post that arrives after the window has gone.
  QPointer<TOvraV24LogForm> self(this);
  FLog->OnLineAdded = [self] {
    if (self) self->LinesAdded();
  };
  // Statistics start from zero for this window, and the log is attached only after both callbacks
  // are in place, so the first line already finds OnLineAdded set.
  FConnector.Monitor().Reset();
  FConnector.Monitor().SetOnChange([self](const TOvraV24MonitorStats& s) {
    if (self) self->ShowStats(s);
  });
  FConnector.AttachLog(FLog.get());
}

// Both detaches run in the body, before the members are destroyed, so the connector stops using
// FLog before the unique_ptr frees it.
TOvraV24LogForm::~TOvraV24LogForm() {
  // Detaching waits for a line the worker may be writing; after it nothing
  // reaches the model, and late posts find the window gone.
  FConnector.AttachLog(nullptr);
  FConnector.Monitor().SetOnChange(nullptr);
}

// Searches every widget of the application, whatever its parent, and compares addresses, so only a
// window of this very connector object matches.
TOvraV24LogForm* TOvraV24LogForm::Find(const TOvraV24Connector& connector) {
  for (QWidget* w : QApplication::allWidgets()) {
    auto* form = qobject_cast<TOvraV24LogForm*>(w);
    if (form && &form->FConnector == &connector) return form;
  }
  return nullptr;
}

// An existing window keeps its place and is only brought to the front; only a new one is first
// placed inside the screen.
TOvraV24LogForm* TOvraV24LogForm::Open(TOvraV24Connector& connector, QWidget* parent) {
  TOvraV24LogForm* form = Find(connector);
  if (!form) {
    form = new TOvraV24LogForm(connector, parent);
    PlaceInsideScreen(*form);
  }
  form->show();
  form->raise();
  form->activateWindow();
  return form;
}

// The message window is made with this form as parent, so it is found among its children; since it
// deletes itself on close, a closed one is no longer found and Manual makes a new one.
TOvraV24MessageForm* TOvraV24LogForm::MessageForm() const { return findChild<TOvraV24MessageForm*>(); }

void TOvraV24LogForm::LinesAdded() {
  // One post per line; the list catches up once per burst.
  if (FRefreshPosted) return;
  FRefreshPosted = true;
  // The refresh runs later in the UI event loop, after the queued posts of the burst, and with
  // this as context it does not run once the window is gone.
  QTimer::singleShot(0, this, [this] {
    FRefreshPosted = false;
    std::vector<std::string> lines = FLog->Lines();
    int shown = FLogList->count();
    if (static_cast<int>(lines.size()) < shown) {
      FLogList->clear();
      shown = 0;
    }
    for (size_t i = static_cast<size_t>(shown); i < lines.size(); ++i) {
      auto* item = new QListWidgetItem(DeviceTextToQString(lines[i]));
      // The line's own bytes, for the detail (the shown text need not map back).
      item->setData(Qt::UserRole, QByteArray::fromStdString(lines[i]));
      FLogList->addItem(item);
    }
    FLogList->scrollToBottom();
  });
}

void TOvraV24LogForm::ShowStats(const TOvraV24MonitorStats& s) {
  FStatisticsLabel->setText(QString::fromLatin1(TOvraV24Monitor::StatisticsText(s)));
}

// Row is -1 when there is no current row; the detail is emptied first so it never shows the bytes
// of an earlier selection.
void TOvraV24LogForm::LogListRowChanged(int row) {
  FDetailList->clear();
  if (row < 0 || row >= FLogList->count()) return;
  std::string line = FLogList->item(row)->data(Qt::UserRole).toByteArray().toStdString();
  for (const std::string& d : TOvraV24Log::DetailLines(line)) FDetailList->addItem(DeviceTextToQString(d));
}

// The model is emptied as well, or the next refresh would read every old line back into the list.
void TOvraV24LogForm::ClearLabelClick() {
  FLog->Clear();
  FLogList->clear();
  FDetailList->clear();
  FConnector.Monitor().Reset();
  FStatisticsLabel->clear();
}

// For the lines "a" and "b" the text is "a\r\nb\r\n"; no lines give an empty text.
std::string TOvraV24LogForm::LogFileText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

void TOvraV24LogForm::SaveToFile(const std::filesystem::path& path) const {
  SafeWriteFile(path, LogFileText(FLog->Lines()));
}

void TOvraV24LogForm::SaveLabelClick() {
  QString name = QFileDialog::getSaveFileName(this, QString::fromUtf8("V24-Log speichern"), QString(),
                                              QString::fromUtf8("Textdatei (*.txt)"));
  if (name.isEmpty()) return;
  // A name without suffix gets .txt, so "log" is saved as "log.txt" while "log.csv" keeps its own;
  // a failed write is shown as an error message.
  if (QFileInfo(name).suffix().isEmpty()) name += ".txt";
  try {
    SaveToFile(std::filesystem::path(QFile::encodeName(name).toStdString()));
  } catch (const std::exception& e) {
    ShowMessageDialog(e.what(), kCaption, TMsgIcon::Error, mb::Ok, {}, this);
  }
}

void TOvraV24LogForm::ManualLabelClick() {
  TOvraV24MessageForm* form = MessageForm();
  if (!form) {
    form = new TOvraV24MessageForm(FConnector, this);
  }
  form->show();
  form->raise();
  form->activateWindow();
}

} // namespace plova
