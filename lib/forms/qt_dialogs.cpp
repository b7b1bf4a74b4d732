/*
 * Shows the programs' dialogs through Qt: message boxes with chosen buttons, plain OK boxes, and
 * open and save file choosers. Each dialog is built from its request and run modally with exec
 * while a UsualPointer shows the arrow cursor. Its outcome is then translated back into the
 * interface's results. Filters written as name|patterns pairs become Qt's "name (patterns)"
 * entries joined by ";;". When opening, their letters match in either case.
 */
#include "forms/qt_dialogs.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QPushButton>

#include <utility>

#include "forms/fitted_message_box.h"

namespace qv {
namespace {

QString to_qt(const std::string& text) { return QString::fromStdString(text); }

QMessageBox::Icon icon_of(DialogKind kind) {
  switch (kind) {
    case DialogKind::Warning: return QMessageBox::Warning;
    case DialogKind::Error: return QMessageBox::Critical;
    case DialogKind::Information: return QMessageBox::Information;
    case DialogKind::Confirmation: return QMessageBox::Question;
    case DialogKind::Custom: break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButton standard_button(DialogButton button) {
  switch (button) {
    case DialogButton::Yes: return QMessageBox::Yes;
    case DialogButton::No: return QMessageBox::No;
    case DialogButton::OK: return QMessageBox::Ok;
    case DialogButton::Cancel: return QMessageBox::Cancel;
  }
  return QMessageBox::NoButton;
}

// A dialog asks the user something: it shows the usual pointer even when it
// opens inside a busy step.
class UsualPointer {
 public:
  // Pushes an arrow only over an existing override cursor, and pushed_ makes the destructor pop
  // exactly what was pushed.
  UsualPointer() : pushed_(QGuiApplication::overrideCursor() != nullptr) {
    if (pushed_) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
  }
  ~UsualPointer() {
    if (pushed_) QGuiApplication::restoreOverrideCursor();
  }
  // A copy would restore the cursor a second time.
  UsualPointer(const UsualPointer&) = delete;
  UsualPointer& operator=(const UsualPointer&) = delete;

 private:
  bool pushed_;
};

// Gives a box its kind and title ("" for the program's name).
void set_up_box(FittedMessageBox& box, DialogKind kind, const std::string& title) {
  box.setIcon(icon_of(kind));
  // An empty title shows the application's display name.
  box.setWindowTitle(title.empty() ? QGuiApplication::applicationDisplayName() : to_qt(title));
}

// Runs a chooser; the chosen paths, none when cancelled.
std::vector<std::string> run_file_dialog(QWidget* parent, const FileChoiceRequest& request,
                                         QFileDialog::AcceptMode accept, QFileDialog::FileMode mode) {
  // Only open choosers get either-case patterns; save choosers keep the patterns as written.
  const bool either_case = accept == QFileDialog::AcceptOpen;
  QFileDialog dialog(parent, to_qt(request.title), to_qt(request.folder),
                     to_qt(qt_file_filter(request.filter, either_case)));
  QFileDialog::Options options = QFileDialog::HideNameFilterDetails | QFileDialog::DontUseNativeDialog;
  // The programs ask themselves before they replace a file.
  if (accept == QFileDialog::AcceptSave) options |= QFileDialog::DontConfirmOverwrite;
  dialog.setOptions(options);
  dialog.setAcceptMode(accept);
  dialog.setFileMode(mode);
  if (!request.name.empty()) dialog.selectFile(to_qt(request.name));
  std::vector<std::string> paths;
  // Lives until the chooser returns, so the arrow shows for the whole exec; cancelling returns the
  // empty list.
  const UsualPointer pointer;
  if (dialog.exec() != QDialog::Accepted) return paths;
  for (const QString& path : dialog.selectedFiles()) paths.push_back(path.toStdString());
  return paths;
}

std::string first_or_empty(std::vector<std::string> paths) { return paths.empty() ? std::string() : std::move(paths.front()); }

// A wildcard pattern whose letters match either case: "*.bmp" becomes
// "*.[bB][mM][pP]". A bracket set already in the pattern is kept as written.
QString letters_of_either_case(const QString& pattern) {
  QString result;
  bool in_set = false;
  for (const QChar c : pattern) {
    // Inside a bracket set every character is copied up to its ']', so "*.[Bb]mp" becomes
    // "*.[Bb][mM][pP]".
    if (in_set || c == u'[') {
      in_set = c != u']';
      result += c;
    } else if (c.toLower() != c.toUpper()) {
      result += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
    } else {
      result += c;
    }
  }
  return result;
}

}  // namespace

std::string qt_file_filter(const std::string& filter, bool either_case) {
  // Example: "Bitmap|*.bmp;*.dib" without either_case gives "Bitmap (*.bmp *.dib)"; further pairs
  // are joined with ";;".
  QStringList parts = to_qt(filter).split(u'|');
  QStringList filters;
  // A trailing name without its pattern part is dropped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    // Empty patterns, as from ";;" or a trailing ";", are skipped.
    for (const QString& pattern : parts[i + 1].split(u';', Qt::SkipEmptyParts))
      patterns << (either_case ? letters_of_either_case(pattern) : pattern);
    filters << parts[i] + QStringLiteral(" (") + patterns.join(u' ') + QLatin1Char(')');
  }
  return filters.join(u";;").toStdString();
}

int QtDialogs::message_dialog(const MessageDialogRequest& request) {
  FittedMessageBox box(to_qt(request.text), parent_);
  set_up_box(box, request.kind, request.title);
  std::vector<std::pair<QAbstractButton*, DialogButton>> shown;
  for (const DialogButtonCaption& b : request.buttons) {
    // A standard button gives Qt the button's role, and its text is then replaced by the request's
    // caption.
    QPushButton* button = box.addButton(standard_button(b.button));
    button->setText(to_qt(b.caption));
    if (request.default_button == b.button) box.setDefaultButton(button);
    shown.emplace_back(button, b.button);
  }
  const UsualPointer pointer;
  box.exec();
  // The clicked button is matched back to its DialogButton. A box closed without clicking one of
  // them counts as cancel.
  for (const auto& [button, role] : shown)
    if (box.clickedButton() == button) return modal_result(role);
  return kResultCancel;
}

void QtDialogs::message_box(const std::string& text, DialogKind kind) { message_box_with_details(text, "", kind); }

void QtDialogs::message_box_with_details(const std::string& text, const std::string& details, DialogKind kind) {
  FittedMessageBox box(to_qt(text), parent_);
  set_up_box(box, kind, "");
  box.setStandardButtons(QMessageBox::Ok);
  // The details area appears only when details are given.
  if (!details.empty()) box.setDetailedText(to_qt(details));
  const UsualPointer pointer;
  box.exec();
}

std::string QtDialogs::open_file(const FileChoiceRequest& request) {
  return first_or_empty(run_file_dialog(parent_, request, QFileDialog::AcceptOpen, QFileDialog::ExistingFile));
}

std::vector<std::string> QtDialogs::open_files(const FileChoiceRequest& request) {
  return run_file_dialog(parent_, request, QFileDialog::AcceptOpen, QFileDialog::ExistingFiles);
}

std::string QtDialogs::save_file(const FileChoiceRequest& request) {
  // AnyFile allows a name that does not exist yet, and the overwrite question is left to the
  // caller.
  return first_or_empty(run_file_dialog(parent_, request, QFileDialog::AcceptSave, QFileDialog::AnyFile));
}

}  // namespace qv
