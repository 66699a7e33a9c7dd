/*
 * Turns a QLabel into a button by installing one event filter object, found again through its
 * object name among the label's direct children. The filter tracks hover, focus and press,
 * restyles the label from its parent's palette, and runs the click handlers. Styling also replaces
 * the caption, using the library text for known command names and otherwise the label's own text,
 * padded with blanks.
 */
#include "ui/common/ClickableLabel.h"

#include "base/Texts.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>

#include <utility>
#include <vector>

namespace plova {

namespace {

// FilterOf looks the filter up by this name, so a second styling reuses the existing filter
// instead of adding another.
constexpr char kFilterName[] = "plovaClickableLabel";

struct TLabelCaption {
  std::string_view Name;
  int Row;
};

// ClickableLabelLibText scans these pairs in order and returns the row of the first matching name.
constexpr TLabelCaption kCaptions[] = {
    {"OkLabel", lib::Ok},           {"CancelLabel", lib::Cancel},    {"YesLabel", lib::Yes},
    {"NoLabel", lib::No},           {"YesToAllLabel", lib::YesToAll}, {"NoToAllLabel", lib::NoToAll},
    {"RetryLabel", lib::Retry},     {"AllLabel", lib::All},          {"IgnoreLabel", lib::Ignore},
    {"AbortLabel", lib::Abort},     {"HelpLabel", lib::Help},        {"ApplyLabel", lib::Apply},
    {"NextLabel", lib::Next},       {"BackLabel", lib::Back},        {"CloseLabel", lib::Close},
    {"PrintLabel", lib::Print},     {"CommentLabel", lib::Remarks},  {"RefreshLabel", lib::Refresh},
};

// Watches one label's mouse events; owned by the label.
class TClickFilter : public QObject {
public:
  // The label is the parent, so the filter is deleted with the label.
  explicit TClickFilter(QLabel* label) : QObject(label), FLabel(label) { setObjectName(kFilterName); }

  // Handlers run in the order they were added and are never removed.
  std::vector<std::function<void()>> Handlers;
  bool Pressed = false;

  // Events of other objects pass untouched. Returning true swallows handled presses and keys, so
  // the label itself never sees them.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != FLabel) return false;
    switch (event->type()) {
    case QEvent::Enter:
      FHover = true;
      Restyle();
      break;
    case QEvent::Leave:
      FHover = false;
      Restyle();
      break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
      Restyle();
      break;
    case QEvent::KeyPress:
      // A command reached with Tab runs on Space or Enter, as a button does.
      switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Space:
      case Qt::Key_Return:
      case Qt::Key_Enter:
        Run();
        return true;
      default:
        break;
      }
      break;
    case QEvent::MouseButtonPress:
      // Only the left button counts; other buttons go on to the label.
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Pressed = true;
        Restyle();
        return true;
      }
      break;
    case QEvent::MouseButtonRelease:
      // Pressed must have been set on this label, so a release without a press here runs nothing.
      // Dragging off before release clears the pressed look without a click.
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && Pressed) {
        Pressed = false;
        Restyle();
        if (FLabel->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) Run();
        return true;
      }
      break;
    default:
      break;
    }
    return false;
  }

  // A handler may close or free the dialog that owns the label: nothing of
  // this object is touched after the calls.
  void Run() {
    // Iterating a copy keeps the loop valid even if a handler adds handlers or deletes the label
    // and with it this filter.
    const auto handlers = Handlers;
    for (const auto& h : handlers) h();
  }

  // Colours come fresh from the parent's palette on every call, so a restyle after the parent's
  // colours change picks up the new ones.
  void Restyle() {
    const bool focused = FLabel->hasFocus();
    QFont font = FLabel->font();
    font.setUnderline(FHover || Pressed || focused);
    FLabel->setFont(font);
    QPalette pal = FLabel->palette();
    const QPalette parentPal = FLabel->parentWidget() ? FLabel->parentWidget()->palette() : QPalette();
    const QColor background = parentPal.color(QPalette::Window);
    // Pressed wins over focused: the background is 115% darker while held and 106% darker while
    // focused.
    pal.setColor(QPalette::Window, Pressed ? background.darker(115) : focused ? background.darker(106) : background);
    const QColor link = parentPal.color(Pressed ? QPalette::LinkVisited : QPalette::Link);
    pal.setColor(QPalette::Active, QPalette::WindowText, link);
    pal.setColor(QPalette::Inactive, QPalette::WindowText, link);
    // A command that cannot run now must look so.
    pal.setColor(QPalette::Disabled, QPalette::WindowText, parentPal.color(QPalette::Disabled, QPalette::WindowText));
    FLabel->setPalette(pal);
  }

private:
  QLabel* FLabel;
  bool FHover = false;
};

TClickFilter* FilterOf(const QLabel* label) {
  // Direct children only, and the cast returns null for any other object that happens to have the
  // same name.
  return dynamic_cast<TClickFilter*>(label->findChild<QObject*>(kFilterName, Qt::FindDirectChildrenOnly));
}

} // namespace

int ClickableLabelLibText(std::string_view name) {
  for (const auto& c : kCaptions)
    if (c.Name == name) return c.Row;
  return -1;
}

// "&&Save &As " becomes "&Save As" and then "  &Save As  ". An empty or all-blank caption gives
// four blanks. Only spaces are trimmed.
std::string NormaliseLabelCaption(std::string_view caption) {
  std::string plain;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      // "&&" stands for a literal ampersand; a single one marks the hotkey.
      if (i + 1 < caption.size() && caption[i + 1] == '&') plain += '&', ++i;
      continue;
    }
    plain += caption[i];
  }
  const size_t first = plain.find_first_not_of(' ');
  const size_t last = plain.find_last_not_of(' ');
  plain = first == std::string::npos ? std::string() : plain.substr(first, last - first + 1);
  return "  " + plain + "  ";
}

// Safe to call again on a styled label: the filter is reused and the look and caption are
// recomputed.
void StyleClickableLabel(QLabel* label) {
  TClickFilter* filter = FilterOf(label);
  if (!filter) {
    filter = new TClickFilter(label);
    label->installEventFilter(filter);
  }
  label->setAutoFillBackground(true);
  label->setCursor(Qt::PointingHandCursor);
  // Reached with Tab like a button; a mouse click leaves the focus where
  // it was (in the field being edited).
  label->setFocusPolicy(Qt::TabFocus);
  label->setTextFormat(Qt::PlainText);
  filter->Restyle();
  const int row = ClickableLabelLibText(label->objectName().toStdString());
  // A command name always takes the library text, replacing any caption the label had. Other
  // labels keep their text, converted through Latin-1.
  const std::string caption = row >= 0 ? GetLibText(row) : label->text().toLatin1().toStdString();
  label->setText(QString::fromLatin1(NormaliseLabelCaption(caption)));
}

void StyleClickableLabels(std::initializer_list<QLabel*> labels) {
  for (QLabel* l : labels) StyleClickableLabel(l);
}

void OnLabelClick(QLabel* label, std::function<void()> handler) {
  TClickFilter* filter = FilterOf(label);
  // A label not styled yet is styled here, so a handler always has a filter to join.
  if (!filter) {
    StyleClickableLabel(label);
    filter = FilterOf(label);
  }
  filter->Handlers.push_back(std::move(handler));
}

bool IsClickableLabel(const QLabel* label) { return FilterOf(label) != nullptr; }

bool ClickLabel(QLabel* label) {
  TClickFilter* filter = FilterOf(label);
  // Hidden, disabled or unstyled labels run nothing. TDialogKeys relies on this false result to
  // try the next label.
  if (!filter || !label->isVisible() || !label->isEnabled()) return false;
  filter->Run();
  return true;
}

bool IsLabelPressed(const QLabel* label) {
  const TClickFilter* filter = FilterOf(label);
  return filter && filter->Pressed;
}

QLabel* MakeCommandLabel(QWidget* parent, const char* name, const QString& caption) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(name);
  StyleClickableLabel(label);
  return label;
}

QLabel* MakeCommandLabel(QWidget* parent, const char* name) {
  const int row = ClickableLabelLibText(name);
  // A name that is not a command gives an empty caption.
  const std::string caption = row >= 0 ? NormaliseLabelCaption(GetLibText(row)) : std::string();
  // The length is passed explicitly, so the conversion copies exactly the caption's bytes.
  return MakeCommandLabel(parent, name, QString::fromLatin1(caption.data(), static_cast<int>(caption.size())));
}

} // namespace plova
