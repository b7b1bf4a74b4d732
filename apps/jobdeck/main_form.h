// The batch runner's main form: the project choice, the queue with its
// order buttons, the result log and the run buttons. The form only reads
// its controls, calls the runner's operations (jobdeck_core) and shows
// their outcome; the state it works on is the RunnerState it derives from.
#pragma once

#include <QWidget>

#include <memory>
#include <string>

#include "common/language/dialogs.h"
#include "forms/ParamUI.h"
#include "jobdeck/child_starts.h"
#include "jobdeck/outcome_sound.h"
#include "jobdeck/run_host.h"
#include "jobdeck/runner_state.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;

namespace qv {
class ElidedLabel;
}

namespace jobdeck {

// Window captions of the program.
inline constexpr char kJapaneseTitle[] = "QUORVEL バッチ処理";
inline constexpr char kEnglishTitle[] = "QUORVEL Batch Runner";

class TMainForm : public QWidget, public RunnerState, public RunHost {
  Q_OBJECT

 public:
  // A form for the program in `program_folder`. Dialogs go through
  // `dialogs` (null: the Qt dialogs, centred on the form).
  explicit TMainForm(const std::string& program_folder, qv::Dialogs* dialogs = nullptr, QWidget* parent = nullptr);
  ~TMainForm() override;

  // Refreshes the labels, the list and the button states from the state.
  void update_controls() override;
  // English captions and message twins (only when the language is English).
  void localize_captions();

  // Removes queue entry `index` (its records with it).
  void remove_queue_entry(int32_t index);

  // The starts of the three step children for the head entry. True when the
  // child runs (child_process set, start line logged, state line shown);
  // false after their message.
  bool run_own_mesher() override;
  bool run_icem_mesher() override;
  bool run_solver(bool rerun) override;

  // Solver-input preparation for the head entry.
  bool write_solver_binary_input(int32_t rerun_override) override;
  bool convert_solver_input() override;

  // The ICEM route's files for the head entry.
  bool write_icem_replay_script() override;
  bool write_stl_surfaces() override;
  bool import_fidap_mesh() override;
  void delete_icem_work_files() override;

  // The run cycle: starts the head entry (true when its child runs), and
  // the two checks around a finished analysis.
  bool start_project(bool rerun_flag, int32_t rerun_limit);
  bool has_partial_results() const;
  bool write_result_flag(const std::string& set_path, int32_t value);

  // The run cycle's outputs on this form.
  void show_message(std::string_view key) override;
  void show_message(std::string_view key, const std::string& detail) override;
  void show_text(const std::string& text) override;
  void append_log(const std::string& line) override;
  void show_state(std::string_view key) override;
  void show_progress(int percent) override;
  void set_timer(bool on) override;
  void play_sound(const std::string& path) override;
  std::tm local_time() override;

  // Replaces what plays the outcome sounds (Qt Multimedia by default).
  void set_sound_player(std::unique_ptr<SoundPlayer> player);

  void read_icem_settings();
  void delete_old_child_logs();

  // What the project chooser is opened with.
  qv::FileChoiceRequest InfileDialog;

  // The solver-parameter form, made once with the main form.
  std::unique_ptr<qv::TParameterUI> ParameterUI;

  // Controls, named as their objectName.
  QGroupBox* ProjectGrp;
  QFrame* InfileGrp;
  QToolButton* InBtn;
  qv::ElidedLabel* InfileName;
  QLabel* InfileInfo;
  QPushButton* AddBtn;
  QPushButton* DelBtn;
  QPushButton* PrmBtn;
  QLabel* SeqLab;
  QPushButton* UpBtn;
  QPushButton* DownBtn;
  QLabel* ProjectLab;
  QListWidget* ProjectList;
  QGroupBox* LogGrp;
  QPlainTextEdit* LogStr;
  QLabel* CurrLogStr;
  QProgressBar* LogProcess;
  QCheckBox* SoundOn;
  QPushButton* ExecuteBtn;
  QPushButton* InteruptBtn;
  QPushButton* CloseBtn;
  QTimer* SyncTimer;
  // Looks at the projects whose results were kept, so that they go in as
  // soon as the project is free, also while the queue is idle.
  QTimer* KeptTimer;

 public slots:
  void FormShow();
  void InBtnClick();
  void AddBtnClick();
  void DelBtnClick();
  void PrmBtnClick();
  void UpBtnClick();
  void DownBtnClick();
  void ProjectListClick();
  void ExecuteBtnClick();
  void InteruptBtnClick();
  void SoundOnClick();
  void SyncTimerTimer();
  void KeptTimerTimer();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  class Step;

  // Decides a close: false refuses it. Releases the queue when it goes on.
  bool FormClose();
  void build_controls();
  void connect_handlers();
  bool run_child(const ChildLaunch& launch);
  void set_state_line(const std::string& text, bool alert);

  std::unique_ptr<qv::Dialogs> own_dialogs_;
  qv::Dialogs& dialogs_;
  std::unique_ptr<SoundPlayer> sound_player_;
  bool shown_ = false;
  int steps_ = 0;  // handlers running as a Step
};

}  // namespace jobdeck
