#include "forms/fitted_message_box.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextEdit>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

constexpr QChar kBreakMark(0x200B);  // zero-width space
// Lines the details view shows when the screen has room for them, and the
// fewest a details view or a scrolling text keeps when it has not.
constexpr int kDetailsLines = 16;
constexpr int kFewestLines = 3;

// The widths of the window system's frame around `window`, none before it
// is framed.
QMargins frame_margins(const QWidget* window) {
  const QWindow* handle = window->windowHandle();
  return handle ? handle->frameMargins() : QMargins();
}

// The width of the vertical bar of `area`.
int scroll_bar_width(const QScrollArea* area) { return area->verticalScrollBar()->sizeHint().width(); }

// The width of `text` in whole pixels, rounded up.
int width_of(const QFontMetricsF& metrics, const QString& text) {
  return static_cast<int>(std::ceil(metrics.horizontalAdvance(text)));
}

// `text` cut where `kind` finds boundaries: its characters, or the pieces
// between places where a line may break.
QStringList pieces_of(const QString& text, QTextBoundaryFinder::BoundaryType kind) {
  QStringList pieces;
  QTextBoundaryFinder boundaries(kind, text);
  qsizetype start = 0;
  for (qsizetype end = boundaries.toNextBoundary(); end > 0; end = boundaries.toNextBoundary()) {
    pieces << text.mid(start, end - start);
    start = end;
  }
  return pieces;
}

// `run`, with a break mark wherever the next character would take it past
// `width` since the last break.
QString with_breaks_inside(const QString& run, const QFontMetricsF& metrics, int width) {
  QString result;
  QString line;
  for (const QString& character : pieces_of(run, QTextBoundaryFinder::Grapheme)) {
    if (!line.isEmpty() && width_of(metrics, line + character) > width) {
      result += kBreakMark;
      line.clear();
    }
    line += character;
    result += character;
  }
  return result;
}

// One line of text with the break marks it needs so that no piece between
// two places where it may break is wider than `width`: one after each '/'
// (a path breaks after a folder separator, also one between digits, which a
// line otherwise keeps together), then more inside any piece that is still
// too wide (a folder name longer than the line).
QString with_break_marks(const QString& line, const QFontMetricsF& metrics, int width) {
  QString marked;
  for (qsizetype i = 0; i < line.size(); ++i) {
    marked += line[i];
    if (line[i] == u'/' && i + 1 < line.size() && line[i + 1] != u'/' && !line[i + 1].isSpace()) marked += kBreakMark;
  }
  QString result;
  for (const QString& piece : pieces_of(marked, QTextBoundaryFinder::Line)) {
    // Blanks at a line's end take no room.
    qsizetype kept = piece.size();
    while (kept > 0 && piece[kept - 1].isSpace()) --kept;
    if (width_of(metrics, piece.left(kept)) > width)
      result += with_breaks_inside(piece.left(kept), metrics, width) + piece.mid(kept);
    else
      result += piece;
  }
  return result;
}

}  // namespace

FittedMessageBox::FittedMessageBox(const QString& text, QWidget* parent)
    : QMessageBox(parent), text_(text), label_(findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
  setTextFormat(Qt::PlainText);
  setText(text);
  // The label's width is set once the box is shown; Qt's own sizing, which
  // runs first, must not see the width of an unbroken line.
  if (label_) {
    QSizePolicy policy = label_->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    label_->setSizePolicy(policy);
  }
  // Qt sizes the box itself when its details open or close, after which
  // this box fits itself again (this connection comes after Qt's own).
  if (auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("qt_msgbox_buttonbox")))
    connect(buttons, &QDialogButtonBox::clicked, this, [this, buttons](QAbstractButton* button) {
      if (!isVisible() || buttons->buttonRole(button) != QDialogButtonBox::ActionRole) return;
      fit_to_text();
      place_on_form();
    });
}

bool FittedMessageBox::event(QEvent* event) {
  if (event->type() != QEvent::LayoutRequest) return QMessageBox::event(event);
  // A box that grew or shrank keeps its centre, as far as the screen allows.
  const QPointF centre = QRectF(frameGeometry()).center();
  const QSize before = size();
  const bool handled = QDialog::event(event);
  fit_to_text();
  if (isVisible() && size() != before) place_centred_on(centre);
  return handled;
}

void FittedMessageBox::showEvent(QShowEvent* event) {
  if (label_) label_->setMinimumWidth(0);
  QMessageBox::showEvent(event);
  fit_to_text();
  if (!event->spontaneous()) place_on_form();
}

QWidget* FittedMessageBox::form() const {
  QWidget* const form = parentWidget() ? parentWidget()->window() : nullptr;
  return form && form->isVisible() ? form : nullptr;
}

QMargins FittedMessageBox::frame() const {
  // The window system frames a window only once it is shown: until then a
  // box is taken to be framed as its form is.
  QMargins margins = frame_margins(this);
  if (const QWidget* on = form(); margins.isNull() && on) margins = frame_margins(on);
  return margins;
}

void FittedMessageBox::place_on_form() {
  const QWidget* const on = form();
  place_centred_on(QRectF(on ? on->frameGeometry() : screen()->availableGeometry()).center());
}

void FittedMessageBox::place_centred_on(QPointF centre) {
  const QSize size = this->size().grownBy(frame());
  const QRect room = screen()->availableGeometry();
  const QPoint centred = (centre - QPointF(size.width(), size.height()) / 2).toPoint();
  // Moved in from the right and the bottom first, so that a box larger than
  // the room keeps its title and the start of its text on the screen.
  move(std::max(room.left(), std::min(centred.x(), room.right() + 1 - size.width())),
       std::max(room.top(), std::min(centred.y(), room.bottom() + 1 - size.height())));
}

// The label gets the width of the widest line when that fits most of the
// screen. A wider text wraps into lines of even length, each a little wider
// than its share since lines break between words: wrapped at the widest the
// box can be, a sentence just longer than that would leave its last few
// characters alone on a line. The box then takes the size its layout needs
// around that label, as far as the screen's height allows.
void FittedMessageBox::fit_to_text() {
  if (!label_ || !layout() || !isVisible()) return;
  const QFontMetricsF metrics(label_->font());
  const QStringList lines = text_.split(u'\n');
  int widest = 0;
  for (const QString& line : lines) widest = std::max(widest, width_of(metrics, line));
  // What the box needs beside its text: its margins, icon and spacing (more
  // while the buttons are wider than the text), and a scrolling text's bar.
  const QWidget* const text_holder = text_area_ ? static_cast<QWidget*>(text_area_) : label_;
  const int bar = text_area_ ? scroll_bar_width(text_area_) : 0;
  const int beside = layout()->totalMinimumSize().width() - text_holder->minimumWidth() + bar;
  const int average = static_cast<int>(std::ceil(metrics.averageCharWidth()));
  const int limit = std::max(screen()->availableGeometry().width() * 4 / 5 - beside, 10 * average);
  int width = widest + 1;
  if (width > limit) {
    const int rows = (widest + limit - 1) / limit;
    width = std::min(limit, widest / rows + 4 * average);
  }
  QStringList marked;
  for (const QString& line : lines)
    marked << (width_of(metrics, line) < width ? line : with_break_marks(line, metrics, width));
  const QString shown = marked.join(u'\n');
  label_->setWordWrap(true);
  if (label_->text() != shown) label_->setText(shown);
  label_->setMinimumWidth(width);
  if (text_area_) {
    label_->resize(width, label_->heightForWidth(width));
    text_area_->setFixedSize(width + bar, label_->height());
  }
  fit_to_screen_height(layout()->totalMinimumSize().width());
}

void FittedMessageBox::fit_to_screen_height(int box_width) {
  const QMargins margins = frame();
  const int room = screen()->availableGeometry().height() - margins.top() - margins.bottom();
  if (auto* details = findChild<QTextEdit*>(); details && details->isVisible()) {
    // The view sits in a frame of Qt's, whose size the layout around it
    // takes anew only when told.
    const auto set_height = [details](int height) {
      details->setFixedHeight(height);
      details->parentWidget()->updateGeometry();
    };
    const int line = details->fontMetrics().lineSpacing();
    const int padding = 2 * (details->frameWidth() + static_cast<int>(details->document()->documentMargin()));
    set_height(kDetailsLines * line + padding);
    const int excess = layout_height(box_width) - room;
    if (excess > 0) set_height(std::max(kFewestLines * line + padding, details->height() - excess));
  }
  const int excess = layout_height(box_width) - room;
  if (excess > 0 && !text_area_ && let_text_scroll()) {
    fit_to_text();
    return;
  }
  if (excess > 0 && text_area_) {
    const int line = label_->fontMetrics().lineSpacing();
    text_area_->setFixedHeight(std::max(kFewestLines * line, label_->height() - excess));
  }
  setFixedSize(box_width, layout_height(box_width));
}

int FittedMessageBox::layout_height(int box_width) const {
  return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(box_width)
                                       : layout()->totalMinimumSize().height();
}

bool FittedMessageBox::let_text_scroll() {
  auto* grid = qobject_cast<QGridLayout*>(layout());
  const int index = grid ? grid->indexOf(label_) : -1;
  if (index < 0) return false;
  int row = 0, column = 0, rows = 1, columns = 1;
  grid->getItemPosition(index, &row, &column, &rows, &columns);
  const Qt::Alignment alignment = grid->itemAt(index)->alignment();
  grid->removeWidget(label_);
  text_area_ = new QScrollArea(this);
  text_area_->setFrameShape(QFrame::NoFrame);
  text_area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text_area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text_area_->setWidget(label_);
  grid->addWidget(text_area_, row, column, rows, columns, alignment);
  text_area_->show();
  return true;
}

}  // namespace qv
