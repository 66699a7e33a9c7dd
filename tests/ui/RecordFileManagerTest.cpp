// The recordings page of the device window against ovra-sim: listing and
// the enabling rules, downloads into the folder (naming options) and into
// the workstation over the serial line and the remote master, a transfer
// cut by a lost line and resumed to the same file, a resume refused by
// another device, deletes, and names that must never leave the folder.
#include "UiTestMain.h"

#include "base/ApplicationConfig.h"
#include "base/MainThread.h"
#include "base/Texts.h"
#include "common/TestHelpers.h"
#include "connection/Connection.h"
#include "connection/SensorNet.h"
#include "e2e/RemoteSim.h"
#include "ovra/sensor/SensorLog.h"
#include "recording/DeviceLogArrays.h"
#include "recording/Recording.h"
#include "recording/RecordingFileReader.h"
#include "ui/device/RecordFileManagerFrame.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <memory>

using namespace plova;
namespace fs = std::filesystem;

namespace {

// Holds one connection, its sensor net and the settings a page reads, plus records of every
// message and question the page raises; Net is declared after Conn so that Conn exists when Net is
// built from it.
struct TPageRig {
  TOvraConnection Conn;
  TOvraSensorNet Net{Conn};
  TApplicationConfig Config;
  std::unique_ptr<TOvraRecordFileManagerFrame> Page;
  // Texts passed to Questions.Show, in order; Says searches them.
  std::vector<std::string> Shown;
  // Texts passed to Questions.Confirm; each one is answered with the current value of Answer.
  std::vector<std::string> Asked;
  bool Answer = true;
  // Returned as is by AskText; in newNamesMustBeFileNames std::nullopt makes AskNewFileName give
  // 1, where an empty text gives 2.
  std::optional<std::string> Typed;
  // Filled by OnRecordingReceived, so it stays empty while no transfer for the workstation has
  // ended.
  std::vector<int> Received;  // record counts of the recordings for the workstation
  std::string ReceivedFrom;

  // A remote rig reaches the sim over TCP on the loopback address and its port; otherwise it opens
  // the sim's direct line as a serial port. Both routes then look for devices on the opened
  // connection.
  void Connect(test::TRemoteSim& sim, bool remote) {
    if (remote) {
      Conn.SetConnectionMode(TOvraConnection::kModeNetwork);
      Conn.SetIpAddress("127.0.0.1");
      Conn.SetIpPort(std::to_string(sim.Port()));
      Conn.OpenLink();
    } else {
      Conn.SetPortPath(sim.DirectLine());
      Conn.OpenPort();
    }
    Net.ConnectDevices();
  }
  void MakePage(const fs::path& folder) {
    // The folder is written into the settings before the page is built, so the page finds it
    // there.
    Config.Settings().SelectSection(TOvraRecordFileManagerFrame::kFolderSection);
    Config.Settings().SetString(TOvraRecordFileManagerFrame::kFolderKey, folder.string());
    Page = std::make_unique<TOvraRecordFileManagerFrame>(Net, &Config, nullptr);
    // Every hook is set before Load, so messages raised while loading are caught as well.
    Page->Questions.Show = [this](const std::string& text, bool) { Shown.push_back(text); };
    Page->Questions.Confirm = [this](const std::string& text) {
      Asked.push_back(text);
      return Answer;
    };
    Page->Questions.AskText = [this](const std::string&) { return Typed; };
    Page->OnRecordingReceived = [this](const TDeviceLogArrays& log, const std::string& id) {
      Received.push_back(log.Records);
      ReceivedFrom = id;
    };
    Page->Load();
  }
  // Runs the download command on the selected rows and waits for its end.
  bool Download(const std::vector<int>& rows, bool forOpen) {
    Page->SelectDeviceRows(rows);
    if (forOpen)
      Page->OpenSelected();
    else
      Page->TransferToFolder();
    // Waits up to 30 s for the transfer to end and for the page to release the window; a timeout
    // returns false, which the callers' QVERIFY turns into a failure.
    return QTest::qWaitFor([this] { return !Page->DownloadRunning() && !Page->HoldsWindow(); }, 30000);
  }
  // A shown message holds every fixed piece of the text (the pieces
  // between its placeholders).
  bool Says(int textId) const {
    std::vector<std::string> pieces;
    const std::string t = GetText(textId);
    size_t from = 0;
    // Each '%' ends a piece and the character after it is skipped with it. For "Saved %d files to
    // %s." this gives "Saved " (from 0, '%' at 6), then " files to " (from 8, '%' at 18), and the
    // tail "." from 20.
    for (size_t at; (at = t.find('%', from)) != std::string::npos; from = at + 2) pieces.push_back(t.substr(from, at - from));
    pieces.push_back(t.substr(from));
    // A match needs all pieces inside one shown message, though in any order; pieces spread over
    // several messages do not count.
    for (const std::string& s : Shown) {
      bool all = true;
      for (const std::string& piece : pieces) all = all && s.find(piece) != std::string::npos;
      if (all) return true;
    }
    return false;
  }
};

// Reads in binary mode so that two downloads can be compared byte for byte.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int RecordsIn(const fs::path& p) {
  return TRecordingFileReader::ReadFile(p)->RecordCount();
}

// The file where bytes of an unfinished transfer are kept; the tests expect it after a cut and
// gone after a resume or a discard.
fs::path Recovery() { return TOvraSensorLog::RecoveryPath(); }

} // namespace

class TRecordFileManagerTest : public QObject {
  Q_OBJECT
private slots:
  // Points PLOVA_TEST_TMP at the temporary folder, and makes work posted to the main thread run as
  // queued calls on the application's event loop, where the qWaitFor loops process it.
  void initTestCase() {
    QVERIFY(FTemp.isValid());
    qputenv("PLOVA_TEST_TMP", QFile::encodeName(FTemp.path()));
    SetMainThreadPoster([](std::function<void()> fn) {
      QMetaObject::invokeMethod(qApp, std::move(fn), Qt::QueuedConnection);
    });
  }
  // Drops the poster before the application goes away.
  void cleanupTestCase() { SetMainThreadPoster(nullptr); }

  // The plain sim offers three recordings.
  void listsAndEnablesTheCommands() {
    test::TRemoteSim sim;
    TPageRig rig;
    rig.Connect(sim, false);
    const fs::path folder = Folder("enable");
    rig.MakePage(folder);
    TOvraRecordFileManagerFrame& page = *rig.Page;
    QCOMPARE(page.DeviceLines().size(), size_t(3));
    QVERIFY(ListHasFiles(page.DeviceLines()));
    QVERIFY(!ListHasFiles(page.FolderLines()));
    QVERIFY(!page.OpenCommand()->isEnabled());
    QVERIFY(!page.ToFolderButton()->isEnabled());
    // The placeholder can be selected, but it is no file.
    page.SelectFolderRows({0});
    QVERIFY(page.FolderSelected());
    QVERIFY(!page.OpenCommand()->isEnabled());
    QVERIFY(!page.DeleteCommand()->isEnabled());
    // Selecting device rows clears the folder selection.
    page.SelectDeviceRows({1, 2});
    QVERIFY(!page.FolderSelected());
    QVERIFY(page.OpenCommand()->isEnabled());
    QVERIFY(page.ToFolderButton()->isEnabled());
    QCOMPARE(page.SelectedDeviceEntries(), (std::vector<int>{1, 2}));
    // Newest first: the entries keep their directory index.
    page.SortDeviceList(true);
    page.SelectDeviceRows({0});
    // After sorting newest first, row 0 holds directory entry 2.
    QCOMPARE(page.SelectedDeviceEntries(), (std::vector<int>{2}));
    page.SelectFolderRows({0});
    QVERIFY(!page.DeviceSelected());
    QVERIFY(!page.ToFolderButton()->isEnabled());
  }

  void downloadsIntoTheFolderAndTheWorkstationOnBothRoutes() {
    test::TRemoteSim sim;
    // One sim serves both rigs: first over the serial line, then remotely.
    for (bool remote : {false, true}) {
      TPageRig rig;
      rig.Connect(sim, remote);
      QVERIFY(rig.Net.HasLiveConnection());
      const fs::path folder = Folder(remote ? "saved-tcp" : "saved-serial");
      rig.MakePage(folder);
      QVERIFY(rig.Download({0, 1}, false));
      QVERIFY(rig.Says(569));
      // Saved names are the entry name, a dash and a five-digit number; entry 1 holds 10 records
      // and entry 2 holds 500.
      QCOMPARE(RecordsIn(folder / "Recording 1-00001.cvrf"), 10);
      QCOMPARE(RecordsIn(folder / "Recording 2-00002.cvrf"), 500);
      // Option 1 looks for the first free number of the folder.
      rig.Page->NameOptionBox()->setCurrentIndex(1);
      QVERIFY(rig.Download({0}, false));
      QVERIFY(fs::exists(folder / "Recording 1-00000.cvrf"));
      // Option 2: one name asked for the batch; a path is no name.
      rig.Page->NameOptionBox()->setCurrentIndex(2);
      rig.Typed = "Probe";
      QVERIFY(rig.Download({0}, false));
      QVERIFY(fs::exists(folder / "Probe-00000.cvrf"));
      rig.Typed = "../Probe";
      rig.Shown.clear();
      // The batch name "../Probe" is refused with text 557, and nothing is written next to the
      // folder.
      QVERIFY(rig.Download({0}, false));
      QVERIFY(rig.Says(557));
      QVERIFY(!fs::exists(folder.parent_path() / "Probe-00000.cvrf"));

      // A transfer for the workstation hands its records to OnRecordingReceived and leaves no
      // recovery file.
      QVERIFY(rig.Download({0}, true));
      QCOMPARE(rig.Received, (std::vector<int>{10}));
      QCOMPARE(rig.ReceivedFrom, rig.Net.DeviceName(0));
      QVERIFY(!fs::exists(Recovery()));
      // Destroying the page stores option 2, which the settings then give back.
      rig.Page.reset();
      // The folder and the naming option are kept for the next time.
      rig.Config.Settings().SelectSection(TOvraRecordFileManagerFrame::kOptionSection);
      QCOMPARE(rig.Config.Settings().GetInt(TOvraRecordFileManagerFrame::kOptionKey, -1), 2);
    }
  }

  void cutTransferResumesToTheSameFile() {
    test::TRemoteSim sim({"--fault", "cut:7:14"});
    TPageRig rig;
    rig.Connect(sim, false);
    const fs::path folder = Folder("cut");
    rig.MakePage(folder);
    QVERIFY(!rig.Page->ResumeCommand()->isVisibleTo(rig.Page.get()));
    // The cut transfer reports texts 568 and 577 but not the success text 569, and keeps its bytes
    // only in the recovery file.
    QVERIFY(rig.Download({2}, false));
    QVERIFY(rig.Says(568));
    QVERIFY(rig.Says(577));
    QVERIFY(!rig.Says(569));
    QVERIFY(fs::exists(Recovery()));
    QVERIFY(!fs::exists(folder / "Recording 3-00003.cvrf"));
    QVERIFY(rig.Page->ResumeCommand()->isVisibleTo(rig.Page.get()));
    // The cut line counts as lost: the device window will close it, so
    // nothing goes on showing the device as connected.
    QVERIFY(rig.Net.ErrorFlag());
    rig.Net.ClearErrorFlag();

    // The line comes back; the page goes on from the bytes kept.
    rig.Conn.ClosePort();
    // Closing the port makes the sim recreate its direct line; the port is reopened once the path
    // exists again.
    QVERIFY(QTest::qWaitFor([&] { return fs::exists(sim.DirectLine()); }, 5000));
    rig.Conn.OpenPort();
    rig.Shown.clear();
    rig.Page->ResumeDownload();
    QVERIFY(QTest::qWaitFor([&] { return !rig.Page->HoldsWindow(); }, 30000));
    QVERIFY(rig.Says(569));
    QVERIFY(!fs::exists(Recovery()));
    QVERIFY(!rig.Page->ResumeCommand()->isVisibleTo(rig.Page.get()));

    // An uncut download into a second folder must give the same bytes as the resumed file: 5000
    // records.
    const fs::path whole = Folder("whole");
    rig.Page->SetFolder(whole);
    QVERIFY(rig.Download({2}, false));
    QCOMPARE(ReadAll(folder / "Recording 3-00003.cvrf"), ReadAll(whole / "Recording 3-00003.cvrf"));
    QCOMPARE(RecordsIn(whole / "Recording 3-00003.cvrf"), 5000);
  }

  void anotherDeviceRefusesToResume() {
    test::TRemoteSim sim({"--fault", "cut:7:6"});
    TPageRig rig;
    rig.Connect(sim, false);
    rig.MakePage(Folder("swapped"));
    // The cut transfer for the workstation delivers nothing and leaves the recovery file.
    QVERIFY(rig.Download({1}, true));
    QVERIFY(fs::exists(Recovery()));
    QVERIFY(rig.Received.empty());
    // The sim now reports another identity, and the page is rebuilt after the line returns, so the
    // resume meets a different device.
    QCOMPARE(sim.Control(R"({"cmd": "identity", "identity": "OVRA-XX 999999"})"), std::string("ok"));
    rig.Conn.ClosePort();
    QVERIFY(QTest::qWaitFor([&] { return fs::exists(sim.DirectLine()); }, 5000));
    rig.Conn.OpenPort();
    rig.Net.ConnectDevices();
    rig.MakePage(Folder("swapped"));
    // Keep it first, then throw it away when asked again.
    rig.Answer = false;
    rig.Page->ResumeDownload();
    // Refusing to discard shows text 575 and keeps the recovery file.
    QVERIFY(rig.Says(575));
    QVERIFY(fs::exists(Recovery()));
    QVERIFY(rig.Received.empty());
    rig.Answer = true;
    rig.Page->ResumeDownload();
    QVERIFY(!fs::exists(Recovery()));
    QVERIFY(!rig.Page->ResumeCommand()->isVisibleTo(rig.Page.get()));
  }

  void deletesOnTheDeviceAndInTheFolder() {
    test::TRemoteSim sim;
    TPageRig rig;
    rig.Connect(sim, false);
    const fs::path folder = Folder("delete");
    std::ofstream(folder / "a.cvrf") << "x";
    std::ofstream(folder / "b.cvrf") << "x";
    rig.MakePage(folder);
    // Row 1 is expected to be b.cvrf: only that file goes, and only once the question is answered
    // yes.
    rig.Page->SelectFolderRows({1});
    rig.Answer = false;
    rig.Page->DeleteSelected();
    QVERIFY(fs::exists(folder / "b.cvrf"));
    rig.Answer = true;
    rig.Page->DeleteSelected();
    QVERIFY(!fs::exists(folder / "b.cvrf"));
    QVERIFY(fs::exists(folder / "a.cvrf"));
    QCOMPARE(rig.Page->FolderLines().size(), size_t(1));
    QVERIFY(rig.Says(554));

    rig.Page->SelectDeviceRows({0});
    rig.Page->DeleteSelected();
    // The device delete ends asynchronously; once two entries remain, "Recording 2" heads the
    // list.
    QVERIFY(QTest::qWaitFor([&] { return rig.Page->DeviceLines().size() == 2; }, 5000));
    QCOMPARE(FileLineName(rig.Page->DeviceLines()[0]), std::string("Recording 2"));
  }

  void deviceNamesNeverLeaveTheFolder() {
    const fs::path scenario = Folder("scenario") / "names.json";
    // The only entry's name holds a "../" path.
    std::ofstream(scenario) << R"({"devices": [{"address": "+", "identity": "OVRA-NM 000001", "class": 2,
      "channels": [{"name": "T", "unit": "C", "decimals": 0, "size": 2, "low": 0, "high": 100}],
      "files": [{"number": 1, "name": "../x", "value": 3, "date": 800000000, "records": 5}]}]})";
    test::TRemoteSim sim({"--scenario", scenario.string()});
    TPageRig rig;
    rig.Connect(sim, false);
    const fs::path folder = Folder("names");
    rig.MakePage(folder);
    QVERIFY(rig.Download({0}, false));
    QVERIFY(rig.Says(569));
    // The slash becomes an underscore, so the file stays inside the folder.
    QVERIFY(fs::exists(folder / ".._x-00003.cvrf"));
    QVERIFY(!fs::exists(folder.parent_path() / "x-00003.cvrf"));
  }

  void newNamesMustBeFileNames() {
    test::TRemoteSim sim;
    TPageRig rig;
    rig.Connect(sim, false);
    rig.MakePage(Folder("ask"));
    // Expected holds AskNewFileName's result: 0 accepts the typed name, 1 for no text at all, and
    // 2 for an empty name, a dot name or one holding either slash.
    struct TCase {
      std::optional<std::string> Typed;
      int Expected;
    } cases[] = {{std::nullopt, 1}, {"", 2}, {".", 2}, {"..", 2}, {"a/b", 2}, {"a\\b", 2}, {"Tank 1", 0}};
    for (const TCase& c : cases) {
      rig.Typed = c.Typed;
      std::string name;
      QCOMPARE(rig.Page->AskNewFileName("?", name), c.Expected);
      if (c.Expected == 0) QCOMPARE(name, *c.Typed);
    }
    // Asking for names never creates a file.
    QVERIFY(fs::is_empty(Folder("ask")));
  }

private:
  // A subfolder of the temporary folder; asking for the same name again returns the existing
  // folder, as anotherDeviceRefusesToResume does.
  fs::path Folder(const std::string& name) {
    const fs::path p = fs::path(FTemp.path().toStdString()) / name;
    fs::create_directories(p);
    return p;
  }
  // Removed with its contents when the test object is destroyed.
  QTemporaryDir FTemp;
};

PLOVA_UI_TEST_MAIN(TRecordFileManagerTest)
#include "RecordFileManagerTest.moc"
