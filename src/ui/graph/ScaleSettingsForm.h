#pragma once
// The scale settings dialog: how finely "apply scale settings" rounds the
// axis ranges (grade 0…4) and whether channels with the same unit share one
// scale. The UI thread.

#include <QDialog>

class QComboBox;

namespace plova {

class TScaleSettingsForm : public QDialog {
  Q_OBJECT
public:
  TScaleSettingsForm(int scaleRaster, bool scaleTogether, QWidget* parent = nullptr);

  QComboBox* RasterCombo() const { return FRaster; }
  QComboBox* TogetherCombo() const { return FTogether; }
  int ScaleRaster() const;
  bool ScaleTogether() const;

private:
  QComboBox* FRaster;
  QComboBox* FTogether;
};

} // namespace plova
