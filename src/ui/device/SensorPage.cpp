/*
 * Builds the common parts of a device page: a margin-free vertical layout that the subclasses fill
 * from top to bottom, a clickable refresh label that calls the window's RequestRefresh callback,
 * and helpers for read-only tables whose rows are filled cell by cell from device strings.
 */
#include "ui/device/SensorPage.h"

#include "base/Texts.h"
#include "connection/Connection.h"
#include "connection/SensorNet.h"
#include "ui/common/ClickableLabel.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

namespace plova {

TOvraSensorPage::TOvraSensorPage(TOvraSensorNet& net, QWidget* parent) : QFrame(parent), FNet(net) {
  auto* layout = new QVBoxLayout(this);
  // Later code takes this layout for granted: AddRefreshLabel calls layout() on the page, and
  // MakeTable calls it on the parent.
  layout->setContentsMargins(0, 0, 0, 0);
}

bool TOvraSensorPage::OnModemLink() const {
  return FNet.Connection().ConnectionMode() == TOvraConnection::kModeModem;
}

QLabel* TOvraSensorPage::AddRefreshLabel(int textId) {
  auto* label = new QLabel(QString::fromLatin1(NormaliseLabelCaption(GetText(textId))), this);
  label->setObjectName("RefreshLabel");
  StyleClickableLabel(label);
  // The callback is read when the label is clicked, so the window may set RequestRefresh after the
  // page is built; while it is unset, a click does nothing.
  OnLabelClick(label, [this] {
    if (RequestRefresh) RequestRefresh();
  });
  // The visibility is fixed when the label is made, so a later change of connection mode does not
  // show or hide it.
  label->setVisible(OnModemLink());
  layout()->addWidget(label);
  return label;
}

QTableWidget* TOvraSensorPage::MakeTable(QWidget* parent, const std::string& name) {
  auto* table = new QTableWidget(parent);
  table->setObjectName(QString::fromLatin1(name));
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionMode(QAbstractItemView::NoSelection);
  table->verticalHeader()->hide();
  table->horizontalHeader()->setStretchLastSection(true);
  table->setShowGrid(false);
  // The parent must already have a layout, or layout() returns null here.
  parent->layout()->addWidget(table);
  return table;
}

void TOvraSensorPage::SetRow(QTableWidget* table, int row, std::initializer_list<std::string> cells, bool bold) {
  // Cells go into consecutive columns starting at 0, so callers size the table's rows and columns
  // before filling a row.
  int column = 0;
  for (const std::string& text : cells) {
    // Device texts are shown as they are: plain text, never markup.
    auto* item = new QTableWidgetItem(QString::fromLatin1(text.data(), static_cast<int>(text.size())));
    if (bold) {
      QFont f = item->font();
      f.setBold(true);
      item->setFont(f);
    }
    table->setItem(row, column++, item);
  }
}

} // namespace plova
