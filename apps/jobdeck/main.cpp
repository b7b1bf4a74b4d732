// jobdeck: runs a queue of projects locally, one step after another, through
// the suite's outside mesher, converter and solver programs.
#include <QApplication>

#include "forms/program_main.h"
#include "jobdeck/main_form.h"
#include "platform/files/files.h"
#include "platform/single_instance.h"
#include "platform/system.h"

int main(int argc, char** argv) {
  qv::ignore_file_size_signal();
  // One batch runner at a time: a second start ends at once, silently.
  auto instance = qv::SingleInstanceLock::acquire("QV_BATCH");
  if (!instance) return 1;

  QApplication app(argc, argv);
  app.setApplicationName(QString::fromUtf8(jobdeck::kJapaneseTitle));
  return qv::run_main_form([] {
    jobdeck::TMainForm form(qv::running_program_folder());
    form.show();
    QApplication::exec();
  });
}
