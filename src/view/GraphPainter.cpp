#include "view/GraphPainter.h"

#include "recording/Recording.h"
#include "view/AxisPainter.h"
#include "view/GraphicView.h"
#include "view/MinMaxPyramid.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace plova {

namespace {

using TClock = std::chrono::steady_clock;

QColor ColorOf(uint32_t rgb) { return QColor((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255); }

// Pixel coordinates far outside the plot stay just outside it, so the
// joining arithmetic of the envelope cannot overflow.
int Bound(int y, int height) { return std::clamp(y, -1, height + 1); }

// A vertical run of pixels top…bottom (both inside) in pixel column X.
struct TSpan {
  int X, Top, Bottom;
};

// Writes spans straight into the image's pixels: tens of thousands of
// one-pixel columns per drawing cost a painter call each otherwise. Images
// in other formats take the painter's way.
void FillSpans(QImage& image, const std::vector<TSpan>& spans, uint32_t rgb) {
  const auto fmt = image.format();
  const bool direct = fmt == QImage::Format_RGB32 || fmt == QImage::Format_ARGB32 ||
                      fmt == QImage::Format_ARGB32_Premultiplied;
  if (!direct) {
    QPainter p(&image);
    for (const auto& s : spans) p.fillRect(s.X, s.Top, 1, s.Bottom - s.Top + 1, ColorOf(rgb));
    return;
  }
  const double dpr = image.devicePixelRatio();
  const uint32_t pixel = 0xFF000000u | rgb;
  const int w = image.width(), h = image.height();
  const auto bpl = static_cast<size_t>(image.bytesPerLine());
  uchar* bits = image.bits();
  for (const auto& s : spans) {
    const int x0 = std::max(0, static_cast<int>(s.X * dpr)), x1 = std::min(w, static_cast<int>((s.X + 1) * dpr));
    const int y0 = std::max(0, static_cast<int>(s.Top * dpr)), y1 = std::min(h, static_cast<int>((s.Bottom + 1) * dpr));
    for (int y = y0; y < y1; ++y) {
      auto* line = reinterpret_cast<uint32_t*>(bits + static_cast<size_t>(y) * bpl);
      for (int x = x0; x < x1; ++x) line[x] = pixel;
    }
  }
}

// A crossing of segment p–q with one border side; answers whether it lies
// within the plot.
bool Crossing(int side, const TPlotPoint& p, const TPlotPoint& q, int width, int height, TPlotPoint& out) {
  const double dx = static_cast<double>(q.X) - p.X, dy = static_cast<double>(q.Y) - p.Y;
  if (side == 1 || side == 4) {
    if (dy == 0) return false;
    const double y = side == 1 ? 0 : height;
    const double x = std::round(p.X + dx * (y - p.Y) / dy);
    if (x < 0 || x > width) return false;
    out = {static_cast<int>(x), static_cast<int>(y)};
  } else {
    if (dx == 0) return false;
    const double x = side == 8 ? 0 : width;
    const double y = std::round(p.Y + dy * (x - p.X) / dx);
    if (y < 0 || y > height) return false;
    out = {static_cast<int>(x), static_cast<int>(y)};
  }
  return true;
}

// Moves the outside end p of p–q onto the border.
bool MoveOntoBorder(TPlotPoint& p, int code, const TPlotPoint& q, int width, int height) {
  for (int side : {1, 8, 4, 2}) {
    TPlotPoint c;
    if ((code & side) && Crossing(side, p, q, width, height, c)) {
      p = c;
      return true;
    }
  }
  return false;
}

// The display records [starts[c], starts[c+1]) that pixel column c covers.
// Plain recordings spread the records evenly over the columns (whole
// records per column, the remainder handed out by an accumulator).
std::vector<int64_t> EvenColumnStarts(int64_t first, int64_t last, int columns) {
  std::vector<int64_t> starts(static_cast<size_t>(columns) + 1);
  const int64_t count = last - first, n = count / columns, rem = count % columns;
  int64_t pos = first, acc = 0;
  starts[0] = pos;
  for (int c = 0; c < columns; ++c) {
    int64_t k = n;
    acc += rem;
    if (acc > columns) {
      ++k;
      acc -= columns;
    }
    pos += k;
    starts[static_cast<size_t>(c) + 1] = pos;
  }
  return starts;
}

// The first record in [lo, hi) for which below(record) is false (below
// holds for a leading part only), starting from a close guess: the answer
// is usually one or two steps away, but a run of repeated stamps may put it
// further, which the widening steps find in logarithmic time.
template <class F>
int64_t BoundaryNear(int64_t lo, int64_t hi, int64_t guess, const F& below) {
  guess = std::clamp(guess, lo, hi);
  int64_t a = lo, b = hi;  // the answer lies in [a, b]
  if (guess < hi && below(guess)) {
    a = guess + 1;
    int64_t p = a;
    for (int64_t step = 1;; step *= 2) {
      if (p >= hi || !below(p)) {
        b = std::min(p, hi);
        break;
      }
      a = p + 1;
      p = a + step;
    }
  } else {
    b = guess;
    int64_t p = b - 1;
    for (int64_t step = 1;; step *= 2) {
      if (p < lo || below(p)) {
        a = std::max(p + 1, lo);
        break;
      }
      b = p;
      p = b - step - 1;
    }
  }
  while (a < b) {
    const int64_t mid = a + (b - a) / 2;
    if (below(mid))
      a = mid + 1;
    else
      b = mid;
  }
  return a;
}

// Time-stamped recordings: a column covers the records drawn at its x, found
// by binary search over the stamps (they may repeat or jump); columns
// without a record stay empty. The view's own pixel of a record settles the
// last step, so envelope and polyline put a record in the same column.
std::vector<int64_t> StampedColumnStarts(const TGraphicView& view, int64_t first, int64_t last, int columns) {
  const TRecording& rec = *view.Recording();
  const auto& ts = rec.TimeBase->TimeStamps;
  const int64_t end = std::min<int64_t>(last + 1, static_cast<int64_t>(ts.size()));
  const double lo = rec.TimeBase->LoRange, span = std::max(1.0, static_cast<double>(rec.TimeBase->HiRange) - lo);
  std::vector<int64_t> starts(static_cast<size_t>(columns) + 1);
  int64_t from = first;
  for (int c = 0; c <= columns; ++c) {
    const double t = std::ceil(lo + (c - 0.5) * span / std::max(view.Width(), 1));
    const auto stamp = static_cast<uint32_t>(std::clamp(t, 0.0, 4294967295.0));
    const int64_t guess = std::lower_bound(ts.begin() + from, ts.begin() + std::max(from, end), stamp) - ts.begin();
    from = BoundaryNear(from, last + 1, guess, [&](int64_t r) { return view.XPixelOfRecord(static_cast<int>(r)) < c; });
    starts[static_cast<size_t>(c)] = from;
  }
  return starts;
}

// What drawing one channel needs.
class TChannelPainter {
public:
  TChannelPainter(const TGraphicView& view, TMinMaxCache& cache, int channel)
      : FView(view), FCache(cache), FRec(*view.Recording()), FChannel(channel), FCh(FRec.Channel(channel)),
        FShift(FRec.ApplyTimeShift ? FCh.TimeShift() : 0), FW(view.Width()), FH(view.Height()) {}

  TPlotPoint PointOf(int record) const { return {FView.XPixelOfRecord(record), FView.YPixel(FChannel, record)}; }

  void Polyline(QPainter& p, int first, int last, const std::function<void()>& tick) const;
  std::vector<TSpan> Envelope(const std::vector<int64_t>& starts, QPainter* bridges) const;
  void RecordWhiskers(QPainter& p, int first, int last) const;
  std::vector<TSpan> ColumnWhiskers(const std::vector<int64_t>& starts) const;
  uint32_t Rgb() const { return FView.ChannelRgb(FChannel); }
  int Style() const { return FCh.Style; }

private:
  // Minimum and maximum of the samples of each column (display records
  // mapped to the array through the time shift).
  const std::vector<TMinMax>& Columns(const TSampleArray& a, const std::vector<int64_t>& starts) const {
    const int64_t limit = std::min<int64_t>(FRec.RecordCount(), static_cast<int64_t>(a.size()));
    return FCache.Columns(a, starts, FShift, limit);
  }
  void Segment(QPainter& p, int r) const;

  const TGraphicView& FView;
  TMinMaxCache& FCache;
  const TRecording& FRec;
  int FChannel;
  const TRecordingSensorWrapper& FCh;
  int64_t FShift;
  int FW, FH;
};

void TChannelPainter::Polyline(QPainter& p, int first, int last, const std::function<void()>& tick) const {
  const bool lines = FCh.Style != 1, markers = FCh.Style != 0;
  const QColor color = ColorOf(Rgb());
  std::vector<QLine> batch;
  // Consecutive records on the same pixels draw the same segment again:
  // leave those out, the picture is the same.
  QLine lastLine(INT_MIN, INT_MIN, INT_MIN, INT_MIN);
  TPlotPoint lastMarker{INT_MIN, INT_MIN};
  auto flush = [&] {
    p.drawLines(batch.data(), static_cast<int>(batch.size()));
    batch.clear();
  };
  TPlotPoint prev = PointOf(first);
  for (int r = first; r <= last; ++r) {
    const TPlotPoint cur = r == first ? prev : PointOf(r);
    if (markers && PlotOutcode(cur, FW, FH) == 0 && !(cur == lastMarker)) {
      p.fillRect(cur.X - 2, cur.Y - 2, 5, 5, color);
      lastMarker = cur;
    }
    TPlotPoint a = prev, b = cur;
    if (lines && r > first && ClipSegment(a, b, FW, FH)) {
      QLine l(a.X, a.Y, b.X, b.Y);
      if (l != lastLine) batch.push_back(l);
      lastLine = l;
      if (batch.size() >= 4096) flush();
    }
    prev = cur;
    if (((r - first) & 0xFFFF) == 0xFFFF) {
      flush();
      tick();
    }
  }
  flush();
}

// Per column one vertical run from the maximum to the minimum, stretched to
// meet the neighbour's run so the curve reads as connected; a column without
// values draws nothing and the next starts afresh. Where a time-stamped
// recording leaves columns without records, the line from the last record
// before the gap to the first after it is drawn as the polyline would.
std::vector<TSpan> TChannelPainter::Envelope(const std::vector<int64_t>& starts, QPainter* bridges) const {
  std::vector<TSpan> spans;
  spans.reserve(starts.size());
  bool joined = false;
  int prevYMax = 0, prevYMin = 0;
  int lastColumn = -2;  // the last column with records; -2: none yet
  const int columns = static_cast<int>(starts.size()) - 1;
  const auto& table = Columns(FCh.Values, starts);
  for (int c = 0; c < columns; ++c) {
    const int64_t a = starts[static_cast<size_t>(c)], b = starts[static_cast<size_t>(c) + 1];
    if (a >= b) {
      joined = false;
      continue;
    }
    if (bridges && a > 0 && c - (lastColumn == -2 ? -1 : lastColumn) > 1) Segment(*bridges, static_cast<int>(a));
    lastColumn = c;
    const TMinMax& mm = table[static_cast<size_t>(c)];
    if (mm.Empty) {
      joined = false;
      continue;
    }
    const int yMax = Bound(FView.YPixelOfValue(FChannel, mm.Max), FH);
    const int yMin = Bound(FView.YPixelOfValue(FChannel, mm.Min), FH);
    const int top = std::max(joined ? std::min(yMax, prevYMin) : yMax, 0);
    const int bottom = std::min(joined ? std::max(yMin, prevYMax) : yMin, FH);
    if (top <= bottom) spans.push_back({c, top, bottom});
    prevYMax = yMax;
    prevYMin = yMin;
    joined = true;
  }
  const int64_t end = starts.back();
  if (bridges && lastColumn >= 0 && lastColumn < columns - 1 && end < FRec.RecordCount())
    Segment(*bridges, static_cast<int>(end));
  return spans;
}

// The segment from record r − 1 to r, clipped.
void TChannelPainter::Segment(QPainter& p, int r) const {
  TPlotPoint a = PointOf(r - 1), b = PointOf(r);
  if (ClipSegment(a, b, FW, FH)) p.drawLine(a.X, a.Y, b.X, b.Y);
}

void TChannelPainter::RecordWhiskers(QPainter& p, int first, int last) const {
  const QColor color = ColorOf(Rgb());
  for (int r = first; r <= last; ++r) {
    const int x = FView.XPixelOfRecord(r);
    const int32_t lo = FCh.MinValue(r), hi = FCh.MaxValue(r);
    if (x == kNoPixel || x < 0 || x > FW || lo == kVdr3NoValue || hi == kVdr3NoValue) continue;
    const int yHi = FView.YPixelOfValue(FChannel, hi), yLo = FView.YPixelOfValue(FChannel, lo);
    const int left = std::max(x - 3, 0), right = std::min(x + 3, FW);
    for (int y : {yHi, yLo})
      if (y >= 0 && y <= FH) p.fillRect(left, y, right - left + 1, 1, color);
    const int top = std::max(std::min(yHi, yLo), 0), bottom = std::min(std::max(yHi, yLo), FH);
    if (top <= bottom) p.fillRect(x, top, 1, bottom - top + 1, color);
  }
}

// Whiskers of many records: per column the run from the largest maximum to
// the smallest minimum of the records it covers.
std::vector<TSpan> TChannelPainter::ColumnWhiskers(const std::vector<int64_t>& starts) const {
  std::vector<TSpan> spans;
  const auto& los = Columns(FCh.MinValues, starts);
  const auto& his = Columns(FCh.MaxValues, starts);
  for (size_t c = 0; c + 1 < starts.size(); ++c) {
    const TMinMax& lo = los[c];
    const TMinMax& hi = his[c];
    if (lo.Empty || hi.Empty) continue;
    const int top = std::max(Bound(FView.YPixelOfValue(FChannel, hi.Max), FH), 0);
    const int bottom = std::min(Bound(FView.YPixelOfValue(FChannel, lo.Min), FH), FH);
    if (top <= bottom) spans.push_back({static_cast<int>(c), top, bottom});
  }
  return spans;
}

// Calls progress at most every 500 ms.
class TProgressClock {
public:
  explicit TProgressClock(const std::function<void()>& progress) : FProgress(progress) {}
  void Tick() {
    if (!FProgress || TClock::now() - FLast < std::chrono::milliseconds(500)) return;
    FProgress();
    FLast = TClock::now();
  }

private:
  const std::function<void()>& FProgress;
  TClock::time_point FLast = TClock::now();
};

void DrawGrid(QImage& image, int width, int height, uint32_t background) {
  QPainter p(&image);
  p.fillRect(QRect(0, 0, width + 1, height + 1), ColorOf(background));
  const QColor grid = ColorOf(kGridRgb);
  for (int i = 0; i <= 10; ++i) {
    const int x = static_cast<int>(std::lround(i * width / 10.0));
    const int y = height - static_cast<int>(std::lround(i * height / 10.0));
    p.fillRect(x, 0, 1, height + 1, grid);
    p.fillRect(0, y, width + 1, 1, grid);
  }
}

} // namespace

int PlotOutcode(const TPlotPoint& p, int width, int height) {
  if (p.X == kNoPixel || p.Y == kNoPixel) return 16;
  int code = 0;
  if (p.X < 0) code |= 8;
  if (p.X > width) code |= 2;
  if (p.Y < 0) code |= 1;
  if (p.Y > height) code |= 4;
  return code;
}

bool ClipSegment(TPlotPoint& a, TPlotPoint& b, int width, int height) {
  const int ca = PlotOutcode(a, width, height), cb = PlotOutcode(b, width, height);
  if ((ca | cb) & 16) return false;
  if ((ca | cb) == 0) return true;
  if (ca & cb) return false;
  const TPlotPoint a0 = a, b0 = b;
  if (ca && !MoveOntoBorder(a, ca, b0, width, height)) return false;
  if (cb && !MoveOntoBorder(b, cb, a0, width, height)) return false;
  return true;
}

std::vector<int64_t> EnvelopeColumns(const TGraphicView& view) {
  const TRecording* rec = view.Recording();
  if (!rec || !rec->TimeBase || rec->RecordCount() == 0) return {};
  const int first = rec->TimeBase->FirstVisibleIndex, last = rec->TimeBase->LastVisibleIndex;
  return rec->HasTimeStamps() ? StampedColumnStarts(view, first, last, view.Width() + 1)
                              : EvenColumnStarts(first, last, view.Width());
}

bool DrawsEnvelope(int64_t count, int width, int style, bool xIsChannel) {
  return !xIsChannel && style == 0 && count > 2 * static_cast<int64_t>(width);
}

void TGraphPainter::DrawGraph(QImage& image, const std::function<void()>& progress) {
  const int w = FView.Width(), h = FView.Height();
  DrawGrid(image, w, h, FBackground);
  const TRecording* rec = FView.Recording();
  if (!rec || rec->RecordCount() == 0 || !rec->TimeBase) return;
  const int first = rec->TimeBase->FirstVisibleIndex, last = rec->TimeBase->LastVisibleIndex;
  const int64_t count = static_cast<int64_t>(last) - first;
  const bool xIsChannel = !FView.XIsTime();
  std::vector<int64_t> starts;  // made on first use, shared by the channels
  auto columnStarts = [&]() -> const std::vector<int64_t>& {
    if (starts.empty()) starts = EnvelopeColumns(FView);
    return starts;
  };
  TProgressClock clock(progress);
  const auto& visible = FView.VisibleChannels();
  for (size_t k = 0; k < visible.size(); ++k) {
    const int channel = visible[k];
    if (channel == FView.XAxisChannel() || channel < 0 || channel >= rec->ChannelCount()) continue;
    TChannelPainter cp(FView, FCache, channel);
    const bool envelope = DrawsEnvelope(count, w, cp.Style(), xIsChannel);
    if (envelope && !rec->HasTimeStamps()) {
      FillSpans(image, cp.Envelope(columnStarts(), nullptr), cp.Rgb());
    } else {
      QPainter p(&image);
      p.setPen(QPen(ColorOf(cp.Rgb()), 1));
      if (envelope) {
        // The lines across gaps between time stamps are clipped by the
        // painter; the runs are written after it has finished.
        p.setClipRect(QRect(0, 0, w + 1, h + 1));
        const auto spans = cp.Envelope(columnStarts(), &p);
        p.end();
        FillSpans(image, spans, cp.Rgb());
      } else {
        cp.Polyline(p, first, last, [&] { clock.Tick(); });
      }
    }
    const bool whiskers = k < FView.Whiskers().size() && FView.Whiskers()[k] && rec->HasMinMaxValues();
    if (whiskers && DrawsEnvelope(count, w, 0, xIsChannel)) {
      FillSpans(image, cp.ColumnWhiskers(columnStarts()), cp.Rgb());
    } else if (whiskers) {
      QPainter p(&image);
      cp.RecordWhiskers(p, first, last);
    }
    clock.Tick();
  }
}

void TGraphPainter::DrawRemarks(QPainter& painter) {
  const TRecording* rec = FView.Recording();
  if (!rec) return;
  for (size_t i = 0; i < rec->Remarks.size(); ++i) {
    const int index = static_cast<int>(i);
    const TRemarkData& remark = rec->Remarks[i];
    const TRemarkPlacement place = FView.PlaceRemark(index);
    if (!place.Shown) continue;
    QString text = QString::fromLatin1(remark.Comment.c_str());
    if (place.Anchored) {
      const int record = rec->RemarkRecord(remark);
      const std::string x = FView.XValueText(record) + " " + FView.XUnitText();
      const std::string v =
          FView.ValueText(remark.AnchorChannel, record) + " " + FView.ChannelUnit(remark.AnchorChannel);
      text.replace("%T", QString::fromLatin1(x.c_str()));
      text.replace("%V", QString::fromLatin1(v.c_str()));
    }
    QFont font = GraphFont();
    font.setPointSize(remark.FontSize > 0 ? remark.FontSize : 8);
    font.setBold(remark.IsBold);
    font.setItalic(remark.IsItalic);
    font.setUnderline(remark.IsUnderlined);
    const int boxWidth = std::max(remark.BoxWidth, 1);
    const QRect textRect =
        QFontMetrics(font).boundingRect(QRect(place.X + 4, place.Y, boxWidth, 100000), Qt::TextWordWrap, text);
    const QRect inner(place.X + 4, place.Y, boxWidth, textRect.height());
    const QRect box = inner.adjusted(-4, -4, 4, 4);
    FView.StoreRemarkBox(index, {box.left(), box.top(), box.right() + 1, box.bottom() + 1});
    painter.save();
    if (place.Anchored && place.AnchorValid) {
      const QPoint corner(place.AnchorX < box.center().x() ? box.left() : box.right(),
                          place.AnchorY < box.center().y() ? box.top() : box.bottom());
      painter.setPen(QPen(Qt::black, 1));
      painter.drawLine(corner, QPoint(place.AnchorX, place.AnchorY));
      painter.fillRect(place.AnchorX - 2, place.AnchorY - 2, 4, 4, Qt::black);
    }
    painter.fillRect(box, Qt::white);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.setFont(font);
    painter.setPen(ColorOf(ChannelColorRgb(remark.FontColor)));
    painter.drawText(inner, Qt::TextWordWrap, text);
    painter.restore();
  }
}

} // namespace plova
