// slicebuild: builds a new project from a stack of CT slice images.
#include <QApplication>

#include "forms/program_main.h"
#include "platform/files/files.h"
#include "platform/system.h"
#include "slicebuild/main_form.h"

int main(int argc, char** argv) {
  qv::ignore_file_size_signal();
  QApplication app(argc, argv);
  app.setApplicationName(QString::fromUtf8(slicebuild::kEnglishTitle));
  return qv::run_main_form([] {
    slicebuild::TMainForm form(qv::running_program_folder());
    form.show();
    QApplication::exec();
  });
}
