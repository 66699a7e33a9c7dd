/*
 * The image is fixed at construction and shown in a label below a command strip, and the window is
 * placed so that the image's top-left corner falls on the graph area's. The Transparent box builds
 * or clears a window mask from the image's non-background pixels. Copy puts the image on the
 * clipboard, and Save asks for a path and writes a JPEG through WriteJpegFile, reporting a failure
 * in a message dialog.
 */
#include "ui/graph/PictureForm.h"

#include "base/Errors.h"
#include "base/Texts.h"
#include "ui/common/ApplyTexts.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/DialogStyle.h"
#include "ui/common/Latin1.h"
#include "ui/common/LocalText.h"
#include "ui/common/MessageDialog.h"
#include "ui/graph/GraphDialogParts.h"
#include "ui/recording/RecordingDialogs.h"
#include "view/JpegFile.h"

#include <QBitmap>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QRegion>
#include <QVBoxLayout>

namespace plova {

namespace {

// The plot's own background; the container around it is a shade darker and
// stays visible.
const QColor kGraphBackground = Qt::white;
constexpr int kJpegQuality = 90;

// Window systems known to cut a window to its shape; elsewhere the shape
// may be ignored, and the note says so.
bool ShapesWindows() {
  const QString p = QGuiApplication::platformName();
  // Only the "xcb" and "windows" platform names count; any other name, e.g. "wayland", makes the
  // note visible.
  return p == "xcb" || p == "windows";
}

} // namespace

TPictureForm::TPictureForm(const QImage& picture, const QRect& graphArea, const std::filesystem::path& defaultFile,
                           QWidget* parent)
    : QWidget(parent, Qt::Tool), FPicture(picture), FDefaultFile(defaultFile) {
  setObjectName("PictureForm");
  setAttribute(Qt::WA_DeleteOnClose);
  auto* top = new QWidget(this);
  top->setObjectName("TopPanel");
  auto* topLayout = new QHBoxLayout(top);
  topLayout->setContentsMargins(kStandardMargin, kStandardMargin, kStandardMargin, kStandardMargin);
  FTransparent = new QCheckBox(top);
  FTransparent->setObjectName("x1xTransparentCheckBox");
  auto* note = new QLabel(top);
  note->setObjectName("x4xNoteLabel");
  QLabel* copy = MakeTextCommandLabel(top, "x2xCopyLabel", [this] { CopyLabelClick(); });
  QLabel* save = MakeTextCommandLabel(top, "x3xSaveLabel", [this] { SaveLabelClick(); });
  topLayout->addWidget(FTransparent);
  topLayout->addWidget(note);
  topLayout->addStretch(1);
  topLayout->addWidget(copy);
  topLayout->addWidget(save);

  FPictureLabel = new QLabel(this);
  FPictureLabel->setObjectName("PictureLabel");
  FPictureLabel->setPixmap(QPixmap::fromImage(FPicture));
  FPictureLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(top);
  layout->addWidget(FPictureLabel, 1);

  ApplyTexts(this, txt::PictureFirst);
  StyleClickableLabels({copy, save});
  setWindowTitle(L1(" " + ApplicationTitle()));
  note->setVisible(!ShapesWindows());
  connect(FTransparent, &QCheckBox::toggled, this, [this](bool on) { SetTransparent(on); });
  adjustSize();
  PlaceOver(graphArea);
}

void TPictureForm::PlaceOver(const QRect& graphArea) {
  // The picture's top-left corner goes to the graph area's.
  layout()->activate();
  // E.g. a label at (0, 40) inside the window and a graph area at (200, 100) move the window to
  // (200, 60).
  move(graphArea.topLeft() - FPictureLabel->mapTo(this, QPoint(0, 0)));
}

void TPictureForm::SetTransparent(bool on) {
  if (!on) {
    clearMask();
    return;
  }
  // The window without the picture's background pixels.
  // A HiDPI picture is shown at its logical size, and so is its shape.
  const QSize logical = (QSizeF(FPicture.size()) / FPicture.devicePixelRatio()).toSize();
  // The bitmap's region is every picture pixel that is not background (the
  // window test checks a pixel of each kind).
  QImage shape =
      FPicture.convertToFormat(QImage::Format_ARGB32).createMaskFromColor(kGraphBackground.rgb(), Qt::MaskInColor);
  // The colour mask is made in device pixels; scaling it to the logical size, e.g. 1600x1000 at
  // ratio 2 down to 800x500, lines it up with the picture as the label shows it.
  if (shape.size() != logical) shape = shape.scaled(logical);
  const QBitmap opaque = QBitmap::fromImage(shape);
  // The mask starts as the whole window, loses the picture's rectangle and gets back only the
  // non-background pixels, so the command strip stays shown.
  QRegion shown(rect());
  const QPoint at = FPictureLabel->mapTo(this, QPoint(0, 0));
  shown -= QRegion(QRect(at, logical));
  shown += QRegion(opaque).translated(at);
  setMask(shown);
}

// The clipboard gets the whole image; the transparency setting only shapes the window.
void TPictureForm::CopyLabelClick() { QGuiApplication::clipboard()->setImage(FPicture); }

void TPictureForm::SaveLabelClick() {
  QFileDialog dialog(this, L1(Local("Bild speichern unter ...", "Save picture as ...", "Enregistrer l'image sous ...")));
  dialog.setObjectName("SavePictureDialog");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter("JPEG-Format (*.jpg)");
  dialog.setDefaultSuffix("jpg");
  // A default file without a folder leaves the dialog's start folder as it is; only the file name
  // is preselected.
  if (FDefaultFile.has_parent_path()) dialog.setDirectory(PathText(FDefaultFile.parent_path()));
  dialog.selectFile(PathText(FDefaultFile.filename()));
  // Cancel or an empty selection saves nothing.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  SavePicture(PathFromQt(dialog.selectedFiles().first()));
}

bool TPictureForm::SavePicture(const std::filesystem::path& fileName) {
  // WriteJpegFile gets packed 8-bit RGB rows; bytesPerLine goes along as the stride because Qt
  // pads each scan line to a multiple of four bytes.
  const QImage rgb = FPicture.convertToFormat(QImage::Format_RGB888);
  try {
    WriteJpegFile(fileName, rgb.constBits(), rgb.width(), rgb.height(), static_cast<int>(rgb.bytesPerLine()),
                  kJpegQuality);
    return true;
  } catch (const EOvraError& e) {
    TMessageOptions options;
    options.List = {PathLatin1(fileName), e.what()};
    ShowMessageDialog(GetText(txt::FileNotSaved), {}, TMsgIcon::Error, mb::Ok, options, this);
    return false;
  }
}

} // namespace plova
