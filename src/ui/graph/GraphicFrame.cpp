/*
 * Builds the graph page: a top strip with the recording's title and three rows of command labels,
 * and a splitter holding the plot container beside a scrollable legend. The plot container has the
 * X axis above and Y axis strips left and right of the graph. Refresh brings the page to the
 * view's state: it shows or hides the page, rebuilds legend entries and axis strips only when
 * their signatures change, creates a fresh tool and lays things out again. The view's callbacks
 * and two event filters keep readouts, labels, the X axis offset and the legend layout current
 * between refreshes.
 */
#include "ui/graph/GraphicFrame.h"

#include "recording/Recording.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/Latin1.h"
#include "ui/graph/Axis.h"
#include "ui/graph/Graph.h"
#include "ui/graph/Legend.h"
#include "view/AxisPainter.h"
#include "view/GraphicView.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace plova {

namespace {

// The graph side keeps at least this much room when the legend grows.
constexpr int kMinGraphSide = 130;
// The legend's starting width beside an 800 pixel graph side; with stretch factors 1 and 0, extra
// room goes to the graph side.
constexpr int kLegendWidth = 200;

// A command label: the menu item it stands for (its caption comes from the
// same text), the tool mode it switches, if any, and its row (view commands,
// measuring tools, moving tools).
struct TCommandLabel {
  const char* MenuItem;
  const char* Label;
  // -1 for commands that switch no tool.
  int ToolMode;
  // An index into the three label rows built by BuildCommandLabels: 0, 1 or 2.
  int Row;
};

// Order matters: entry i owns FCommandLabels[i], which CommandLabel and RefreshCommandLabels rely
// on, and within a row the entries keep this order.
constexpr TCommandLabel kCommands[] = {
    {"x42xFullScaleMenuItem", "x42xFullScaleLabel", -1, 0},
    {"x41xScaleMenuItem", "x41xScaleLabel", -1, 0},
    {"x50xScaleSettingsMenuItem", "x50xScaleSettingsLabel", -1, 0},
    {"x43xSettingsMenuItem", "x43xSettingsLabel", -1, 0},
    {"x44xBackMenuItem", "x44xBackwardsLabel", -1, 0},
    {"x45xForwardMenuItem", "x45xForwardLabel", -1, 0},
    {"x25xSnapshotMenuItem", "x25xSnapshotLabel", -1, 0},
    {"x26xSnapshotListMenuItem", "x26xSnapshotListLabel", -1, 0},
    {"x31xTakePictureMenuItem", "x31xTakePictureLabel", -1, 0},
    {"x34xRulerMenuItem", "x34xRulerLabel", tmRuler, 1},
    {"x35xCaliperMenuItem", "x35xCaliperLabel", tmCaliper, 1},
    {"x36xTrackerMenuItem", "x36xTrackerLabel", tmTracker, 1},
    {"x66xDeltaTrackerItem", "x66xDeltaTrackerLabel", tmDeltaTracker, 1},
    {"x37xMagniffierMenuItem", "x37xMagnifierLabel", tmMagnifier, 2},
    {"x38xInversMagnifierMenuItem", "x38xInversMagnifierLabel", tmInversMagnifier, 2},
    {"x39xHandMenuItem", "x39xHandLabel", tmHand, 2},
    {"x40xNavigationMenuItem", "x40xNavigationLabel", tmNavigator, 2},
    {"x46xRemarkMenuItem", "x46xRemarkLabel", tmRemark, 1},
    {"x47xRemarkListMenuItem", "x47xRemarkListLabel", -1, 1},
};

} // namespace

TGraphicFrame::TGraphicFrame(TGraphicView& view, TMinMaxCache& cache, QWidget* parent)
    : QWidget(parent), FView(view), FCache(cache) {
  setObjectName("GraphicFramePage");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(2);

  auto* top = new QWidget(this);
  FTopPanel = top;
  top->setObjectName("TopPanel");
  auto* topLayout = new QVBoxLayout(top);
  topLayout->setContentsMargins(4, 2, 4, 2);
  topLayout->setSpacing(1);
  FTitle = new QLabel(top);
  FTitle->setObjectName("TitleLabel");
  QFont bold = FTitle->font();
  bold.setBold(true);
  FTitle->setFont(bold);
  topLayout->addWidget(FTitle);
  BuildCommandLabels(top);
  outer->addWidget(top);

  FSplitter = new QSplitter(Qt::Horizontal, this);
  FSplitter->setObjectName("Splitter2");
  FSplitter->setChildrenCollapsible(false);
  outer->addWidget(FSplitter, 1);

  FContainer = new QWidget(FSplitter);
  FContainer->setObjectName("GraphContainer");
  FContainer->setMinimumWidth(kMinGraphSide);
  FContainer->setAutoFillBackground(true);
  QPalette pal = FContainer->palette();
  pal.setColor(QPalette::Window, QColor::fromRgb(kContainerRgb));
  FContainer->setPalette(pal);
  auto* grid = new QGridLayout(FContainer);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  FXAxis = new TXAxis(FView, FContainer);
  // The X axis spans all three columns of the first row; the graph takes the middle column of the
  // second row and all spare room.
  grid->addWidget(FXAxis, 0, 0, 1, 3);
  FLeftPanel = new QWidget(FContainer);
  FLeftPanel->setObjectName("LeftAxisPanel");
  FLeftLayout = new QHBoxLayout(FLeftPanel);
  FLeftLayout->setContentsMargins(0, 0, 0, 0);
  FLeftLayout->setSpacing(0);
  FRightPanel = new QWidget(FContainer);
  FRightPanel->setObjectName("RightAxisPanel");
  FRightLayout = new QHBoxLayout(FRightPanel);
  FRightLayout->setContentsMargins(0, 0, 0, 0);
  FRightLayout->setSpacing(0);
  FGraph = new TGraph(FView, FCache, FContainer);
  FGraph->setObjectName("Graph");
  grid->addWidget(FLeftPanel, 1, 0);
  grid->addWidget(FGraph, 1, 1);
  grid->addWidget(FRightPanel, 1, 2);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(1, 1);
  // The left strip's width decides where the plot starts, so its resizes move the X axis offset
  // (see eventFilter).
  FLeftPanel->installEventFilter(this);

  FLegendBox = new QScrollArea(FSplitter);
  FLegendBox->setObjectName("LegendScrollBox");
  FLegendBox->setWidgetResizable(true);
  FLegendBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FLegendPanel = new QWidget;
  FLegendPanel->setObjectName("LegendPanel");
  FLegendPanel->setAutoFillBackground(true);
  QPalette lp = FLegendPanel->palette();
  lp.setColor(QPalette::Window, QColor::fromRgb(kLegendPanelRgb));
  FLegendPanel->setPalette(lp);
  FLegendBox->setWidget(FLegendPanel);
  // The viewport is watched rather than the panel because the legend layout depends on the visible
  // height of the box.
  FLegendBox->viewport()->installEventFilter(this);
  FSplitter->addWidget(FContainer);
  FSplitter->addWidget(FLegendBox);
  FSplitter->setStretchFactor(0, 1);
  FSplitter->setStretchFactor(1, 0);
  FSplitter->setSizes({800, kLegendWidth});
  // A selection change only repaints the axes' readouts, not the graph or the legend.
  FView.OnSelectionChange = [this] { UpdateReadouts(); };
  // A tool switched off from its own window (closing the tracker) shows at
  // once in the command labels.
  FView.OnToolChange = [this] { RefreshCommandLabels(); };

  // For example, a tracker label at global x 300 that is 60 pixels wide gives x 360, with y at the
  // bottom edge of the top panel.
  FGraph->ToolWindowAnchor = [this](int mode) {
    for (const TCommandLabel& c : kCommands)
      if (c.ToolMode == mode) {
        const QLabel* label = CommandLabel(c.MenuItem);
        // Below the command rows, so the window never hides a command.
        if (label)
          return QPoint(label->mapToGlobal(QPoint(label->width(), 0)).x(),
                        FTopPanel->mapToGlobal(QPoint(0, FTopPanel->height())).y());
      }
    // With no label for the mode, the frame's own top-right corner is used.
    return mapToGlobal(QPoint(width(), 0));
  };
}

TGraphicFrame::~TGraphicFrame() {
  // The view outlives the frame and these callbacks capture this frame, so they are cleared before
  // it goes.
  FView.OnSelectionChange = nullptr;
  FView.OnToolChange = nullptr;
}

void TGraphicFrame::BuildCommandLabels(QWidget* strip) {
  QHBoxLayout* rows[3] = {new QHBoxLayout, new QHBoxLayout, new QHBoxLayout};
  for (QHBoxLayout* row : rows) {
    // The captions are plain words: the room between them tells them apart.
    row->setSpacing(10);
    // The strip's layout is the QVBoxLayout made in the constructor, so the three rows come below
    // the title.
    static_cast<QVBoxLayout*>(strip->layout())->addLayout(row);
  }
  for (const TCommandLabel& c : kCommands) {
    QLabel* label = MakeCommandLabel(strip, c.Label, QString());
    const char* item = c.MenuItem;
    // item points to a string literal in kCommands, so copying the pointer is enough; a click does
    // nothing until OnCommand is set.
    OnLabelClick(label, [this, item] {
      if (OnCommand) OnCommand(item);
    });
    rows[c.Row]->addWidget(label);
    FCommandLabels.push_back(label);
  }
  // A closing stretch keeps each row's labels packed to the left.
  for (QHBoxLayout* row : rows) row->addStretch(1);
}

QLabel* TGraphicFrame::CommandLabel(const char* objectName) const {
  for (size_t i = 0; i < std::size(kCommands); ++i)
    if (std::strcmp(kCommands[i].MenuItem, objectName) == 0) return FCommandLabels[i];
  return nullptr;
}

QRect TGraphicFrame::GraphAreaOnScreen() const {
  // The whole container, axes included, in global coordinates; TakePicture uses its size for the
  // exported picture.
  return QRect(FContainer->mapToGlobal(QPoint(0, 0)), FContainer->size());
}

std::string TGraphicFrame::AxisLayout() const {
  const TRecording* r = FView.Recording();
  if (!r) return {};
  // A signature of the axis assignment. For X axis -1 and two channels, with channel 0 visible on
  // the left and channel 1 hidden, it is "-1|1|0|0|0"; a hidden channel counts as being on neither
  // side.
  std::string s = std::to_string(r->XAxisIndex);
  for (int i = 0; i < r->ChannelCount(); ++i) {
    const bool visible = r->Channel(i).Visible;
    s += "|" + std::to_string(visible && ((r->LeftYAxis >> i) & 1u)) + "|" +
         std::to_string(visible && ((r->RightYAxis >> i) & 1u));
  }
  return s;
}

void TGraphicFrame::Refresh() {
  TRecording* r = FView.Recording();
  // Without a recording the page is hidden and nothing else is touched.
  setVisible(r != nullptr);
  if (!r) return;
  // Legend entries are rebuilt only for a new recording or a changed channel count; clearing
  // FShownLayout then forces the axes to be rebuilt as well.
  if (r != FShownRecording || r->ChannelCount() != FShownChannels) {
    FShownRecording = r;
    FShownChannels = r->ChannelCount();
    FShownLayout.clear();
    RebuildLegend();
  }
  FTitle->setText(L1(r->DisplayName()));
  if (AxisLayout() != FShownLayout) {
    FShownLayout = AxisLayout();
    RebuildAxes();
  }
  // A fresh tool for the new state (a tool with an open window keeps it).
  FGraph->CreateTool();
  RefreshCommandLabels();
  RefreshAxesGeometry();
  FXAxis->Invalidate();
  for (TYAxis* a : FLeftAxes) a->Invalidate();
  for (TYAxis* a : FRightAxes) a->Invalidate();
  for (TLegend* l : FLegends) l->Invalidate();
  LayoutLegend();
  FGraph->update();
}

void TGraphicFrame::UpdateReadouts() {
  // Only the axes show the selection readouts; the graph and legend are left alone.
  FXAxis->update();
  for (TYAxis* a : FLeftAxes) a->update();
  for (TYAxis* a : FRightAxes) a->update();
}

void TGraphicFrame::RefreshCommandLabels() {
  const TRecording* r = FView.Recording();
  for (size_t i = 0; i < FCommandLabels.size(); ++i) {
    QLabel* label = FCommandLabels[i];
    const TCommandLabel& c = kCommands[i];
    bool enabled = true;
    // These four items follow the same tests as CanRun; every other label stays enabled, with or
    // without a recording.
    if (std::strcmp(c.MenuItem, "x44xBackMenuItem") == 0) enabled = FView.CanGoBack();
    if (std::strcmp(c.MenuItem, "x45xForwardMenuItem") == 0) enabled = FView.CanGoForward();
    if (std::strcmp(c.MenuItem, "x26xSnapshotListMenuItem") == 0)
      enabled = r && r->SnapshotCamera().Count() > 0;
    if (std::strcmp(c.MenuItem, "x47xRemarkListMenuItem") == 0) enabled = r && !r->Remarks.empty();
    // Setters run only on a change, so unchanged labels are left untouched.
    if (label->isEnabled() != enabled) label->setEnabled(enabled);
    // The active tool's label is framed, so the user sees which tool works.
    const bool active = c.ToolMode >= 0 && c.ToolMode == FView.ToolMode();
    const QFrame::Shape shape = active ? QFrame::Box : QFrame::NoFrame;
    if (label->frameShape() != shape) label->setFrameShape(shape);
  }
}

// One Y axis per visible channel of each side's set (the X channel
// excluded); a side without any keeps one empty axis. Existing strips are
// reused, surplus ones freed.
void TGraphicFrame::RebuildAxes() {
  // A recording must be set; Refresh calls this only after its null check.
  const TRecording* r = FView.Recording();
  auto rebuild = [&](std::vector<TYAxis*>& axes, QHBoxLayout* layout, uint32_t set, bool left) {
    std::vector<int> channels;
    for (int i = 0; i < r->ChannelCount(); ++i)
      if (((set >> i) & 1u) && r->Channel(i).Visible && i != r->XAxisIndex) channels.push_back(i);
    // An empty side keeps one axis with channel -1. For example, LeftYAxis 0b101 with channel 0 as
    // X axis and channel 2 hidden leaves no channel, so one empty axis remains.
    if (channels.empty()) channels.push_back(-1);
    while (axes.size() > channels.size()) {
      delete axes.back();
      axes.pop_back();
    }
    while (axes.size() < channels.size()) {
      // New strips start without a channel and get theirs from SetChannel below, together with the
      // reused strips.
      auto* axis = new TYAxis(FView, -1, left, layout->parentWidget());
      layout->addWidget(axis);
      axes.push_back(axis);
    }
    for (size_t k = 0; k < channels.size(); ++k) axes[k]->SetChannel(channels[k]);
  };
  rebuild(FLeftAxes, FLeftLayout, r->LeftYAxis, true);
  rebuild(FRightAxes, FRightLayout, r->RightYAxis, false);
}

void TGraphicFrame::RefreshAxesGeometry() {
  for (std::vector<TYAxis*>* side : {&FLeftAxes, &FRightAxes})
    for (TYAxis* a : *side) {
      const int w = a->WantedWidth();
      // Fixed to the width the axis wants, set only when the width or the minimum differs.
      if (a->width() != w || a->minimumWidth() != w) a->setFixedWidth(w);
    }
  // With zero margins and spacing, the graph's x inside the container equals the width of the left
  // strips, so the X axis scale lines up with the plot.
  FXAxis->SetPlotOffset(FGraph->x());
}

void TGraphicFrame::RebuildLegend() {
  // All entries are freed and made again: one per channel, then the time entry (-1) last.
  for (TLegend* l : FLegends) delete l;
  FLegends.clear();
  const TRecording* r = FView.Recording();
  for (int i = 0; i < r->ChannelCount(); ++i) FLegends.push_back(new TLegend(FView, i, FLegendPanel));
  FLegends.push_back(new TLegend(FView, -1, FLegendPanel));
  // Widgets created under a parent that is already shown stay hidden until shown.
  for (TLegend* l : FLegends) l->show();
}

// Channel entries top-down; the time entry at the bottom of the box when
// there is room, else below the channels.
void TGraphicFrame::LayoutLegend() {
  const int width = FLegendBox->viewport()->width();
  int y = 0;
  TLegend* time = nullptr;
  for (TLegend* l : FLegends) {
    // The time entry is set aside and placed after all channels.
    if (l->Channel() < 0) {
      time = l;
      continue;
    }
    const int h = l->WantedHeight();
    l->setGeometry(0, y, width, h);
    y += h;
  }
  if (!time) return;
  const int h = time->WantedHeight();
  const int boxHeight = FLegendBox->viewport()->height();
  // For example, with a 400 pixel box, channels 250 high and a 40 pixel time entry, timeTop is
  // max(250, 360) = 360. With channels 380 high it is 380, and the panel's 420 pixel minimum
  // height makes the box scroll.
  const int timeTop = std::max(y, boxHeight - h);
  time->setGeometry(0, timeTop, width, h);
  // The panel has no layout, so this minimum height is what lets the resizable scroll area make it
  // tall enough.
  FLegendPanel->setMinimumHeight(timeTop + h);
}

bool TGraphicFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize) {
    if (watched == FLegendBox->viewport()) LayoutLegend();
    if (watched == FLeftPanel) FXAxis->SetPlotOffset(FGraph->x());
  }
  // Events still go their normal way; the filter only watches them.
  return QWidget::eventFilter(watched, event);
}

} // namespace plova
