#pragma once
// The picture window: the composed picture of the graph area laid over the
// graph, to be copied to the clipboard or saved as a JPEG file. Where the
// window system can shape windows, "Transparent" lets the graph's
// background show what lies below. A modeless tool window that frees itself
// when closed. The UI thread.

#include <QImage>
#include <QWidget>

#include <filesystem>

class QCheckBox;
class QLabel;

namespace plova {

class TPictureForm : public QWidget {
  Q_OBJECT
public:
  // graphArea: where the graph lies on the screen; defaultFile: what Save
  // proposes.
  TPictureForm(const QImage& picture, const QRect& graphArea, const std::filesystem::path& defaultFile,
               QWidget* parent = nullptr);

  const QImage& Picture() const { return FPicture; }
  QCheckBox* TransparentBox() const { return FTransparent; }
  QLabel* PictureLabel() const { return FPictureLabel; }

  void SetTransparent(bool on);
  void CopyLabelClick();
  // Asks for a file name (asking before replacing a file) and saves there.
  void SaveLabelClick();
  // Writes the picture as a JPEG file; a failure is shown and leaves no
  // file behind. True when written.
  bool SavePicture(const std::filesystem::path& fileName);

private:
  void PlaceOver(const QRect& graphArea);

  QImage FPicture;
  std::filesystem::path FDefaultFile;
  QLabel* FPictureLabel;
  QCheckBox* FTransparent;
};

} // namespace plova
