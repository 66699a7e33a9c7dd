// The graph page in the main window, driven without a human: an opened
// recording is drawn with its axes and legend; the command labels and menu
// items switch tools, zoom and go back and forward; a click on a legend
// entry opens the graph settings on that channel at the next idle step;
// keys reach the active tool; the picture window shows the composed picture.
#include "UiTestMain.h"

#include "base/ApplicationConfig.h"
#include "base/IniList.h"
#include "recording/Recording.h"
#include "recording/RecordingFileWriter.h"
#include "recording/RecordingManager.h"
#include "ui/common/ClickableLabel.h"
#include "ui/graph/Axis.h"
#include "ui/graph/Graph.h"
#include "ui/graph/GraphCommands.h"
#include "ui/graph/GraphicFrame.h"
#include "ui/graph/Legend.h"
#include "ui/main/MainForm.h"
#include "ui/recording/QtRecordingManager.h"
#include "view/GraphicView.h"

#include <QAction>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QTabWidget>

using namespace plova;
using plova::test::RunUntil;
using plova::test::Settle;
namespace fs = std::filesystem;

namespace {

// Three channels of 2000 records: a ramp, a sine-like zigzag and a constant
// with one spike; channel 0 on the left axis, channel 1 on the right.
void WriteRecording(const fs::path& file) {
  TRecording r;
  r.RecordingSource = kSourceDevice;
  r.SampleRate = 10000;
  r.SetShape({.ChannelCount = 3, .RecordCount = 2000});
  for (int c = 0; c < 3; ++c) {
    auto& ch = r.Channel(c);
    ch.DeviceName = "Ch" + std::to_string(c);
    ch.MeasureUnit = "bar";
    ch.ColorIndex = c;
    ch.FullLoRange = ch.CurrentLoRange = -100;
    ch.FullHiRange = ch.CurrentHiRange = 2100;
    for (int i = 0; i < r.RecordCount(); ++i)
      ch.Values[static_cast<size_t>(i)] = c == 0 ? i : c == 1 ? (i % 200) * 5 : (i == 1234 ? 2000 : 10);
  }
  r.LeftYAxis = 1;
  r.RightYAxis = 2;
  r.ResetView();
  TRecordingFileWriter::Save(r, file);
}

} // namespace

class TGraphFrameTest : public QObject {
  Q_OBJECT

  fs::path FDir;
  std::unique_ptr<TMainForm> FForm;

  TRecordingManager& Manager() { return dynamic_cast<TQtRecordingManager&>(FForm->Recordings()).Manager(); }
  TGraphicFrame* Frame() { return FForm->findChild<TGraphicFrame*>(); }
  TGraphicView& View() { return FForm->GraphCommands().View(); }
  TRecording& Current() { return *Manager().Current(); }
  QAction* Item(const char* name) { return FForm->findChild<QAction*>(name); }

private slots:
  void init() {
    FDir = fs::path(qgetenv("HOME").toStdString()) / QTest::currentTestFunction();
    fs::create_directories(FDir);
    {
      TApplicationConfig c;
      c.Load();
      c.SetLanguage("en");
      QVERIFY(c.Save(true));
    }
    TMainFormOptions options;
    options.MakeRecordings = [](TIniList& settings, QWidget* window) -> std::unique_ptr<TRecordingManagerApi> {
      return std::make_unique<TQtRecordingManager>(settings, window);
    };
    FForm = std::make_unique<TMainForm>(std::move(options));
    FForm->resize(1100, 700);
    FForm->show();
    QVERIFY(RunUntil([&] { return FForm->Started(); }));
    WriteRecording(FDir / "three.cvrf");
    FForm->OpenFile((FDir / "three.cvrf").string());
    QVERIFY(RunUntil([&] { return Frame() && Frame()->isVisible(); }));
    Settle();
  }

  void cleanup() {
    if (FForm)
      for (int i = 0; i < Manager().Count(); ++i) Manager().Get(i)->IsSaved = true;
    FForm.reset();
  }

  void OpenedRecordingIsDrawnWithAxesAndLegend() {
    QCOMPARE(View().Recording(), &Current());
    // One left axis (channel 0), one right axis (channel 1); three channel
    // entries and the time entry in the legend.
    QList<TYAxis*> axes = Frame()->findChildren<TYAxis*>();
    QCOMPARE(axes.size(), 2);
    QList<int> channels;
    for (TYAxis* a : axes) channels << a->Channel();
    std::sort(channels.begin(), channels.end());
    QCOMPARE(channels, (QList<int>{0, 1}));
    QCOMPARE(Frame()->findChildren<TLegend*>().size(), 4);
    // The graph drew its picture: curves of channel colours on the grid.
    TGraph* graph = Frame()->Graph();
    QVERIFY(!graph->CachedImage().isNull());
    QCOMPARE(graph->CachedImage().size(), graph->size() * graph->devicePixelRatioF());
    const QImage img = graph->CachedImage();
    bool red = false;
    for (int y = 0; y < img.height() && !red; ++y)
      for (int x = 0; x < img.width() && !red; ++x) red = img.pixelColor(x, y) == QColor(255, 0, 0);
    QVERIFY(red);
    // Every graph command is offered except the lists that are still empty
    // and the history's ends.
    for (const char* name : {"x42xFullScaleMenuItem", "x41xScaleMenuItem", "x37xMagniffierMenuItem",
                             "x34xRulerMenuItem", "x31xTakePictureMenuItem", "x25xSnapshotMenuItem"})
      QVERIFY2(Item(name)->isEnabled(), name);
    for (const char* name : {"x26xSnapshotListMenuItem", "x47xRemarkListMenuItem", "x44xBackMenuItem"})
      QVERIFY2(!Item(name)->isEnabled(), name);
  }

  void ToolsSwitchFromLabelsAndMenu() {
    QLabel* ruler = Frame()->CommandLabel("x34xRulerMenuItem");
    QVERIFY(ClickLabel(ruler));
    Settle();
    QCOMPARE(View().ToolMode(), int(tmRuler));
    QCOMPARE(ruler->frameShape(), QFrame::Box);
    // Choosing the active tool again switches the tools off.
    Item("x34xRulerMenuItem")->trigger();
    Settle();
    QCOMPARE(View().ToolMode(), int(tmNone));
    QCOMPARE(ruler->frameShape(), QFrame::NoFrame);
  }

  void ZoomThenBackAndForward() {
    const int lo = Current().TimeBase->LoRange, hi = Current().TimeBase->HiRange;
    View().ZoomAll(1, 0, 0.5, 0.2);
    Settle();
    QVERIFY(Current().TimeBase->HiRange - Current().TimeBase->LoRange < hi - lo);
    QVERIFY(Item("x44xBackMenuItem")->isEnabled());
    Item("x44xBackMenuItem")->trigger();
    Settle();
    QCOMPARE(Current().TimeBase->LoRange, lo);
    QCOMPARE(Current().TimeBase->HiRange, hi);
    QVERIFY(Item("x45xForwardMenuItem")->isEnabled());
    Item("x45xForwardMenuItem")->trigger();
    Settle();
    QVERIFY(Current().TimeBase->HiRange - Current().TimeBase->LoRange < hi - lo);
    Item("x42xFullScaleMenuItem")->trigger();
    Settle();
    QCOMPARE(Current().TimeBase->LoRange, lo);
  }

  void LegendClickOpensSettingsOnThatChannel() {
    TLegend* entry = nullptr;
    for (TLegend* l : Frame()->findChildren<TLegend*>())
      if (l->Channel() == 1) entry = l;
    QVERIFY(entry);
    int tab = -1;
    test::WhenModal<QDialog>([&](QDialog* d) {
      if (auto* tabs = d->findChild<QTabWidget*>()) tab = tabs->currentIndex();
      d->reject();
    });
    QTest::mouseClick(entry, Qt::LeftButton);
    QVERIFY(RunUntil([&] { return tab >= 0; }));
    // Tab 0 is the general page; channel 1 has the third tab.
    QCOMPARE(tab, 2);
    QCOMPARE(View().SettingsRequest(), kNoSettingsRequest);
  }

  void NavigatorTakesArrowKeysFromTheMainWindow() {
    Item("x42xFullScaleMenuItem")->trigger();
    View().ZoomAll(1, 0, 0.5, 0);
    Settle();
    Item("x40xNavigationMenuItem")->trigger();
    Settle();
    QCOMPARE(View().ToolMode(), int(tmNavigator));
    const int lo = Current().TimeBase->LoRange;
    FForm->activateWindow();
    QTest::keyClick(FForm->windowHandle(), Qt::Key_Right);
    Settle();
    QVERIFY2(Current().TimeBase->LoRange > lo, "Right moves the view later");
  }

  // Closing the recording while a tool with a window runs ends the tool and
  // leaves nothing that reads the freed recording.
  void ClosingWithToolRunningLeavesNoTrace() {
    Item("x40xNavigationMenuItem")->trigger();
    Settle();
    QCOMPARE(View().ToolMode(), int(tmNavigator));
    Item("x11xCloseMenuItem")->trigger();
    Settle();
    QCOMPARE(Manager().Count(), 0);
    QCOMPARE(View().Recording(), nullptr);
    QCOMPARE(View().ToolMode(), int(tmNone));
    QVERIFY(!Frame()->isVisible());
  }

  void PictureWindowShowsTheComposedPicture() {
    QWidget* before = QApplication::activeWindow();
    Item("x31xTakePictureMenuItem")->trigger();
    Settle();
    QWidget* picture = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w != FForm.get() && w != before && w->objectName().contains("Picture")) picture = w;
    QVERIFY(picture);
    picture->close();
  }
};

PLOVA_UI_TEST_MAIN(TGraphFrameTest)
#include "GraphFrameTest.moc"
