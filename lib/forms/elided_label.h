// A one-line label for a path that may be longer than the room it has: it
// shows the path with its middle replaced by "…" when it does not fit, and
// the whole path as its tool tip. text() stays the whole text.
#pragma once

#include <QLabel>

namespace qv {

class ElidedLabel : public QLabel {
 public:
  using QLabel::QLabel;

  // Shows `prefix` followed directly by `path`; the tool tip is the path
  // alone (none when it is empty).
  void set_path(const QString& path, const QString& prefix = {});

  // The text as drawn in the label's present width.
  QString shown_text() const;

  // The label takes the width the layout gives it, never the text's.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QRect text_room() const;
};

}  // namespace qv
