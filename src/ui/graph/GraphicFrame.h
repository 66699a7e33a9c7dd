#pragma once
// The graph page of the main window: the recording's title, the command
// labels (scaling, history, saved views, picture, the measuring tools), the
// graph with its X axis above and its Y axes left and right, and the legend
// right of a splitter. It rebuilds the axes and legend when the recording
// or its axis layout changes and refreshes everything after each view
// change (the main window's idle step calls Refresh).
// The UI thread.

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QScrollArea;
class QSplitter;
class QHBoxLayout;

namespace plova {

class TGraph;
class TGraphicView;
class TLegend;
class TMinMaxCache;
class TXAxis;
class TYAxis;

class TGraphicFrame : public QWidget {
  Q_OBJECT
public:
  TGraphicFrame(TGraphicView& view, TMinMaxCache& cache, QWidget* parent);
  ~TGraphicFrame() override;

  // After the view changed (or the recording did): rebuilds what the new
  // state needs, recreates the tool when its mode changed, redraws.
  void Refresh();
  // Repaints the axes, so their tool readouts follow the selection and
  // cursors (their pictures stay cached).
  void UpdateReadouts();
  TGraph* Graph() const { return FGraph; }
  // The screen rectangle of the graph area (axes and graph).
  QRect GraphAreaOnScreen() const;
  // The command label of a menu item's command, by the item's name root
  // ("x36x" + "Tracker"): the tracker and navigator windows sit at its corner.
  QLabel* CommandLabel(const char* objectName) const;

  // The command labels run these (the graph commands install them).
  std::function<void(const char* menuItemName)> OnCommand;

private:
  void BuildCommandLabels(QWidget* strip);
  void RebuildAxes();
  void RebuildLegend();
  void LayoutLegend();
  std::string AxisLayout() const;
  void RefreshCommandLabels();
  void RefreshAxesGeometry();
  bool eventFilter(QObject* watched, QEvent* event) override;

  TGraphicView& FView;
  TMinMaxCache& FCache;
  QWidget* FTopPanel = nullptr;
  QLabel* FTitle = nullptr;
  QSplitter* FSplitter = nullptr;
  QWidget* FContainer = nullptr;
  QWidget* FLeftPanel = nullptr;
  QWidget* FRightPanel = nullptr;
  QHBoxLayout* FLeftLayout = nullptr;
  QHBoxLayout* FRightLayout = nullptr;
  TXAxis* FXAxis = nullptr;
  TGraph* FGraph = nullptr;
  std::vector<TYAxis*> FLeftAxes, FRightAxes;
  QScrollArea* FLegendBox = nullptr;
  QWidget* FLegendPanel = nullptr;
  std::vector<TLegend*> FLegends;
  std::vector<QLabel*> FCommandLabels;
  const void* FShownRecording = nullptr;
  int FShownChannels = -1;
  std::string FShownLayout;
};

} // namespace plova
