/*
 * Implements the slice importer form's handlers. List edits call importer/stack functions on
 * image_paths, then refresh through list_edited, check_image_kinds and update_controls. The three
 * number edits parse their text through take_number, and focus_moved runs their Enter and Exit
 * handlers. OkBtnClick copies the form's data into a StackBuildInput and runs the build inside the
 * click, with the form itself as the build's StackBuildView. building_ keeps the playback timer
 * from loading previews while a build runs.
 */
#include "slicebuild/main_form.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QSlider>
#include <QTimer>

#include <algorithm>
#include <new>
#include <utility>

#include "common/files/paths.h"
#include "common/text/cp932.h"
#include "forms/busy_scope.h"
#include "forms/param_rules.h"
#include "forms/qt_dialogs.h"
#include "forms/qt_texts.h"
#include "importer/stack/image_list.h"
#include "importer/stack/images/image_kind.h"
#include "importer/stack/size_search.h"
#include "importer/stack/stack_messages.h"
#include "platform/system.h"
#include "slicebuild/preview_image.h"

namespace slicebuild {
namespace {

// Smallest value a pixel size or slice distance takes.
constexpr double kMinLength = 0.00001;
// Longest patient name, in bytes of its stored CP932 form.
constexpr std::size_t kPatientNameBytes = 63;

// The explicit length means the view needs no terminating null.
QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

// The window flags give a fixed-size window with no maximize button. dialogs_ may bind to
// *own_dialogs_ because the declaration order constructs own_dialogs_ first.
TMainForm::TMainForm(const std::string& program_folder, qv::Dialogs* dialogs, int threads, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      own_dialogs_(dialogs ? nullptr : std::make_unique<qv::QtDialogs>(this)),
      dialogs_(dialogs ? *dialogs : *own_dialogs_),
      threads_(threads > 0 ? threads : qv::processor_count()) {
  language_file_path = qv::language_file_path_of(program_folder);
  InputDialog.filter =
      "すべてのファイル (*.jpg;*.jpeg;*.bmp;*.tif;*.tiff)|*.jpg;*.jpeg;*.bmp;*.tif;*.tiff|"
      "JPEG イメージファイル (*.jpg)|*.jpg|JPEG イメージファイル (*.jpeg)|*.jpeg|ビットマップ (*.bmp)|*.bmp|"
      "Tagイメージファイル (*.tif)|*.tif|Tagイメージファイル (*.tiff)|*.tiff";
  OutputDialog.filter = "QVプロジェクト(*.sys)|*.sys";
  // The widgets must exist before connect_handlers wires their signals.
  build_controls();
  connect_handlers();
  setWindowTitle(QString::fromUtf8(kJapaneseTitle));
}

// The focus also moves while the controls are destroyed; the form no
// longer follows it then.
TMainForm::~TMainForm() { disconnect(focus_watch_); }

void TMainForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // showEvent comes again after a minimize and restore; shown_ makes FormShow run only on the
  // first show.
  if (shown_) return;
  shown_ = true;
  FormShow();
}

void TMainForm::FormShow() {
  if (!qv::check_language_file(localize, language_file_path, dialogs_)) {
    // The close is queued, so it runs after the show event has finished rather than inside it.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    return;
  }
  qv::use_qt_texts_of(localize);
  // The English captions and message twins are set before update_controls fills the controls and
  // before any message can be shown.
  localize_captions();
  // Message boxes carry the program's name in the chosen language.
  QGuiApplication::setApplicationDisplayName(windowTitle());
  update_controls();
}

void TMainForm::show_message(std::string_view key) { dialogs_.message_box(localize.Translate(key)); }

template <typename Work>
void TMainForm::guarded(Work&& work) {
  try {
    work();
  } catch (const std::bad_alloc&) {
    // Showing the message allocates too, so it gets its own catch.
    try {
      show_message(qv::kMemoryFailedText);
    } catch (const std::bad_alloc&) {
      // Not even the message can be had: the handler ends quietly.
    }
  }
}

void TMainForm::CancelBtnClick() { close(); }

void TMainForm::OkBtnClick() {
  guarded([this] {
    // The bar goes back to 0 before each run.
    show_progress(0);
    qv::StackBuildInput input;
    input.images = image_paths;
    input.tiff_mode = tiff_mode;
    input.output = output_paths;
    input.pixel_x = pixel_x;
    input.pixel_y = pixel_y;
    input.slice_distance = slice_distance;
    input.reverse_rows = reverse_rows;
    input.median = median_filter;
    input.level_shift = level_shift;
    input.patient_name = patient_name;
    // The build runs inside this click. Its progress steps keep the window
    // painted and drop what the user clicks meanwhile; a playback tick that
    // comes through them or through a dialog is passed over.
    const qv::BusyScope busy;
    // The rollback puts building_ back to false when the lambda is left, whether it returns or
    // throws.
    const QScopedValueRollback building(building_, true);
    const bool built =
        qv::build_stack_project(input, dialogs_, localize, *this, threads_, {.pause = qv::BusyScope::pause});
    // The bar shows a build's progress; a run that built nothing leaves none.
    if (!built) show_progress(0);
  });
}

void TMainForm::show_progress(int percent) {
  // repaint paints at once, because the event loop does not run between progress steps. Skipping
  // equal values avoids a repaint for every step.
  if (ProcessVal->value() != percent) {
    ProcessVal->setValue(percent);
    ProcessVal->repaint();
  }
  qv::BusyScope::keep_painting();
}

// Called by the build once it has found the stack's common size.
void TMainForm::size_found(int32_t found_width, int32_t found_height) {
  image_width = found_width;
  image_height = found_height;
  check_image_kinds();
  update_controls();
}

void TMainForm::InputBrowsClick() {
  const std::vector<std::string> chosen = dialogs_.open_files(InputDialog);
  if (chosen.empty()) return;
  const std::size_t listed = image_paths.size();
  const qv::AddImagesOutcome outcome = qv::add_images(image_paths, chosen);
  // add_images may refuse every chosen path; only a grown list forgets the common size.
  if (image_paths.size() != listed) list_edited(true);
  if (outcome.path_too_long) show_message(qv::kPathTooLongText);
  if (outcome.limit_reached) show_message(qv::kImageLimitText);
  check_image_kinds();
  update_controls();
}

void TMainForm::InputListClick() {
  const int index = InputList->currentRow();
  // currentRowChanged gives -1 when the list is cleared, and that row is passed over.
  if (index >= 0 && index < count()) show_preview(index);
}

void TMainForm::InputDelClick() {
  const int index = InputList->currentRow();
  if (!qv::remove_image(image_paths, index)) return;
  list_edited(true);
  check_image_kinds();
  update_controls();
  // Example: deleting row 4 of 5 selects the new last row, 3. An emptied list gives -1, which
  // select_row ignores.
  select_row(std::min(index, count() - 1));
}

void TMainForm::InputDelAllClick() {
  image_paths.clear();
  list_edited(true);
  check_image_kinds();
  update_controls();
}

void TMainForm::InputUpClick() {
  const int index = InputList->currentRow();
  if (!qv::move_image_up(image_paths, index)) return;
  // A move keeps the same images, so the common size found for them is kept.
  list_edited(false);
  update_controls();
  select_row(index - 1);
}

void TMainForm::InputDownClick() {
  const int index = InputList->currentRow();
  if (!qv::move_image_down(image_paths, index)) return;
  list_edited(false);
  update_controls();
  select_row(index + 1);
}

void TMainForm::InputSort0Click() {
  qv::sort_images(image_paths, true);
  list_edited(false);
  update_controls();
}

void TMainForm::InputSort1Click() {
  qv::sort_images(image_paths, false);
  list_edited(false);
  update_controls();
}

void TMainForm::list_edited(bool images_changed) {
  if (images_changed) image_width = image_height = 0;
  ProcessVal->setValue(0);
}

void TMainForm::InputDelayValChange() {
  delay = InputDelayVal->value();
  // Each slider step is 100 ms, so a delay of 3 gives 300 ms.
  AnimeTimer->setInterval(delay * 100);
}

void TMainForm::InputAnimeClick() {
  // Playback always starts again from the first image.
  playback_index = 0;
  AnimeTimer->setInterval(delay * 100);
  AnimeTimer->start();
}

void TMainForm::AnimeTimerTimer() {
  if (building_) return;
  // This also catches a list that shrank while playback was running.
  if (playback_index >= count() || playback_index < 0) {
    AnimeTimer->stop();
    playback_index = 0;
    return;
  }
  // A stack that stops loading stops the playback, its error shown once.
  AnimeTimer->stop();
  if (!show_preview(playback_index)) {
    playback_index = 0;
    return;
  }
  // After the last image, the next tick finds playback_index == count() and stops.
  ++playback_index;
  AnimeTimer->start();
}

bool TMainForm::show_preview(int index) {
  bool shown = false;
  guarded([&] {
    // Callers keep `index` within the list.
    const std::string& path = image_paths[static_cast<std::size_t>(index)];
    PreviewImage preview = load_preview_image(path);
    if (preview.failed) {
      dialogs_.message_box(qv::image_failure_text(localize, path, preview.reason));
      return;
    }
    if (preview.image.isNull()) return;
    // Qt gives a null picture when it cannot get the memory for it.
    const QPixmap picture = QPixmap::fromImage(
        preview.image.scaled(InputImage->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    if (picture.isNull()) {
      show_message(qv::kMemoryFailedText);
      return;
    }
    InputImage->setPixmap(picture);
    // repaint shows the frame at once, before the next timer tick.
    InputImage->repaint();
    shown = true;
  });
  return shown;
}

void TMainForm::ParamSizeInfoClick() {
  guarded([this] {
    find_image_size();
    update_controls();
  });
}

void TMainForm::find_image_size() {
  // Cleared first, so a failed or empty search leaves the size at 0.
  image_width = image_height = 0;
  qv::StackSize size;
  {
    // Its progress steps keep the window painted and drop what the user
    // clicks meanwhile, as during a build.
    const qv::BusyScope busy;
    size = qv::find_stack_size(image_paths, threads_, [this](int percent) { show_progress(percent); });
  }
  // failed_index names the image that could not be read; the size stays 0.
  if (size.failed_index >= 0) {
    dialogs_.message_box(
        qv::image_failure_text(localize, image_paths[static_cast<std::size_t>(size.failed_index)], size.reason));
    return;
  }
  if (image_paths.empty()) return;
  image_width = size.width;
  image_height = size.height;
  check_image_kinds();
  update_controls();
}

void TMainForm::check_image_kinds() {
  const qv::StackKinds kinds = qv::stack_kinds_of(image_paths);
  if (kinds.mixed()) show_message(qv::kMixedKindsText);
  tiff_mode = qv::tiff_mode_of(kinds, tiff_mode);
}

bool TMainForm::filter_number_key(int key) {
  if (key >= '0' && key <= '9') return true;
  switch (key) {
    case '+': case '-': case '.': case 'E': case 'e': case 8:
    case 0x25: case 0x26: case 0x27: case 0x28:
      return true;
    default:
      return false;
  }
}

void TMainForm::take_number(const QLineEdit* edit, double& value) {
  const std::string text = edit->text().toStdString();
  const std::optional<double> number = qv::parse_number(text);
  if (!number) {
    // Partial input such as "-" or "1e-" keeps the old value with no message.
    if (!qv::is_unfinished_number(text))
      dialogs_.message_box(q(localize.Translate(qv::kNotANumberText)).arg(edit->text()).toStdString(),
                           qv::DialogKind::Error);
    return;
  }
  // Example: "0" or "-2" becomes 0.00001.
  value = *number >= kMinLength ? *number : kMinLength;
}

bool TMainForm::take_number_key(int key) {
  if (filter_number_key(key)) return true;
  // Return refreshes the controls, which reformats the edit's text. It returns false, so the edit
  // never receives the key.
  if (key == '\r') update_controls();
  return false;
}

// Change and Enter both take the value; Exit only reformats.
void TMainForm::ParamXPixValChange() { take_number(ParamXPixVal, pixel_x); }
void TMainForm::ParamXPixValEnter() { take_number(ParamXPixVal, pixel_x); }
void TMainForm::ParamXPixValExit() { update_controls(); }
bool TMainForm::ParamXPixValKeyPress(int key) { return take_number_key(key); }
void TMainForm::ParamYPixValChange() { take_number(ParamYPixVal, pixel_y); }
void TMainForm::ParamYPixValEnter() { take_number(ParamYPixVal, pixel_y); }
void TMainForm::ParamYPixValExit() { update_controls(); }
bool TMainForm::ParamYPixValKeyPress(int key) { return take_number_key(key); }
void TMainForm::ParamSliceValChange() { take_number(ParamSliceVal, slice_distance); }
void TMainForm::ParamSliceValEnter() { take_number(ParamSliceVal, slice_distance); }
void TMainForm::ParamSliceValExit() { update_controls(); }
bool TMainForm::ParamSliceValKeyPress(int key) { return take_number_key(key); }

// clicked comes only from the user, not from the setChecked calls in update_controls.
void TMainForm::ReverseValClick() { reverse_rows = ReverseVal->isChecked(); }
void TMainForm::MedianValClick() { median_filter = MedianVal->isChecked(); }
void TMainForm::ContrasValClick() { level_shift = ContrasVal->isChecked(); }

void TMainForm::PatientNameChange() {
  // The name is cut to what fits in 63 CP932 bytes. update_controls then shows the cut text back
  // in the edit.
  patient_name = qv::utf8_prefix_within_cp932(PatientName->text().toStdString(), kPatientNameBytes);
  update_controls();
}

void TMainForm::OutputBrowsClick() {
  // The old choice is cleared first, so a cancelled chooser leaves no output and Run disabled.
  output_paths = qv::ProjectPaths{};
  output_chosen = 0;
  const std::string chosen = dialogs_.save_file(OutputDialog);
  if (!chosen.empty()) {
    // Only a result of 1 takes the paths; any other result shows the path-too-long message.
    if (qv::make_project_paths(chosen, output_paths) == 1)
      output_chosen = 1;
    else
      show_message(qv::kPathTooLongText);
  }
  update_controls();
}

const TMainForm::NumberEdit* TMainForm::number_edit_of(const QObject* widget) const {
  for (const NumberEdit& e : number_edits_)
    if (e.edit == widget) return &e;
  return nullptr;
}

void TMainForm::focus_moved(QWidget* now) {
  // A null focus, a control in another window or the same edit again changes nothing.
  if (!now || now->window() != this || now == entered_edit_) return;
  // entered_edit_ is cleared before the Exit handler runs. Moving to any control that is not a
  // number edit runs the left edit's Exit handler.
  if (const NumberEdit* left = number_edit_of(std::exchange(entered_edit_, nullptr))) (this->*left->exit)();
  if (const NumberEdit* entered = number_edit_of(now)) {
    entered_edit_ = entered->edit;
    (this->*entered->enter)();
  }
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  const NumberEdit* e = number_edit_of(watched);
  // Only key presses on the number edits pass the key rule.
  if (e && event->type() == QEvent::KeyPress) {
    // Only keys that type a character pass the key rule; moves, Delete,
    // Tab and shortcuts (copy, paste) act as always.
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (text.size() == 1 && key->key() != Qt::Key_Delete && key->key() != Qt::Key_Tab &&
        key->key() != Qt::Key_Backtab &&
        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
      return !(this->*e->key_press)(text.at(0).unicode());
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace slicebuild
