// The image importer's main form: the list of slice images with its edits,
// preview and playback, the scan parameters and options, the output project
// and the Run button. Handlers keep their names; the list edits, the size
// search and the build are done by the importer's core (importer/stack),
// which the form only calls and shows.
#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/language/dialogs.h"
#include "common/language/localize.h"
#include "importer/stack/project_staging.h"
#include "importer/stack/stack_build.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSlider;
class QTimer;
class QToolButton;

namespace qv {
class ElidedLabel;
}

namespace slicebuild {

// Window captions of the program: the form's own (Japanese), and the
// program's English title, which the English form shows with the version.
inline constexpr char kJapaneseTitle[] = "QUORVEL 画像インポート";
inline constexpr char kEnglishTitle[] = "QUORVEL Slice Builder";
inline constexpr char kVersionText[] = "Ver 1.0";

class TMainForm : public QWidget, public qv::StackBuildView {
  Q_OBJECT

 public:
  // A form for the program in `program_folder`. Dialogs go through
  // `dialogs` (null: the Qt dialogs, centred on the form); image work runs
  // on up to `threads` threads (0: one per processor).
  explicit TMainForm(const std::string& program_folder, qv::Dialogs* dialogs = nullptr, int threads = 0,
                     QWidget* parent = nullptr);
  ~TMainForm() override;

  // The form's data, kept apart from its controls.
  std::string language_file_path;
  std::vector<std::string> image_paths;  // in list order, at most 5000
  int32_t tiff_mode = 0;                 // 1 when every listed image is a TIFF
  qv::ProjectPaths output_paths;         // ".sys", ".set", ".pai", ".ctm"
  int32_t output_chosen = 0;
  int32_t delay = 3;                     // playback delay, 1-10 steps of 100 ms
  int32_t playback_index = 0;
  int32_t image_width = 0, image_height = 0;  // the common image size, 0 until found
  double pixel_x = 0.1, pixel_y = 0.1, slice_distance = 0.1;  // mm
  bool reverse_rows = false, median_filter = false, level_shift = true;
  std::string patient_name;  // UTF-8, at most 63 bytes as CP932
  qv::Localize localize;

  int32_t count() const { return static_cast<int32_t>(image_paths.size()); }

  // True for the keys a number edit takes: digits, "+", "-", ".", "E", "e",
  // Backspace and the four characters "%", "&", "'", "(".
  static bool filter_number_key(int key);
  // Refreshes every control from the data.
  void update_controls();
  // Draws image `index` into the preview; false when it could not be loaded
  // (a BMP or JPEG then shows its error, a refused TIFF nothing) or drawn
  // (memory ran out: the memory message).
  bool show_preview(int index);
  // The common size of all listed images.
  void find_image_size();
  // The TIFF mode of the list, refusing a mix with a message.
  void check_image_kinds();
  // English captions and message twins (only when the language is English).
  void localize_captions();

  // StackBuildView: the build's progress and its size search.
  void show_progress(int percent) override;
  void size_found(int32_t found_width, int32_t found_height) override;

  // What the choosers are opened with.
  qv::FileChoiceRequest InputDialog;
  qv::FileChoiceRequest OutputDialog;

  // Controls, named as their objectName.
  QGroupBox* InputGrp;
  QLabel* InputDirLab;
  QToolButton* InputBrows;
  QLabel* InputLab;
  QListWidget* InputList;
  QPushButton* InputUp;
  QPushButton* InputDown;
  QPushButton* InputDel;
  QPushButton* InputDelAll;
  QPushButton* InputSort0;
  QPushButton* InputSort1;
  QLabel* InputImage;
  QLabel* InputDelayLab;
  QSlider* InputDelayVal;
  QPushButton* InputAnime;
  QGroupBox* ParamGrp;
  QLabel* ParamSizeLab;
  QLabel* ParamSizeVal;
  QPushButton* ParamSizeInfo;
  QGroupBox* LengthGrp;
  QLabel* ParamXPixLab;
  QLineEdit* ParamXPixVal;
  QLabel* ParamYPixLab;
  QLineEdit* ParamYPixVal;
  QLabel* ParamSliceLab;
  QLineEdit* ParamSliceVal;
  QGroupBox* OtherGrp;
  QCheckBox* ReverseVal;
  QCheckBox* MedianVal;
  QCheckBox* ContrasVal;
  QLabel* PatientLab;
  QLineEdit* PatientName;
  QGroupBox* OutputGrp;
  QLabel* OutputLab;
  qv::ElidedLabel* OutputVal;
  QToolButton* OutputBrows;
  QProgressBar* ProcessVal;
  QPushButton* OkBtn;
  QPushButton* CancelBtn;
  QTimer* AnimeTimer;

 public slots:
  void FormShow();
  void CancelBtnClick();
  void OkBtnClick();
  void InputBrowsClick();
  void InputListClick();
  void InputDelClick();
  void InputDelAllClick();
  void InputUpClick();
  void InputDownClick();
  void InputSort0Click();
  void InputSort1Click();
  void InputDelayValChange();
  void InputAnimeClick();
  void AnimeTimerTimer();
  void ParamSizeInfoClick();
  void ParamXPixValChange();
  void ParamXPixValEnter();
  void ParamXPixValExit();
  bool ParamXPixValKeyPress(int key);
  void ParamYPixValChange();
  void ParamYPixValEnter();
  void ParamYPixValExit();
  bool ParamYPixValKeyPress(int key);
  void ParamSliceValChange();
  void ParamSliceValEnter();
  void ParamSliceValExit();
  bool ParamSliceValKeyPress(int key);
  void ReverseValClick();
  void MedianValClick();
  void ContrasValClick();
  void PatientNameChange();
  void OutputBrowsClick();

 protected:
  void showEvent(QShowEvent* event) override;
  // Routes the number edits' keys to their key handlers.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A number edit with its handlers.
  struct NumberEdit {
    QLineEdit* edit;
    void (TMainForm::*enter)();
    void (TMainForm::*exit)();
    bool (TMainForm::*key_press)(int);
  };
  // The number edit `widget` is, or null.
  const NumberEdit* number_edit_of(const QObject* widget) const;
  // Runs the Exit and Enter handlers as the focus moves between the form's
  // controls; a dialog or another window that takes the focus meanwhile
  // leaves no edit.
  void focus_moved(QWidget* now);

  void build_controls();
  void connect_handlers();
  void show_message(std::string_view key);
  // Runs a handler's `work`: memory that runs out in it where nothing keeps
  // a watch ends it with the memory message (quietly, when not even that
  // can be shown), never with an exception left for the event loop.
  template <typename Work>
  void guarded(Work&& work);
  // The number edit rule: a text that is a number sets `value` (at least
  // 0.00001); a text still being typed ("", "-", ".", "1e-") keeps it
  // quietly; any other text keeps it and shows the conversion error.
  void take_number(const QLineEdit* edit, double& value);
  // The key rule; true when the key goes to the edit.
  bool take_number_key(int key);
  // Selects list row `row` without the click handler.
  void select_row(int row);
  // After an edit of the list: the bar of an earlier run goes back to 0,
  // and a common size found for other images is forgotten.
  void list_edited(bool images_changed);

  std::vector<NumberEdit> number_edits_;
  // The number edit the user is in: entered and not yet left.
  QLineEdit* entered_edit_ = nullptr;
  QMetaObject::Connection focus_watch_;
  std::unique_ptr<qv::Dialogs> own_dialogs_;
  qv::Dialogs& dialogs_;
  int threads_;
  bool shown_ = false;
  bool building_ = false;
};

}  // namespace slicebuild
