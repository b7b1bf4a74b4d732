// A message box that shows the whole of its text. It grows with its widest
// line up to most of the screen's width and wraps what is wider into lines of
// even length. A line breaks where its words allow and, where they do not,
// after a path's folder separators and inside a run of characters too long
// for the box, so no line runs past the box's edge. The break marks (zero-
// width spaces) go into the text shown only; the text given is kept as it is.
// The box, frame and all, lies on the screen: centred on its form where it
// fits there, moved in as little as it takes where it would not. A box
// that would be taller than the screen lets its details (Qt's detailed
// text) and then its text scroll, so that its buttons stay on the screen.
#pragma once

#include <QMessageBox>
#include <QPointF>
#include <QString>

class QLabel;
class QScrollArea;

namespace qv {

class FittedMessageBox : public QMessageBox {
 public:
  // A box showing `text` as written, never as markup.
  explicit FittedMessageBox(const QString& text, QWidget* parent = nullptr);

 protected:
  // Qt sizes a box itself, to a narrower limit than ours and with lines it
  // cuts where no word ends; this box sizes itself instead, once shown and
  // whenever its layout asks again. Qt also places a box for the size it
  // had before that; this box places itself once it has its size.
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void fit_to_text();
  // Gives the box the height its layout needs at `box_width`, no more than
  // the screen has room for: the details view shrinks first, then the text
  // scrolls.
  void fit_to_screen_height(int box_width);
  // The height the layout needs at `box_width`.
  int layout_height(int box_width) const;
  // Puts the label into a scroll area where the label was in Qt's layout;
  // false when it is not there.
  bool let_text_scroll();
  // The window system's frame around the box, or the one its form has
  // while the box is not yet framed.
  QMargins frame() const;
  // The window the box is centred on: its parent's once that is shown;
  // null for none, and the box is centred on the screen.
  QWidget* form() const;
  // Moves the box so that its frame is centred on `centre`, then in onto
  // the screen's available room.
  void place_centred_on(QPointF centre);
  // Moves the box so that its frame is centred on its form (or the
  // screen), then in onto the screen.
  void place_on_form();

  const QString text_;
  QLabel* label_;
  QScrollArea* text_area_ = nullptr;  // holds the label once it must scroll
};

}  // namespace qv
