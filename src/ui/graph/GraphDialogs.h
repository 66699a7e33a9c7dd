#pragma once
// The dialogs of the graph: graph settings, scale settings, the picture
// window, the two saved-view dialogs and the two remark dialogs. Each opens
// over parent, runs on the UI thread and answers true when it closed with OK
// (and changed what it edits); Cancel and Escape change nothing.

#include <filesystem>
#include <functional>
#include <string>

class QImage;
class QPoint;
class QRect;
class QWidget;

namespace plova {

class TGraphicView;
class TRecording;

// The display properties of the recording's channels and time axis; opens on
// the tab of channel (-1 the time entry and -2 an axis open the general tab).
bool EditGraphSettings(QWidget* parent, TRecording& recording, int channel);
// Grade 0…4 and the common scaling of channels with the same unit.
bool EditScaleSettings(QWidget* parent, int& scaleRaster, bool& scaleTogether);
// The picture window (modeless, frees itself): picture shown at its size over
// the screen rectangle graphArea; Save proposes defaultFile.
void ShowPicture(QWidget* parent, const QImage& picture, const QRect& graphArea,
                 const std::filesystem::path& defaultFile);

// Saves the recording's current view under a name.
bool SaveViewDialog(QWidget* parent, TRecording& recording);
// Lists, applies, describes, renames, reorders and deletes saved views;
// applyView shows a view's text on the graph.
bool ViewListDialog(QWidget* parent, TRecording& recording,
                    const std::function<void(const std::string& viewText)>& applyView);

// The remark dialog for remark index (−1: a new remark at the click point
// x, y in plot pixels), placed with its top-left corner at screenPos.
bool RemarkDialog(QWidget* parent, TGraphicView& view, int index, int x, int y, const QPoint& screenPos);
// The list of the recording's remarks with their visibility.
bool RemarkListDialog(QWidget* parent, TGraphicView& view);

} // namespace plova
