/*
 * Runs the main form and turns any exception into an error box, so the program still exits with 0.
 */
#include "forms/program_main.h"

#include <exception>

#include "forms/qt_dialogs.h"

namespace qv {

int run_main_form(const std::function<void()>& run) {
  try {
    run();
  } catch (const std::exception& error) {
    QtDialogs().message_box(error.what(), DialogKind::Error);
  } catch (...) {
    QtDialogs().message_box("", DialogKind::Error);
  }
  return 0;
}

}  // namespace qv
