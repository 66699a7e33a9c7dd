/*
 * Wraps each graph dialog form in one function. Each form is built on the stack over parent, run
 * modally with exec, and its result reduced to whether it was accepted. The exception is the
 * picture window, which is created with new and shown modeless, so ShowPicture returns at once.
 */
#include "ui/graph/GraphDialogs.h"

#include "ui/common/SystemFormat.h"
#include "ui/graph/PictureForm.h"
#include "ui/graph/RemarkListForm.h"
#include "ui/graph/RemarkToolForm.h"
#include "ui/graph/ScaleSettingsForm.h"
#include "ui/graph/SettingsForm.h"
#include "ui/graph/SnapshotForm.h"
#include "ui/graph/SnapshotListForm.h"

#include <QPoint>
#include <QRect>

namespace plova {

bool EditGraphSettings(QWidget* parent, TRecording& recording, int channel) {
  // The form receives the system's number format along with the recording and the channel to open
  // on.
  TSettingsForm form(recording, channel, SystemFormatSettings(), parent);
  return form.exec() == QDialog::Accepted;
}

bool EditScaleSettings(QWidget* parent, int& scaleRaster, bool& scaleTogether) {
  TScaleSettingsForm form(scaleRaster, scaleTogether, parent);
  if (form.exec() != QDialog::Accepted) return false;
  // The caller's values are written only after OK; on Cancel they keep what they held.
  scaleRaster = form.ScaleRaster();
  scaleTogether = form.ScaleTogether();
  return true;
}

void ShowPicture(QWidget* parent, const QImage& picture, const QRect& graphArea,
                 const std::filesystem::path& defaultFile) {
  auto* form = new TPictureForm(picture, graphArea, defaultFile, parent);
  form->show();
}

bool SaveViewDialog(QWidget* parent, TRecording& recording) {
  TSnapshotForm form(recording, parent);
  return form.exec() == QDialog::Accepted;
}

bool ViewListDialog(QWidget* parent, TRecording& recording,
                    const std::function<void(const std::string& viewText)>& applyView) {
  TSnapshotListForm form(recording, applyView, parent);
  return form.exec() == QDialog::Accepted;
}

bool RemarkDialog(QWidget* parent, TGraphicView& view, int index, int x, int y, const QPoint& screenPos) {
  TRemarkToolForm form(view, index, x, y, parent);
  // The form is moved before exec, so the modal dialog opens at screenPos.
  form.move(screenPos);
  return form.exec() == QDialog::Accepted;
}

bool RemarkListDialog(QWidget* parent, TGraphicView& view) {
  TRemarkListForm form(view, parent);
  return form.exec() == QDialog::Accepted;
}

} // namespace plova
