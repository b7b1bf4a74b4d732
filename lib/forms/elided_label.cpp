/*
 * The label draws its text elided in the middle to fit its present width, while text() and the
 * tool tip keep the whole path.
 */
#include "forms/elided_label.h"

#include <QPainter>
#include <QStyle>

namespace qv {

void ElidedLabel::set_path(const QString& path, const QString& prefix) {
  setText(prefix + path);
  setToolTip(path);
}

// The margin comes off both sides and the indent off the left, leaving the width that elision must
// fit.
QRect ElidedLabel::text_room() const { return contentsRect().adjusted(margin() + indent(), 0, -margin(), 0); }

QString ElidedLabel::shown_text() const {
  return fontMetrics().elidedText(text(), Qt::ElideMiddle, text_room().width());
}

// Twenty average characters wide, so the layout decides the width while the height stays QLabel's.
QSize ElidedLabel::sizeHint() const { return {fontMetrics().averageCharWidth() * 20, QLabel::sizeHint().height()}; }

QSize ElidedLabel::minimumSizeHint() const { return sizeHint(); }

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawFrame(&painter);
  style()->drawItemText(&painter, text_room(), Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(),
                        shown_text(), foregroundRole());
}

}  // namespace qv
