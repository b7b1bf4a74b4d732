// Qt for form tests: one QApplication for the whole test binary, and a way
// to act on the next modal dialog (a message box or a chooser) while the
// code under test waits in its exec().
#pragma once

#include <QApplication>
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

}  // namespace qv::test
