// The programs' dialogs: QMessageBox and QFileDialog behind the Dialogs
// interface. Every dialog is modal and runs its own event loop, so a test
// finds the shown box with QApplication::activeModalWidget() from a timer
// and clicks one of its buttons.
#pragma once

#include "common/language/dialogs.h"

class QWidget;

namespace qv {

class QtDialogs : public Dialogs {
 public:
  // Dialogs are centred on `parent` (the main form) when one is given.
  explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}

  int message_dialog(const MessageDialogRequest& request) override;
  void message_box(const std::string& text, DialogKind kind = DialogKind::Custom) override;
  // The details are Qt's detailed text of the box.
  void message_box_with_details(const std::string& text, const std::string& details,
                                DialogKind kind = DialogKind::Custom) override;
  std::string open_file(const FileChoiceRequest& request) override;
  std::vector<std::string> open_files(const FileChoiceRequest& request) override;
  std::string save_file(const FileChoiceRequest& request) override;

 private:
  QWidget* parent_;
};

// A chooser filter "Text(*.txt;*.log)|*.txt;*.log|..." in Qt's form
// "Text(*.txt;*.log) (*.txt *.log);;...". The dialog hides the appended
// pattern list, so the descriptions show as written. With `either_case`
// each letter of a pattern matches either case, as names do on the desktop
// the project files come from ("*.[tT][xX][tT]"), so "IMG.BMP" is listed for
// "*.bmp"; open choosers use it. A save chooser puts its filter's extension
// on the typed name and so keeps the plain patterns.
std::string qt_file_filter(const std::string& filter, bool either_case);

}  // namespace qv
