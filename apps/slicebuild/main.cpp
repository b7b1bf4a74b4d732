// slicebuild: builds a new project from a stack of CT slice images.
#include <QApplication>
#include <QMessageBox>

#include <exception>

#include "platform/files.h"
#include "slicebuild/main_form.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationName(QString::fromUtf8(slicebuild::kEnglishTitle));
  try {
    slicebuild::TMainForm form(qv::running_program_folder());
    form.show();
    app.exec();
  } catch (const std::exception& error) {
    QMessageBox::critical(nullptr, app.applicationName(), QString::fromUtf8(error.what()));
  } catch (...) {
    QMessageBox::critical(nullptr, app.applicationName(), QString());
  }
  return 0;
}
