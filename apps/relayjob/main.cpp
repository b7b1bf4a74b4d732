// The remote batch client: one instance at a time, then the main form.
#include <QApplication>

#include "forms/program_main.h"
#include "platform/files/files.h"
#include "platform/single_instance.h"
#include "platform/system.h"
#include "relayjob/main_form.h"

namespace {

// Name of the lock that keeps a second copy of the client from starting.
constexpr char kInstanceName[] = "QV_RBATCH";

}  // namespace

int main(int argc, char** argv) {
  qv::ignore_file_size_signal();
  std::unique_ptr<qv::SingleInstanceLock> lock = qv::SingleInstanceLock::acquire(kInstanceName);
  if (!lock) return 1;
  QApplication app(argc, argv);
  return qv::run_main_form([] {
    relayjob::FormOptions options;
    options.program_folder = qv::running_program_folder();
    relayjob::TMainForm form(options);
    if (!form.started()) return;
    QApplication::setApplicationDisplayName(form.windowTitle());
    form.show();
    QApplication::exec();
  });
}
