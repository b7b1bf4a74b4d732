/*
 * Checks BusyScope against a shown window whose button counts clicks and whose edit takes keys
 * posted as if queued during a blocking step. Within a scope, pause lets painting run and, once
 * the wait cursor is set, drops queued input instead of replaying it. keep_painting alone in a
 * short scope leaves input queued and the cursor untouched. Outside any scope, both calls leave
 * the queue alone. Nested scopes stay busy until the outer one ends, and a modal dialog inside a
 * step shows the arrow cursor, with the wait cursor back after it closes.
 */
#include "forms/busy_scope.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

#include "forms/qt_dialogs.h"
#include "support/qt_app.h"

namespace qv {
namespace {

// A shown window with a button and an edit, and input posted to them as the
// window system would queue it while a step blocks.
class BusyWindow : public testing::Test {
 protected:
  void SetUp() override {
    // The application object must exist before any widget is created.
    test::qt_application();
    window_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window_.get());
    button_ = new QPushButton("b", window_.get());
    edit_ = new QLineEdit(window_.get());
    layout->addWidget(button_);
    layout->addWidget(edit_);
    // The click count is how each test sees whether a posted click reached the button.
    QObject::connect(button_, &QPushButton::clicked, [this] { ++clicks_; });
    window_->show();
    // Lets the window be shown and laid out before any test posts input to it.
    QCoreApplication::processEvents();
  }

  void post_click() { test::post_click(button_); }
  void post_key() {
    QCoreApplication::postEvent(edit_, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
  }
  // No override cursor reads as ArrowCursor, so pointer_overridden is the check that tells "no
  // override" apart from an arrow override.
  static Qt::CursorShape pointer() {
    return QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : Qt::ArrowCursor;
  }
  static bool pointer_overridden() { return QGuiApplication::overrideCursor() != nullptr; }

  std::unique_ptr<QWidget> window_;
  QPushButton* button_ = nullptr;
  QLineEdit* edit_ = nullptr;
  int clicks_ = 0;
};

// The click and the key are posted before the pause, and the later click after it. None reach a
// widget: after the scope ends, processEvents finds nothing to deliver and the edit stays empty.
TEST_F(BusyWindow, InputDuringALongStepIsDroppedNotReplayed) {
  {
    BusyScope busy;
    post_click();
    post_key();
    BusyScope::pause(150);
    EXPECT_EQ(pointer(), Qt::WaitCursor);
    post_click();  // after the last round of painting: dropped when the step ends
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(clicks_, 0);
  EXPECT_EQ(edit_->text(), "");
  EXPECT_FALSE(pointer_overridden());
  // Once the step is over, input counts again.
  post_click();
  QCoreApplication::processEvents();
  EXPECT_EQ(clicks_, 1);
}

TEST_F(BusyWindow, ALongStepKeepsPainting) {
  struct PaintCounter : QObject {
    int paints = 0;
    // Returning false only counts the paint and lets the window still handle it.
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++paints;
      return false;
    }
  } counter;
  window_->installEventFilter(&counter);
  {
    BusyScope busy;
    window_->update();
    BusyScope::pause(150);
    EXPECT_GT(counter.paints, 0);
  }
  window_->removeEventFilter(&counter);
}

// A scope that only calls keep_painting never sets the wait cursor, and the queued click is
// delivered by the processEvents that follows the scope.
TEST_F(BusyWindow, AShortStepStaysQuietAndLeavesInputAlone) {
  {
    BusyScope busy;
    post_click();
    BusyScope::keep_painting();
    EXPECT_FALSE(pointer_overridden());
    EXPECT_EQ(clicks_, 0);
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(clicks_, 1);
}

// Without a scope, neither call delivers the posted click; only the plain processEvents does.
TEST_F(BusyWindow, OutsideAStepNothingIsHandledOutOfTurn) {
  post_click();
  BusyScope::keep_painting();
  BusyScope::pause(30);
  EXPECT_EQ(clicks_, 0);
  EXPECT_FALSE(pointer_overridden());
  QCoreApplication::processEvents();
  EXPECT_EQ(clicks_, 1);
}

// After the inner scope ends, the outer one still shows the wait cursor and still keeps a queued
// click from being delivered.
TEST_F(BusyWindow, NestedStepsStayBusyUntilTheOuterEnds) {
  BusyScope outer;
  {
    BusyScope inner;
    BusyScope::pause(120);
  }
  EXPECT_EQ(pointer(), Qt::WaitCursor);
  post_click();
  BusyScope::keep_painting();
  EXPECT_EQ(clicks_, 0);
}

TEST_F(BusyWindow, ADialogInsideAStepShowsTheUsualPointer) {
  QtDialogs dialogs(window_.get());
  BusyScope busy;
  BusyScope::pause(120);
  Qt::CursorShape inside = Qt::WaitCursor;
  // The callback is registered first because message_box blocks until the modal closes; accepting
  // the box inside the callback is what ends it.
  test::on_next_modal([&](QWidget* modal) {
    inside = pointer();
    static_cast<QMessageBox*>(modal)->accept();
  });
  dialogs.message_box("a question of the step");
  EXPECT_EQ(inside, Qt::ArrowCursor);
  EXPECT_EQ(pointer(), Qt::WaitCursor);
}

}  // namespace
}  // namespace qv
