// The graph control with its tools, driven by mouse and key sequences on a
// small recording: the magnifier and the hand change the view's ranges, the
// tracker window moves the cursor and ends the tool when it closes, the
// navigator moves the view from the graph and from its window.
#include "UiTestMain.h"

#include "base/Texts.h"
#include "recording/Recording.h"
#include "ui/graph/Graph.h"
#include "ui/graph/NavigatorForm.h"
#include "ui/graph/RemarkToolForm.h"
#include "ui/graph/TrackerForm.h"
#include "view/GraphicView.h"
#include "view/MinMaxPyramid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <memory>

using namespace plova;

namespace {

// Two channels of 1000 records, the view showing records 400…600 and the
// channel ranges 0…100.
std::unique_ptr<TRecording> MakeRecording() {
  auto r = std::make_unique<TRecording>();
  r->RecordingSource = kSourceDevice;
  r->SetShape({.ChannelCount = 2, .RecordCount = 1000});
  for (int c = 0; c < 2; ++c) {
    auto& ch = r->Channel(c);
    ch.DeviceName = "Ch" + std::to_string(c);
    ch.ColorIndex = c;
    // Channel 0 holds 0…59 and channel 1 holds 20…79, e.g. record 10 of channel 1 is 20 + 70 % 60
    // = 30, so both stay inside the 0…100 range set next.
    for (int i = 0; i < 1000; ++i) ch.Values[static_cast<size_t>(i)] = 20 * c + (i * 7) % 60;
    ch.SetCurrentRange(0, 100);
  }
  r->LeftYAxis = 1;
  // 200 records in view on a view 200 pixels wide gives one pixel per record, which the tests rely
  // on: x 150 is record 550.
  r->SetViewRange(400, 600);
  return r;
}

// Returns the first visible top-level widget of type T, or nullptr; the tool windows are found
// this way, and a window that is closed but not yet deleted no longer counts.
template <class T>
T* TopLevel() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) return t;
  return nullptr;
}

} // namespace

class TGraphToolsTest : public QObject {
  Q_OBJECT
private:
  // FGraph is built from references to FView and FCache, so it is declared last and is destroyed
  // first; cleanup resets them in the same order.
  std::unique_ptr<TRecording> FRecording;
  std::unique_ptr<TGraphicView> FView;
  std::unique_ptr<TMinMaxCache> FCache;
  std::unique_ptr<TGraph> FGraph;

  int TimeLo() const { return FRecording->TimeBase->LoRange; }
  int TimeHi() const { return FRecording->TimeBase->HiRange; }
  int ChannelLo() const { return FRecording->Channel(0).CurrentLoRange; }
  int ChannelHi() const { return FRecording->Channel(0).CurrentHiRange; }

  // Moves to the start before pressing and passes a midpoint while the button is down, so the tool
  // sees a move between press and release.
  void Drag(QPoint from, QPoint to) {
    QTest::mouseMove(FGraph.get(), from);
    QTest::mousePress(FGraph.get(), Qt::LeftButton, {}, from);
    QTest::mouseMove(FGraph.get(), (from + to) / 2);
    QTest::mouseMove(FGraph.get(), to);
    QTest::mouseRelease(FGraph.get(), Qt::LeftButton, {}, to);
  }
  // Checks that the view took the mode before the test goes on.
  void Use(int mode) {
    FView->SetToolMode(mode);
    QCOMPARE(FView->ToolMode(), mode);
  }

private slots:
  // Runs before each test, so every test starts from a fresh recording, view and graph.
  void init() {
    SelectLanguage("en");
    FRecording = MakeRecording();
    FView = std::make_unique<TGraphicView>();
    FView->SetRecording(FRecording.get());
    FCache = std::make_unique<TMinMaxCache>();
    FGraph = std::make_unique<TGraph>(*FView, *FCache);
    // What the graph frame does on a change of tool.
    FView->OnToolChange = [this] { FGraph->CreateTool(); };
    // The view reports one pixel less each way, 200 × 100 as checked below: one pixel per record
    // and, for the range 0…100, one pixel per channel unit.
    FGraph->resize(201, 101);
    FGraph->show();
    QVERIFY(QTest::qWaitForWindowExposed(FGraph.get()));
    QCOMPARE(FView->Width(), 200);
    QCOMPARE(FView->Height(), 100);
  }
  // Drops the callback first, so a tool change during teardown cannot reach the graph after it is
  // reset; the graph goes before the view and cache it refers to.
  void cleanup() {
    FView->OnToolChange = nullptr;
    FGraph.reset();
    FCache.reset();
    FView.reset();
    FRecording.reset();
    // Deletes objects queued with deleteLater, so none of them outlive the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void MagnifierZoomsIntoTheDraggedBand() {
    Use(tmMagnifier);
    // Grid cells of 20 × 10 pixels: the band snaps to x 40…100, y 20…60.
    Drag(QPoint(45, 25), QPoint(95, 55));
    // x 40…100 maps to records 440…500; y is inverted, so y 20 is 100 − 20 = 80 and y 60 is 40.
    QCOMPARE(TimeLo(), 400 + 40);
    QCOMPARE(TimeHi(), 400 + 40 + 60);
    QCOMPARE(ChannelLo(), 40);
    QCOMPARE(ChannelHi(), 80);
  }

  void HandDragsTheView() {
    Use(tmHand);
    // The 34-pixel drag to the right moves the range 40 records back, from 400…600 to 360…560.
    Drag(QPoint(100, 50), QPoint(100 + 34, 50));  // 17 % of the width
    QCOMPARE(TimeLo(), 360);
    QCOMPARE(TimeHi(), 560);
    // A 6-pixel drag moves nothing, nor does a drag released outside the widget, and no horizontal
    // drag changes the channel range.
    Drag(QPoint(100, 50), QPoint(106, 50));  // 3 %: no move
    QCOMPARE(TimeLo(), 360);
    Drag(QPoint(100, 50), QPoint(300, 50));  // released outside
    QCOMPARE(TimeLo(), 360);
    QCOMPARE(ChannelLo(), 0);
  }

  void TrackerWindowMovesTheCursor() {
    Use(tmTracker);
    auto* form = TopLevel<TTrackerForm>();
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QString::fromLatin1(GetText(txt::TrackCaption)));
    QVERIFY(form->width() >= 240 && form->width() <= 420);
    QCOMPARE(form->height(), 88);
    // The tracker starts on the first visible record.
    QCOMPARE(FView->FirstCursor(), FRecording->TimeBase->FirstVisibleIndex);

    form->findChild<QComboBox*>("StepSizeCombo")->setCurrentIndex(3);  // 10
    auto* edit = form->findChild<QLineEdit*>("Edit");
    edit->selectAll();
    // Typed digits set the cursor directly, with no Enter pressed.
    QTest::keyClicks(edit, "437");
    QCOMPARE(FView->FirstCursor(), 437);
    auto* plus = form->findChild<QLabel*>("PlusLabel");
    QTest::mousePress(plus, Qt::LeftButton);
    QTest::mouseRelease(plus, Qt::LeftButton);
    // With step 10, ">" goes from 437 to the next multiple, 450, not 447; Left then steps back to
    // 440 and the edit follows.
    QCOMPARE(FView->FirstCursor(), 450);
    QTest::keyClick(edit, Qt::Key_Left);
    QCOMPARE(FView->FirstCursor(), 440);
    QCOMPARE(edit->text(), QString("440"));
    QVERIFY(!form->findChild<QLabel*>("TimeLabel")->text().isEmpty());

    // Held down, ">" repeats: after a second, then every 50 ms.
    QTest::mousePress(plus, Qt::LeftButton);
    // From 440 the cursor must get at least three steps on while the button is held.
    QTRY_VERIFY_WITH_TIMEOUT(FView->FirstCursor() >= 470, 3000);
    QTest::mouseRelease(plus, Qt::LeftButton);
    // After release, 200 ms is four repeat periods, and the cursor must not move in that time.
    const int stopped = FView->FirstCursor();
    QTest::qWait(200);
    QCOMPARE(FView->FirstCursor(), stopped);

    // A press on the graph moves the cursor to the record under the mouse.
    QTest::mouseClick(FGraph.get(), Qt::LeftButton, {}, QPoint(150, 50));
    // x 150 is record 400 + 150.
    QCOMPARE(FView->FirstCursor(), 550);
    QCOMPARE(edit->text(), QString("550"));

    // Closing the window ends the tool: the mode returns to tmNone and the graph drops its tool.
    form->close();
    QCOMPARE(FView->ToolMode(), int(tmNone));
    QVERIFY(!FGraph->Tool());
    QTRY_VERIFY(!TopLevel<TTrackerForm>());
  }

  void DeltaTrackerWindowShowsTheDifference() {
    Use(tmDeltaTracker);
    auto* form = TopLevel<TTrackerForm>();
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QString::fromLatin1(GetText(txt::TrackDifferenceCaption)));
    QTest::mousePress(FGraph.get(), Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseMove(FGraph.get(), QPoint(100, 50));
    QTest::mouseRelease(FGraph.get(), Qt::LeftButton, {}, QPoint(100, 50));
    // The press and release leave the first cursor at 449 and put the second at 500, the record
    // under the release point, which Edit1 shows.
    QCOMPARE(FView->FirstCursor(), 449);
    QCOMPARE(FView->SecondCursor(), 500);
    QCOMPARE(form->findChild<QLineEdit*>("Edit1")->text(), QString("500"));
    QVERIFY(!form->findChild<QLabel*>("DiffTimeLabel")->text().isEmpty());
    // Choosing the active tool again switches tools off instead of recreating it.
    FView->SetToolMode(tmDeltaTracker);  // chosen again: the tools go off
    QCOMPARE(FView->ToolMode(), int(tmNone));
    QVERIFY(!FGraph->Tool());
  }

  void NavigatorMovesTheOtherWayInItsWindow() {
    Use(tmNavigator);
    auto* form = TopLevel<TNavigatorForm>();
    QVERIFY(form);
    // Up on the graph raises the channel range by 10; each Up in the window lowers it by 10, so
    // two presses take it from 10 to −10.
    QVERIFY(FGraph->HandleKey(Qt::Key_Up, Qt::NoModifier));
    QCOMPARE(ChannelLo(), 10);
    QTest::keyClick(form, Qt::Key_Up);
    QTest::keyClick(form, Qt::Key_Up);
    QCOMPARE(ChannelLo(), -10);
    // Shift+Right in the window narrows the 200 records to 180.
    QTest::keyClick(form, Qt::Key_Right, Qt::ShiftModifier);  // zoom in
    QCOMPARE(TimeHi() - TimeLo(), 180);
    // Left on the graph keeps the span and moves the low end to 382, which is 18 records, a tenth
    // of the span, below 400.
    QVERIFY(FGraph->HandleKey(Qt::Key_Left, Qt::NoModifier));
    QCOMPARE(TimeHi() - TimeLo(), 180);
    QCOMPARE(TimeLo(), 400 - 18);
    // A change of the view keeps the navigator and its window.
    FGraph->CreateTool();
    QVERIFY(TopLevel<TNavigatorForm>() == form);
  }

  void RemarkBoxFollowsTheMouse() {
    TRemarkData r;
    r.RemarkId = FRecording->NextRemarkId();
    r.XAxisIndex = -1;
    r.Comment = "remark";
    r.BoxWidth = 80;
    r.FontSize = 8;
    FView->PutRemark(r, -1);
    FView->MoveRemark(0, 40, 40);
    Use(tmRemark);
    FGraph->grab();  // the painter stores where the box is
    const TPixelRect box = FView->RemarkBox(0);
    // The painted box is 88 wide, 8 more than BoxWidth.
    QCOMPARE(box.Right - box.Left, 80 + 8);

    // A drag inside the box by 50 × 20 moves the whole box by the same amount.
    Drag(QPoint(box.Left + 10, box.Top + 5), QPoint(box.Left + 60, box.Top + 25));
    FGraph->grab();
    QCOMPARE(FView->RemarkBox(0), (TPixelRect{box.Left + 50, box.Top + 20, box.Right + 50, box.Bottom + 20}));

    // Dragged narrower than 30 pixels, the box keeps 30.
    const TPixelRect moved = FView->RemarkBox(0);
    // Pulling the right edge left past the minimum stores BoxWidth 22, which with the 8 extra
    // pixels paints the 30-pixel minimum.
    Drag(QPoint(moved.Right - 2, moved.Top + 5), QPoint(moved.Left + 10, moved.Top + 5));
    QCOMPARE(FRecording->Remarks[0].BoxWidth, 22);
    FGraph->grab();
    QCOMPARE(FView->RemarkBox(0).Right - FView->RemarkBox(0).Left, 30);
  }

  void NewRemarkOnARecordBasedAxisIsNotAnchored() {
    FRecording->XAxisIndex = 1;
    FView->RebuildVisibleChannels();
    Use(tmRemark);
    // These start values fail the checks below if the dialog handler never runs.
    bool anchorOffered = true;
    QString startText = "?";
    // The handler is registered before the click that opens the dialog; it records the anchor box
    // and the start text, then enters text and presses OK.
    test::WhenModal<TRemarkToolForm>([&](TRemarkToolForm* form) {
      anchorOffered = form->AnchorBox()->isEnabled() || form->AnchorBox()->isChecked();
      startText = form->TextMemo()->toPlainText();
      form->TextMemo()->setPlainText("hello");
      form->OkLabelClick();
    });
    QTest::mouseClick(FGraph.get(), Qt::LeftButton, {}, QPoint(120, 60));
    QVERIFY(!anchorOffered);
    QCOMPARE(startText, QString());
    QCOMPARE(FRecording->Remarks.size(), size_t(1));
    const TRemarkData& r = FRecording->Remarks[0];
    QVERIFY(!r.IsAnchored);
    QCOMPARE(r.XAxisIndex, 1);
    QCOMPARE(r.Comment, std::string("hello"));
    // The new remark sits at the click point.
    QCOMPARE(FView->PlaceRemark(0).X, 120);
    QCOMPARE(FView->PlaceRemark(0).Y, 60);
  }

  void ToolMarksAreDrawnOverTheCachedPicture() {
    Use(tmRuler);
    QTest::mouseClick(FGraph.get(), Qt::LeftButton, {}, QPoint(60, 30));
    QCOMPARE(FView->Selection().X1, 60);
    // The grab holds the tool marks, while the cached picture is the graph without them.
    const QImage shown = FGraph->grab().toImage();
    const QImage cached = FGraph->CachedImage();
    // The picture has a pixel per device pixel, so curves stay sharp on a
    // scaled screen.
    const qreal ratio = FGraph->devicePixelRatioF();
    QCOMPARE(cached.devicePixelRatio(), ratio);
    QCOMPARE(cached.size(), FGraph->size() * ratio);
    // Scales a logical point to device pixels and drops the alpha byte before comparing.
    const auto pixel = [ratio](const QImage& image, int x, int y) {
      return image.pixel(static_cast<int>(x * ratio), static_cast<int>(y * ratio)) & 0xFFFFFF;
    };
    // The cross-hair inverts the picture beneath it.
    QCOMPARE(pixel(shown, 60, 80), ~pixel(cached, 60, 80) & 0xFFFFFF);
    QCOMPARE(pixel(shown, 150, 30), ~pixel(cached, 150, 30) & 0xFFFFFF);
    QCOMPARE(pixel(shown, 150, 80), pixel(cached, 150, 80));
    // Right moves the selection one pixel, from 60 to 61.
    QVERIFY(FGraph->HandleKey(Qt::Key_Right, Qt::NoModifier));
    QCOMPARE(FView->Selection().X1, 61);
  }
};

PLOVA_UI_TEST_MAIN(TGraphToolsTest)
#include "GraphToolsTest.moc"
