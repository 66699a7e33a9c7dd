#pragma once
// The composed picture of a graph area, as the picture window shows it and
// `plova-cli recording picture` writes it: the container background, the
// left Y axes side by side, the graph with its remarks, the right Y axes and
// the X-axis strip above, laid out as the graph frame lays them out for a
// frame whose picture is exactly the given size.
//
// QtGui; needs a QGuiApplication (fonts). The UI thread.

class QImage;
class QSize;

namespace plova {

class TGraphicView;
class TMinMaxCache;

// Sets the view's plot size for the layout and draws. devicePixelRatio > 1
// draws sharp curves and text for HiDPI screens (the image then has that
// many more pixels).
QImage ComposeGraphPicture(TGraphicView& view, TMinMaxCache& cache, const QSize& size,
                           double devicePixelRatio = 1.0);

} // namespace plova
