/*
 * Builds the scale settings dialog from two drop-down lists placed under the shared title panel
 * and above the OK/Cancel row. It preselects the stored grade and sharing choice, and reads both
 * back from the lists' current indices once the dialog has closed.
 */
#include "ui/graph/ScaleSettingsForm.h"

#include "base/Texts.h"
#include "ui/common/ApplyTexts.h"
#include "ui/common/DialogStyle.h"
#include "ui/graph/GraphDialogParts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace plova {

namespace {
constexpr int kHighestGrade = 4;
}

TScaleSettingsForm::TScaleSettingsForm(int scaleRaster, bool scaleTogether, QWidget* parent) : QDialog(parent) {
  setObjectName("ScaleSettingsForm");
  QWidget* main = AddTitleAndMainPanel(this);
  auto* layout = new QVBoxLayout(main);
  layout->setContentsMargins(0, 0, 0, 0);
  FRaster = new QComboBox(main);
  FRaster->setObjectName("x1x5xRasterCombo");
  FTogether = new QComboBox(main);
  FTogether->setObjectName("x6x7xTogetherCombo");
  layout->addWidget(FRaster);
  layout->addWidget(FTogether);
  layout->addStretch(1);
  AddOkCancelPanel(this);

  ApplyTexts(this, txt::ScaleSettingsFirst);
  // A stored grade outside 0…4 is pulled into range; for example, 7 selects grade 4 and -1 selects
  // grade 0.
  FRaster->setCurrentIndex(std::clamp(scaleRaster, 0, kHighestGrade));
  FTogether->setCurrentIndex(scaleTogether ? 1 : 0);
  StyleDialogWindow(this);
  adjustSize();
}

int TScaleSettingsForm::ScaleRaster() const { return FRaster->currentIndex(); }

// Only index 1 means shared scales; any other index, including -1 for an empty list, reads as
// separate scales.
bool TScaleSettingsForm::ScaleTogether() const { return FTogether->currentIndex() == 1; }

} // namespace plova
