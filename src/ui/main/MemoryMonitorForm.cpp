/*
 * Shows glibc heap figures in a tool window and refreshes them from a timer only while the window
 * is visible. Each tick reads mallinfo2 and fills four labels: the current chunk and byte counts,
 * and their change since a baseline. A baseline is taken on the first tick after the window is
 * shown, and again on the next tick after a double click on the form or on any label. Both event
 * paths go through NewBaseline, which only clears the labels and sets the pending flag.
 */
#include "ui/main/MemoryMonitorForm.h"

#include "ui/common/DialogStyle.h"

#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QTimer>

#include <malloc.h>

namespace plova {

namespace {

constexpr int kIntervalMs = 500;

// glibc counts no allocated blocks; the nearest it gives are the chunks it
// holds outside the free lists (mmapped blocks) and the free chunks of the
// main arena. Their sum moves with the number of live allocations, which is
// what a leak hunt watches.
struct THeapUse {
  size_t Chunks;
  size_t Bytes;
};

THeapUse ReadHeap() {
  const struct mallinfo2 m = mallinfo2();
  // Chunks adds mmapped blocks to free main-arena chunks; Bytes adds allocated main-arena bytes to
  // mmapped bytes.
  return {m.hblks + m.ordblks, m.uordblks + m.hblkhd};
}

QString Signed(long long v) { return QString::number(v); }

} // namespace

TMemoryMonitorForm::TMemoryMonitorForm(QWidget* parent) : QWidget(parent, Qt::Tool) {
  setObjectName("MemoryMonitorForm");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromLatin1(ApplicationTitle()));
  auto* layout = new QFormLayout(this);
  const char* names[4] = {"ChunksLabel", "BytesLabel", "ChunksDeltaLabel", "BytesDeltaLabel"};
  const char* captions[4] = {"Heap chunks", "Bytes in use", "Chunks since baseline", "Bytes since baseline"};
  for (int i = 0; i < 4; ++i) {
    FLabels[i] = new QLabel(this);
    FLabels[i]->setObjectName(names[i]);
    // Double clicks on a label reach eventFilter, which treats them like a double click on the
    // form itself.
    FLabels[i]->installEventFilter(this);
    layout->addRow(captions[i], FLabels[i]);
  }
  FTimer = new QTimer(this);
  FTimer->setInterval(kIntervalMs);
  connect(FTimer, &QTimer::timeout, this, &TMemoryMonitorForm::Tick);
  resize(300, 120);
}

void TMemoryMonitorForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FBaselinePending = true;
  FTimer->start();
  // The immediate tick takes the baseline, so both delta labels start at 0 rather than staying
  // empty for the first 500 ms.
  Tick();
}

void TMemoryMonitorForm::hideEvent(QHideEvent* event) {
  FTimer->stop();
  QWidget::hideEvent(event);
}

void TMemoryMonitorForm::mouseDoubleClickEvent(QMouseEvent*) { NewBaseline(); }

bool TMemoryMonitorForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    NewBaseline();
    // Consumed, so the label itself never sees the double click.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TMemoryMonitorForm::NewBaseline() {
  // The labels stay blank until the next tick, which fills them against the new baseline.
  for (QLabel* l : FLabels) l->clear();
  FBaselinePending = true;
}

void TMemoryMonitorForm::Tick() {
  const THeapUse now = ReadHeap();
  if (FBaselinePending) {
    FBaseChunks = now.Chunks;
    FBaseBytes = now.Bytes;
    FBaselinePending = false;
  }
  FLabels[0]->setText(QString::number(now.Chunks));
  FLabels[1]->setText(QString::number(now.Bytes));
  // Both values become signed before subtracting, so a shrinking heap shows as negative: baseline
  // 1200 chunks and 1185 now gives -15, not a wrapped size_t.
  FLabels[2]->setText(Signed(static_cast<long long>(now.Chunks) - static_cast<long long>(FBaseChunks)));
  FLabels[3]->setText(Signed(static_cast<long long>(now.Bytes) - static_cast<long long>(FBaseBytes)));
}

} // namespace plova
