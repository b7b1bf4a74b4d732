#include "forms/program_main.h"

#include <QMessageBox>

#include <exception>

namespace qv {

int run_main_form(const QString& title, const std::function<void()>& run) {
  try {
    run();
  } catch (const std::exception& error) {
    QMessageBox::critical(nullptr, title, QString::fromUtf8(error.what()));
  } catch (...) {
    QMessageBox::critical(nullptr, title, QString());
  }
  return 0;
}

}  // namespace qv
