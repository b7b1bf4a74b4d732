/*
 * Scopes nest through one shared state: the outermost constructor notes when the busy step began,
 * and keep_painting, called by the step while it waits, shows the wait pointer once 100 ms have
 * passed and then handles pending events with a filter that swallows user input. The destructor of
 * the last scope, if the pointer was shown, drains queued input once more and restores the
 * pointer. pause repeats keep_painting between short sleeps.
 */
#include "forms/busy_scope.h"

#include <QApplication>
#include <QEvent>

#include <algorithm>
#include <chrono>

#include "platform/system.h"

namespace qv {
namespace {

using Clock = std::chrono::steady_clock;

// A step shorter than this is not shown as busy: no pointer flicker for
// the quick exchanges of every poll.
constexpr auto kShowBusyAfter = std::chrono::milliseconds(100);
// How long a pause sleeps between two rounds of painting.
constexpr int kPaintSliceMs = 20;

// depth counts the live scopes; shown tells whether this busy spell set the override cursor, so
// only that spell restores it.
struct BusyState {
  int depth = 0;
  Clock::time_point since;
  bool shown = false;
};

BusyState& busy_state() {
  static BusyState state;
  return state;
}

bool is_user_input(const QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
      return true;
    case QEvent::Close:
      // The window's close button; a close the program asks for itself goes on.
      return event->spontaneous();
    default:
      return false;
  }
}

// An event filter that returns true stops the event, so every user input event is discarded.
class InputDropper : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* event) override { return is_user_input(event); }
};

void handle_events_dropping_input() {
  InputDropper dropper;
  // Installed on the application object, the filter sees events for every object, but only during
  // this one processEvents call.
  QCoreApplication::instance()->installEventFilter(&dropper);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::instance()->removeEventFilter(&dropper);
}

}  // namespace

BusyScope::BusyScope() {
  BusyState& state = busy_state();
  // Only the outermost scope restarts the clock, so nested scopes do not delay the pointer.
  if (state.depth++ == 0) {
    state.since = Clock::now();
    state.shown = false;
  }
}

BusyScope::~BusyScope() {
  BusyState& state = busy_state();
  // Inner scopes and spells that never showed the pointer leave nothing to undo.
  if (--state.depth > 0 || !state.shown) return;
  handle_events_dropping_input();
  QApplication::restoreOverrideCursor();
  state.shown = false;
}

void BusyScope::keep_painting() {
  BusyState& state = busy_state();
  if (state.depth == 0 || !QCoreApplication::instance()) return;
  if (!state.shown) {
    // A call at 60 ms returns without painting; one at 120 ms sets the wait pointer.
    if (Clock::now() - state.since < kShowBusyAfter) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    state.shown = true;
  }
  handle_events_dropping_input();
}

void BusyScope::pause(int milliseconds) {
  const auto until = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    keep_painting();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return;
    // Sleeps at most 20 ms at a time: pause(50) sleeps about 20, 20, then 10, painting between
    // each.
    sleep_ms(static_cast<int>(std::min<int64_t>(left, kPaintSliceMs)));
  }
}

}  // namespace qv
