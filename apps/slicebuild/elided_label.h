// A one-line label for a path that may be longer than the room it has: it
// shows the path with its middle replaced by "…" when it does not fit, and
// the whole path as its tool tip. text() stays the whole path.
#pragma once

#include <QLabel>
#include <QPainter>
#include <QStyle>

namespace slicebuild {

class ElidedLabel : public QLabel {
 public:
  using QLabel::QLabel;

  void set_path(const QString& path) {
    setText(path);
    setToolTip(path);
  }

  // The label takes the width the layout gives it, never the text's.
  QSize sizeHint() const override { return {fontMetrics().averageCharWidth() * 20, QLabel::sizeHint().height()}; }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    drawFrame(&painter);
    const QRect room = contentsRect().adjusted(margin() + indent(), 0, -margin(), 0);
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, room.width());
    style()->drawItemText(&painter, room, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), shown,
                          foregroundRole());
  }
};

}  // namespace slicebuild
