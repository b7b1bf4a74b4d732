// Qt for form tests: one QApplication for the whole test binary, and a way
// to act on the next modal dialog (a message box or a chooser) while the
// code under test waits in its exec().
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace qv::test {

// The test binary's application, made on first use. Tests run with
// QT_QPA_PLATFORM=offscreen.
inline QApplication& qt_application() {
  static int argc = 1;
  static char name[] = "qv_form_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Calls `act` once with the next modal widget as soon as one is shown; call
// it before the code that shows the dialog. `act` must close the dialog.
inline void on_next_modal(std::function<void(QWidget*)> act) {
  auto* timer = new QTimer(&qt_application());
  QObject::connect(timer, &QTimer::timeout, timer, [timer, act = std::move(act)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    act(modal);
  });
  timer->start(5);
}

// Queues a left click on the middle of `widget`, as the window system queues
// one that the user makes while the program is busy.
inline void post_click(QWidget* widget) {
  const QPointF at = QRectF(widget->rect()).center();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
    QCoreApplication::postEvent(widget, new QMouseEvent(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                                                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                        Qt::NoModifier));
}

// What a blocking step looked like from outside, sampled by a timer that
// fires `after_ms` into it: whether the timer fired while the step still
// ran (the window kept handling events) and the pointer shown then.
struct StepWatch {
  bool fired_during = false;
  Qt::CursorShape pointer = Qt::ArrowCursor;
};

// Runs `step` under a StepWatch, then handles the events left, as the
// program's event loop would after it. The timer ends with the call, so a
// step over too soon leaves nothing to fire later.
inline StepWatch watch_step(int after_ms, const std::function<void()>& step) {
  StepWatch seen;
  bool step_over = false;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    seen.fired_during = !step_over;
    if (QGuiApplication::overrideCursor()) seen.pointer = QGuiApplication::overrideCursor()->shape();
  });
  timer.start(after_ms);
  step();
  step_over = true;
  QCoreApplication::processEvents();
  return seen;
}

}  // namespace qv::test
