/*
 * Fill reads the view's recording afresh each time it runs, giving one row per remark with its
 * check mark in the number column, and the current row is previewed in a read-only memo in the
 * remark's font and colour. Check marks reach the remarks only through StoreChecks, which OK,
 * Escape, closing and Edit all call first; the Cancel label bypasses it through QDialog::reject.
 * Edit runs the remark dialog modally and then refills the list.
 */
#include "ui/graph/RemarkListForm.h"

#include "base/Texts.h"
#include "recording/Recording.h"
#include "ui/common/ApplyTexts.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/DialogStyle.h"
#include "ui/common/Latin1.h"
#include "ui/graph/GraphDialogParts.h"
#include "ui/graph/RemarkToolForm.h"
#include "view/GraphicView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace plova {

namespace {

// colCount gives the number of columns, and colText, the last, is the one the header stretches.
enum TColumn { colNumber, colXAxis, colAnchor, colPosition, colText, colCount };

// Flattens a comment for its list cell: carriage returns vanish and line feeds become spaces, e.g.
// "a\r\nb" gives "a b".
std::string OneLine(const std::string& text) {
  std::string s;
  for (char c : text)
    if (c != '\r') s += c == '\n' ? ' ' : c;
  return s;
}

} // namespace

TRemarkListForm::TRemarkListForm(TGraphicView& view, QWidget* parent) : QDialog(parent), FView(view) {
  setObjectName("RemarkListForm");
  QWidget* main = AddTitleAndMainPanel(this);
  auto* layout = new QVBoxLayout(main);
  layout->setContentsMargins(0, 0, 0, 0);
  FList = new QTreeWidget(main);
  FList->setObjectName("ListBox");
  FList->setRootIsDecorated(false);
  FList->setColumnCount(colCount);
  FList->setHeaderLabels({L1(GetText(txt::RemarkListNumber)), L1(GetText(txt::RemarkListXAxis)),
                          L1(GetText(txt::RemarkListAnchor)), L1(GetText(txt::RemarkListPosition)),
                          L1(GetText(txt::RemarkListText))});
  FList->header()->setStretchLastSection(true);
  layout->addWidget(FList, 1);
  layout->addWidget(MakeHeadingLabel(main, "x1xInfoLabel"));
  FMemo = new QPlainTextEdit(main);
  FMemo->setObjectName("RemarkMemo");
  FMemo->setReadOnly(true);
  FMemo->setMaximumHeight(5 * FMemo->fontMetrics().height());
  layout->addWidget(FMemo);

  QHBoxLayout* bottomLayout = AddCommandBand(this);
  QWidget* bottom = bottomLayout->parentWidget();
  FEdit = MakeTextCommandLabel(bottom, "x2xEditLabel", [this] { EditLabelClick(); });
  bottomLayout->addWidget(FEdit);
  bottomLayout->addStretch(1);
  QLabel* ok = MakeCommandLabel(bottom, "OkLabel");
  OnLabelClick(ok, [this] { OkLabelClick(); });
  // Not named CancelLabel: Escape keeps the check marks, only this drops them.
  QLabel* cancel = MakeCommandLabel(bottom, "CancelListLabel",
                                    L1(NormaliseLabelCaption(GetLibText(lib::Cancel))));
  OnLabelClick(cancel, [this] { QDialog::reject(); });
  bottomLayout->addWidget(ok);
  bottomLayout->addWidget(cancel);

  ApplyTexts(this, txt::RemarkListFirst);
  StyleClickableLabels({FEdit});
  StyleDialogWindow(this);
  connect(FList, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* item) { Preview(item ? FList->indexOfTopLevelItem(item) : -1); });
  connect(FList, &QTreeWidget::itemDoubleClicked, this, [this] { EditLabelClick(); });
  Fill(0);
  resize(560, 360);
}

void TRemarkListForm::Fill(int select) {
  FList->clear();
  FMemo->clear();
  const TRecording& r = *FView.Recording();
  FEdit->setVisible(!r.Remarks.empty());
  // With no remarks, one enabled row that can be neither selected nor checked carries the
  // NoRemarks text, and Edit is hidden.
  if (r.Remarks.empty()) {
    auto* none = new QTreeWidgetItem(FList);
    none->setText(colText, L1(GetText(txt::NoRemarks)));
    none->setFlags(Qt::ItemIsEnabled);
    return;
  }
  for (size_t i = 0; i < r.Remarks.size(); ++i) {
    const TRemarkData& remark = r.Remarks[i];
    auto* item = new QTreeWidgetItem(FList);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(colNumber, remark.Visible ? Qt::Checked : Qt::Unchecked);
    item->setText(colNumber, QString::number(i));
    item->setTextAlignment(colNumber, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(colXAxis, L1(FView.ChannelName(remark.XAxisIndex)));
    item->setText(colAnchor, remark.IsAnchored ? L1(FView.ChannelName(remark.AnchorChannel)) : QString("-"));
    // An unanchored remark shows XPosition divided by ten with a percent sign; an anchored one
    // shows the x value of its record with the x unit.
    const std::string position = remark.IsAnchored
                                     ? FView.XValueText(r.RemarkRecord(remark)) + " " + FView.XUnitText()
                                     : std::to_string(remark.XPosition / 10) + " %";
    item->setText(colPosition, L1(position));
    item->setText(colText, L1(OneLine(remark.Comment)));
  }
  // The text column is left out because it stretches to the header's end.
  for (int c = 0; c < colText; ++c) FList->resizeColumnToContents(c);
  // select is clamped into the rows, e.g. select 7 with 5 rows picks row 4.
  const int row = std::clamp(select, 0, FList->topLevelItemCount() - 1);
  FList->setCurrentItem(FList->topLevelItem(row));
}

void TRemarkListForm::Preview(int index) {
  const TRecording& r = *FView.Recording();
  // Out-of-range indices, including -1 and the 0 of the no-remarks row, clear the memo.
  if (index < 0 || index >= static_cast<int>(r.Remarks.size())) {
    FMemo->clear();
    return;
  }
  const TRemarkData& remark = r.Remarks[static_cast<size_t>(index)];
  QFont f = FMemo->font();
  // A FontSize of zero or less keeps the memo font's present point size.
  if (remark.FontSize > 0) f.setPointSize(remark.FontSize);
  f.setBold(remark.IsBold);
  f.setItalic(remark.IsItalic);
  f.setUnderline(remark.IsUnderlined);
  FMemo->setFont(f);
  QPalette pal = FMemo->palette();
  pal.setColor(QPalette::Text, QColor::fromRgb(ChannelColorRgb(remark.FontColor)));
  FMemo->setPalette(pal);
  FMemo->setPlainText(MemoText(remark.Comment));
}

void TRemarkListForm::StoreChecks() {
  TRecording& r = *FView.Recording();
  bool changed = false;
  // The loop stops at the shorter of rows and remarks, so the no-remarks row writes nothing.
  for (int i = 0; i < FList->topLevelItemCount() && i < static_cast<int>(r.Remarks.size()); ++i) {
    const bool visible = FList->topLevelItem(i)->checkState(colNumber) == Qt::Checked;
    TRemarkData& remark = r.Remarks[static_cast<size_t>(i)];
    changed |= remark.Visible != visible;
    remark.Visible = visible;
  }
  // The view is marked changed only when at least one check mark differs from its remark.
  if (changed) FView.MarkViewChanged();
}

void TRemarkListForm::EditLabelClick() {
  const int index = FList->indexOfTopLevelItem(FList->currentItem());
  if (index < 0 || index >= static_cast<int>(FView.Recording()->Remarks.size())) return;
  // The marks are stored before the remark dialog opens, so it and the refill after it both see
  // them.
  StoreChecks();
  TRemarkToolForm form(FView, index, -1, -1, this);
  form.exec();
  // Refill reselects the edited index, clamped, so deleting the last remark selects the new last
  // one.
  Fill(index);
}

void TRemarkListForm::OkLabelClick() {
  StoreChecks();
  accept();
}

// reject goes to OkLabelClick, so it stores the marks and accepts the dialog instead of rejecting
// it.
void TRemarkListForm::reject() { OkLabelClick(); }

} // namespace plova
