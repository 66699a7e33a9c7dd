#pragma once
// The document window: shows the program's HTML documents (configuration
// and constellation documents, block descriptions) as formatted lines, one
// tab per document file, lets the user edit a document's remark and saves
// it, and prints the shown document to a PDF file. Freed when closed.

#include <QDialog>
#include <QString>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QScrollArea;
class QTabBar;

namespace plova {

class TLinePainter;
class TLinesView;

class THtmlViewForm : public QDialog {
  Q_OBJECT
public:
  // title is the text of the title line; the remark command is shown only
  // when remarkAllowed.
  THtmlViewForm(const std::string& title, bool remarkAllowed, QWidget* parent = nullptr);
  ~THtmlViewForm() override;

  // Keeps a copy of the document, adds a tab named after the file (without
  // folder and extension), selects and shows it.
  void AddDocument(const std::string& fileName, const std::vector<std::string>& htmlLines);
  // Keeps a copy without a tab and shows it, then the window. ownerLines,
  // when given, receives every remark change; it must outlive the window.
  void ShowDocument(const std::string& name, const std::vector<std::string>& htmlLines,
                    std::vector<std::string>* ownerLines);
  // True when a tab is named after fileName without folder and extension.
  bool IsOpen(const std::string& fileName) const;

  int DocumentCount() const { return int(FDocuments.size()); }
  const std::vector<std::string>& DocumentLines(int index) const;
  // The formatted lines of the current document and their layout.
  const std::vector<std::string>& DisplayLines() const { return FDisplayLines; }
  const std::vector<int>& LineHeights() const { return FLineHeights; }
  int DrawingWidth() const { return FDrawingWidth; }
  QTabBar* Tabs() const { return FTabs; }

  // Asks for the current document's remark and stores a change: into the
  // document, the owner's lines and the document's file. Answers true when
  // the remark changed. Raises EFileError "Error during save file %s" when
  // the file could not be written (the window then shows the new remark).
  bool EditRemark();
  // Prints the current document into a PDF file (written safely). Raises
  // EFileError when it cannot be made.
  void PrintToPdf(const std::filesystem::path& path);

  // Command handlers.
  void PrintLabelClick();
  void CommentLabelClick();
  void CloseLabelClick();

protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  struct TDocument {
    std::string FileName;
    std::vector<std::string> Lines;
    std::vector<std::string>* OwnerLines = nullptr;
  };

  int CurrentIndex() const;
  QString CurrentCaption() const;
  void ShowCurrent();
  void Relayout();
  void SaveDocument(const TDocument& doc);

  std::vector<TDocument> FDocuments;
  std::vector<std::string> FDisplayLines;
  std::vector<int> FColumnWidths;
  std::vector<int> FLineHeights;
  int FContentWidth = 0;
  int FDrawingWidth = 0;
  std::string FTitle;

  std::unique_ptr<TLinePainter> FPainter;
  QLabel* FTitleLabel = nullptr;
  QTabBar* FTabs = nullptr;
  QScrollArea* FScrollBox = nullptr;
  TLinesView* FView = nullptr;
  QLabel* FPrintLabel = nullptr;
  QLabel* FCommentLabel = nullptr;
  QLabel* FCloseLabel = nullptr;
};

} // namespace plova
