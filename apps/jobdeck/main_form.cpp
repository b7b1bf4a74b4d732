/*
 * The queue runner's main window. It builds its controls in code, wires their signals to handlers,
 * and passes itself twice to the free functions of the queue, setup, cycle and route files: once
 * as their state and once as the object they call back for messages, log lines, progress, timers
 * and child starts. Handlers that may wait or ask the user run inside a Step, which counts live
 * work in steps_ so that KeptTimer's look at kept results only runs when no handler is in
 * progress. SyncTimer drives a running queue through sync_tick. update_controls re-derives every
 * button from the queue fields after each change.
 */
#include "jobdeck/main_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "forms/busy_scope.h"
#include "forms/elided_label.h"
#include "forms/qt_dialogs.h"
#include "forms/qt_texts.h"
#include "jobdeck/icem_route.h"
#include "jobdeck/mesher_settings.h"
#include "jobdeck/messages.h"
#include "jobdeck/project_queue.h"
#include "jobdeck/run_custody.h"
#include "jobdeck/run_cycle.h"
#include "jobdeck/run_outputs.h"
#include "jobdeck/runner_setup.h"
#include "jobdeck/solver_input.h"
#include "platform/system.h"
#include "project/set_file.h"
#include "project/status_patterns.h"

namespace jobdeck {
namespace {

// Fixed client size; setFixedSize in the constructor keeps the window from being resized.
constexpr int kClientWidth = 489;
constexpr int kClientHeight = 550;
// Both timers use this five-second interval: SyncTimer for the running step, KeptTimer for looks
// at kept results.
constexpr int kSyncIntervalMs = 5000;

// Converts with the view's explicit length, so the view need not be null-terminated.
QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

QPushButton* bold_button(const char* name, const char* caption, QWidget* parent) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(name);
  QFont font = button->font();
  font.setBold(true);
  button->setFont(font);
  return button;
}

// Sets the object name and returns the same pointer, so creating, naming and assigning a widget
// fit in one expression.
template <typename Widget>
Widget* named(Widget* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

}  // namespace

// A handler that may wait for another program's write of a project, or ask
// the user while the queue runs: busy as BusyScope shows it, and a look at
// kept results that falls due meanwhile (the window keeps painting) is left
// to the next one, so that no look runs in the middle of a step.
class TMainForm::Step {
 public:
  // steps_ counts Steps alive at once. Nesting is fine, since each Step adds one on creation and
  // removes one on destruction.
  explicit Step(TMainForm& form) : form_(form) { ++form_.steps_; }
  ~Step() { --form_.steps_; }
  Step(const Step&) = delete;
  Step& operator=(const Step&) = delete;

 private:
  TMainForm& form_;
  // Held for the Step's lifetime, so the busy display ends when the handler's scope ends.
  const qv::BusyScope busy_;
};

// An injected Dialogs is used as given; otherwise the form owns a QtDialogs and dialogs_ refers to
// it. By the language's initialization order, own_dialogs_ must be declared before dialogs_ for
// this to work.
TMainForm::TMainForm(const std::string& program_folder, qv::Dialogs* dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      own_dialogs_(dialogs ? nullptr : std::make_unique<qv::QtDialogs>(this)),
      dialogs_(dialogs ? *dialogs : *own_dialogs_),
      sound_player_(std::make_unique<QtSoundPlayer>()) {
  // Runner paths are set first because delete_old_child_logs reads work_folder, which is filled
  // here.
  set_up_runner_paths(*this, program_folder);
  project_wait.pause = qv::BusyScope::pause;
  read_icem_settings();
  delete_old_child_logs();

  // Name and filter are set here; localize_captions may later replace the filter with its English
  // text.
  InfileDialog.name = "*.sys";
  InfileDialog.filter = "QVプロジェクトファイル(*.sys)|*.sys";
  build_controls();
  connect_handlers();
  ParameterUI = std::make_unique<qv::TParameterUI>(dialogs_, this);
  setWindowTitle(QString::fromUtf8(kJapaneseTitle));
  setFixedSize(kClientWidth, kClientHeight);
  // Centres the window on its screen when one is known; rect() already has the fixed size at this
  // point.
  if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

TMainForm::~TMainForm() = default;

void TMainForm::build_controls() {
  ProjectGrp = named(new QGroupBox(QString::fromUtf8("プロジェクト指定"), this), "ProjectGrp");
  InfileGrp = named(new QFrame(ProjectGrp), "InfileGrp");
  InfileGrp->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  InBtn = named(new QToolButton(InfileGrp), "InBtn");
  InBtn->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
  InfileName = named(new qv::ElidedLabel(InfileGrp), "InfileName");
  InfileInfo = named(new QLabel(InfileGrp), "InfileInfo");
  QFont italic = InfileInfo->font();
  italic.setItalic(true);
  InfileInfo->setFont(italic);
  InfileInfo->setAlignment(Qt::AlignCenter);

  AddBtn = bold_button("AddBtn", "↓　追加", ProjectGrp);
  DelBtn = bold_button("DelBtn", "× 削除", ProjectGrp);
  PrmBtn = bold_button("PrmBtn", "設定", ProjectGrp);
  PrmBtn->setVisible(false);
  SeqLab = named(new QLabel(QString::fromUtf8("処理順"), ProjectGrp), "SeqLab");
  UpBtn = bold_button("UpBtn", "↑", ProjectGrp);
  DownBtn = bold_button("DownBtn", "↓", ProjectGrp);
  ProjectLab = named(new QLabel(QString::fromUtf8("処理実行プロジェクトリスト"), ProjectGrp), "ProjectLab");
  ProjectLab->setAlignment(Qt::AlignCenter);
  ProjectLab->setAutoFillBackground(true);
  ProjectLab->setStyleSheet("QLabel { background-color: black; color: white; font-weight: bold; }");
  ProjectList = named(new QListWidget(ProjectGrp), "ProjectList");

  LogGrp = named(new QGroupBox(QString::fromUtf8("実行結果ログ"), this), "LogGrp");
  LogStr = named(new QPlainTextEdit(LogGrp), "LogStr");
  LogStr->setReadOnly(true);
  CurrLogStr = named(new QLabel(QString::fromUtf8("状態 :"), this), "CurrLogStr");
  LogProcess = named(new QProgressBar(this), "LogProcess");
  LogProcess->setRange(0, 100);
  LogProcess->setValue(100);
  SoundOn = named(new QCheckBox(QString::fromUtf8("音で知らせる"), this), "SoundOn");
  SoundOn->setChecked(true);
  ExecuteBtn = named(new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                                     QString::fromUtf8("処理実行"), this), "ExecuteBtn");
  InteruptBtn = named(new QPushButton(style()->standardIcon(QStyle::SP_BrowserStop),
                                      QString::fromUtf8("強制中止"), this), "InteruptBtn");
  CloseBtn = named(new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton),
                                   QString::fromUtf8("閉じる"), this), "CloseBtn");
  SyncTimer = named(new QTimer(this), "SyncTimer");
  SyncTimer->setInterval(kSyncIntervalMs);
  KeptTimer = named(new QTimer(this), "KeptTimer");
  KeptTimer->setInterval(kSyncIntervalMs);

  auto* infile = new QGridLayout(InfileGrp);
  infile->addWidget(InBtn, 0, 0, 2, 1);
  infile->addWidget(InfileName, 0, 1);
  infile->addWidget(InfileInfo, 1, 1);
  auto* edits = new QHBoxLayout;
  edits->addWidget(AddBtn);
  edits->addWidget(DelBtn);
  edits->addWidget(PrmBtn);
  edits->addStretch();
  edits->addWidget(SeqLab);
  edits->addWidget(UpBtn);
  edits->addWidget(DownBtn);
  auto* project = new QVBoxLayout(ProjectGrp);
  project->addWidget(InfileGrp);
  project->addLayout(edits);
  project->addWidget(ProjectLab);
  project->addWidget(ProjectList);
  auto* log = new QVBoxLayout(LogGrp);
  log->addWidget(LogStr);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(SoundOn);
  buttons->addStretch();
  buttons->addWidget(ExecuteBtn);
  buttons->addWidget(InteruptBtn);
  buttons->addWidget(CloseBtn);
  auto* form = new QVBoxLayout(this);
  form->addWidget(ProjectGrp, 3);
  form->addWidget(LogGrp, 2);
  form->addWidget(CurrLogStr);
  form->addWidget(LogProcess);
  form->addLayout(buttons);
}

void TMainForm::connect_handlers() {
  connect(InBtn, &QToolButton::clicked, this, &TMainForm::InBtnClick);
  connect(AddBtn, &QPushButton::clicked, this, &TMainForm::AddBtnClick);
  connect(DelBtn, &QPushButton::clicked, this, &TMainForm::DelBtnClick);
  connect(PrmBtn, &QPushButton::clicked, this, &TMainForm::PrmBtnClick);
  connect(UpBtn, &QPushButton::clicked, this, &TMainForm::UpBtnClick);
  connect(DownBtn, &QPushButton::clicked, this, &TMainForm::DownBtnClick);
  connect(ProjectList, &QListWidget::itemSelectionChanged, this, &TMainForm::ProjectListClick);
  connect(ExecuteBtn, &QPushButton::clicked, this, &TMainForm::ExecuteBtnClick);
  connect(InteruptBtn, &QPushButton::clicked, this, &TMainForm::InteruptBtnClick);
  connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
  connect(SoundOn, &QCheckBox::clicked, this, &TMainForm::SoundOnClick);
  connect(SyncTimer, &QTimer::timeout, this, &TMainForm::SyncTimerTimer);
  connect(KeptTimer, &QTimer::timeout, this, &TMainForm::KeptTimerTimer);
}

void TMainForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // FormShow runs only on the first show, so showing the window again after minimising does not
  // repeat it.
  if (shown_) return;
  shown_ = true;
  FormShow();
}

void TMainForm::FormShow() {
  // When the language file check fails the window closes. The close is queued, so it happens after
  // this show event has finished.
  if (!qv::check_language_file(localize, language_file_path, dialogs_)) {
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    return;
  }
  qv::use_qt_texts_of(localize);
  localize_captions();
  // Message boxes carry the program's name in the chosen language.
  QGuiApplication::setApplicationDisplayName(windowTitle());
  LogStr->clear();
  update_controls();
  {
    // Kept results are taken up inside a Step, before KeptTimer starts, so the timer cannot reach
    // them first.
    const Step step(*this);
    take_up_kept_results(*this, *this);
  }
  KeptTimer->start();
}

void TMainForm::localize_captions() {
  // The captions from build_controls stay unless the language is English. Only then are the
  // program's English messages added and each caption replaced.
  if (localize.GetLanguage() != qv::Localize::kEnglish) return;
  add_jobdeck_messages(localize);
  setWindowTitle(kEnglishTitle);
  ProjectGrp->setTitle("Set Projects");
  AddBtn->setText("Add");
  DelBtn->setText("Delete");
  PrmBtn->setText("Config");
  SeqLab->setText("Sequence");
  UpBtn->setText("Up");
  DownBtn->setText("Down");
  ProjectLab->setText("Run Projects");
  LogGrp->setTitle("Result Log");
  SoundOn->setText("Sound");
  CurrLogStr->setText("State:");
  ExecuteBtn->setText("Run");
  InteruptBtn->setText("Stop");
  CloseBtn->setText("Close");
  InfileDialog.filter = "QV project file(*.sys)|*.sys";
}

void TMainForm::update_controls() {
  InBtn->setEnabled(true);
  InfileName->set_path(q(input_path), q(localize.Translate(kInputNameText)));
  // The info line has three cases: the project can be added, nothing is chosen (a path of at most
  // one character), or the refusal listing the missing components.
  if (can_add)
    InfileInfo->setText(q(localize.Translate(kCanAddText)));
  else if (input_path.size() <= 1)
    InfileInfo->clear();
  else
    InfileInfo->setText(q(qv::refusal_text(kCannotAddLineText, missing_components, localize)));

  {
    // Signals are blocked while the list is refilled; otherwise clear() would fire
    // ProjectListClick and overwrite selection with -1.
    const QSignalBlocker quiet(ProjectList);
    ProjectList->clear();
    for (const std::string& path : queue_paths) ProjectList->addItem(q(path));
    if (queue_count >= 1 && selection >= 0) ProjectList->setCurrentRow(selection);
  }
  AddBtn->setEnabled(can_add);
  // Delete and settings need a selected row inside the queue, up needs row 1 or later, and down
  // needs a row before the last. With 3 entries and row 2 selected, selection < 2 is false, so
  // down is off.
  const bool selected = selection >= 0;
  DelBtn->setEnabled(selected && selection < queue_count);
  PrmBtn->setEnabled(selected && selection < queue_count);
  UpBtn->setEnabled(selected && selection >= 1);
  DownBtn->setEnabled(selected && selection < queue_count - 1);
  // Run needs an idle form and a non-empty queue. While running, only stop is on, and close is
  // off.
  ExecuteBtn->setEnabled(!running && queue_count >= 1);
  InteruptBtn->setEnabled(running);
  CloseBtn->setEnabled(!running);
}

void TMainForm::InBtnClick() {
  const std::string chosen = dialogs_.open_file(InfileDialog);
  // An empty choice leaves the form exactly as it was.
  if (chosen.empty()) return;
  InfileInfo->clear();
  const Notifier notifier{dialogs_, localize};
  const Step step(*this);  // while another program's write of the project is waited for
  const ProjectChoice choice = choose_project(*this, chosen, notifier);
  InfileName->set_path(q(choice.shown_path), q(localize.Translate(kInputNameText)));
  // A refused project keeps its shown path but skips update_controls, which would otherwise
  // overwrite the refusal text on the info line.
  if (choice.refused) {
    InfileInfo->setText(q(localize.Translate(kCannotAddText)));
    return;
  }
  update_controls();
}

void TMainForm::AddBtnClick() {
  const Step step(*this);  // while another program's write of the project is waited for
  add_chosen_project(*this, Notifier{dialogs_, localize});
  update_controls();
}

void TMainForm::DelBtnClick() {
  // Controls are rebuilt only when the queue actually changed.
  if (delete_selected_entry(*this)) update_controls();
}

void TMainForm::PrmBtnClick() {
  // Only analysis entries inside the queue have settings to edit; anything else returns without a
  // message.
  if (selection < 0 || selection >= queue_count || queue_types[selection] != kJobAnalysis) return;
  qv::CQvfilesData& records = *queue_entries[selection];
  // Records are loaded once, on first use. A failed load shows the read message and the settings
  // dialog does not open.
  if (!records.IsLoaded() && records.Load(queue_paths[selection]) != 1) {
    Notifier{dialogs_, localize}.show(kReadFailedText);
    return;
  }
  ParameterUI->SetProject(queue_paths, queue_paths[selection], &records);
  ParameterUI->Execute();
  update_controls();
}

void TMainForm::UpBtnClick() {
  if (move_selected_entry_up(*this)) update_controls();
}

void TMainForm::DownBtnClick() {
  if (move_selected_entry_down(*this)) update_controls();
}

void TMainForm::ProjectListClick() {
  selection = ProjectList->currentRow();
  update_controls();
}

void TMainForm::ExecuteBtnClick() {
  const Step step(*this);
  // The counter restarts at 0 for every run. stop_requested is cleared and the controls updated
  // only when the first project actually started.
  project_counter = 0;
  if (!start_project(false, 0)) return;
  stop_requested = false;
  update_controls();
}

void TMainForm::InteruptBtnClick() {
  // Only sets a flag: read_step kills a running child on the next tick. The red state line shows
  // meanwhile.
  stop_requested = true;
  set_state_line(localize.Translate(kKillingStateText), true);
}

void TMainForm::SoundOnClick() { sound_on = SoundOn->isChecked(); }

void TMainForm::SyncTimerTimer() {
  // A tick that starts the next entry waits for its converter.
  const Step step(*this);
  sync_tick(*this, *this);
}

void TMainForm::KeptTimerTimer() {
  // While any Step is alive the look is skipped, so it never runs inside a step. The next tick
  // tries again.
  if (steps_ > 0) return;
  const Step step(*this);
  look_at_kept_results(*this, *this);
}

bool TMainForm::start_project(bool rerun_flag, int32_t rerun_limit) {
  return jobdeck::start_project(*this, *this, rerun_flag, rerun_limit);
}

bool TMainForm::has_partial_results() const { return jobdeck::has_partial_results(*this); }

bool TMainForm::write_result_flag(const std::string& set_path, int32_t value) {
  return qv::write_partial_result_flag(set_path, value);
}

void TMainForm::show_message(std::string_view key) { Notifier{dialogs_, localize}.show(key); }

void TMainForm::show_message(std::string_view key, const std::string& detail) {
  Notifier{dialogs_, localize}.show(key, "\n" + detail);
}

void TMainForm::show_text(const std::string& text) { dialogs_.message_box(text); }

void TMainForm::append_log(const std::string& line) { LogStr->appendPlainText(q(line)); }

void TMainForm::show_state(std::string_view key) { set_state_line(localize.Translate(key), false); }

void TMainForm::show_progress(int percent) {
  LogProcess->setValue(percent);
  // Repaints at once because the caller may keep the event loop busy before the next paint.
  LogProcess->repaint();
}

void TMainForm::set_timer(bool on) {
  if (on)
    SyncTimer->start();
  else
    SyncTimer->stop();
}

void TMainForm::play_sound(const std::string& path) { sound_player_->play(path); }

std::tm TMainForm::local_time() { return qv::local_time_now(); }

void TMainForm::set_sound_player(std::unique_ptr<SoundPlayer> player) { sound_player_ = std::move(player); }

void TMainForm::closeEvent(QCloseEvent* event) {
  if (FormClose())
    event->accept();
  else
    event->ignore();
}

bool TMainForm::FormClose() {
  if (running) {
    // Closing while running needs a Yes, with No as the default. The child is stopped before the
    // queue lists are cleared.
    int answer = localize.ShowMessageDialog(dialogs_, kStopRunningQuestion, qv::DialogKind::Warning,
                                            {qv::DialogButton::Yes, qv::DialogButton::No}, qv::DialogButton::No);
    if (answer != qv::kResultYes) return false;
    if (child_process) child_process->stop();
  }
  queue_paths.clear();
  queue_types.clear();
  queue_entries.clear();
  return true;
}

void TMainForm::remove_queue_entry(int32_t index) { jobdeck::remove_queue_entry(*this, index); }

void TMainForm::set_state_line(const std::string& text, bool alert) {
  // Alert texts are red; all other texts go back to black.
  CurrLogStr->setStyleSheet(alert ? "QLabel { color: red; }" : "QLabel { color: black; }");
  CurrLogStr->setText(q(text));
}

bool TMainForm::run_child(const ChildLaunch& launch) {
  // When the start fails, start_child has already shown its message, and the form's child,
  // progress and log stay unchanged.
  auto child = start_child(launch, Notifier{dialogs_, localize});
  if (!child) return false;
  // The new child replaces any previous one. The log line is numbered from 1, so a project_counter
  // of 0 logs "NO.1".
  child_process = std::move(child);
  show_progress(launch.start_progress);
  append_log(child_started_line(project_counter + 1, queue_paths[0]));
  show_state(launch.state_key);
  return true;
}

bool TMainForm::run_own_mesher() {
  ChildLaunch launch;
  // queue_count is checked before queue_paths[0] is read. A settings-read failure is reported by
  // own_mesher_launch.
  return queue_count >= 1 && own_mesher_launch(*this, queue_paths[0], Notifier{dialogs_, localize}, launch) &&
         run_child(launch);
}

bool TMainForm::run_icem_mesher() { return queue_count >= 1 && run_child(icem_mesher_launch(*this)); }

bool TMainForm::run_solver(bool rerun) { return queue_count >= 1 && run_child(solver_launch(*this, rerun)); }

bool TMainForm::write_solver_binary_input(int32_t rerun_override) {
  // A large model takes a while to write: show it before the work starts.
  qv::BusyScope::keep_painting();
  return jobdeck::write_solver_binary_input(*this, rerun_override, qv::BusyScope::pause);
}

bool TMainForm::convert_solver_input() {
  // The converter is polled every kConverterPollMs milliseconds, and BusyScope's pause keeps the
  // window painting between polls.
  return jobdeck::convert_solver_input(*this, Notifier{dialogs_, localize}, kConverterPollMs, qv::BusyScope::pause);
}

void TMainForm::read_icem_settings() { jobdeck::read_icem_settings(*this); }

void TMainForm::delete_old_child_logs() { jobdeck::delete_old_child_logs(work_folder); }

bool TMainForm::write_icem_replay_script() { return jobdeck::write_icem_replay_script(*this); }

bool TMainForm::write_stl_surfaces() { return jobdeck::write_stl_surfaces(*this); }

bool TMainForm::import_fidap_mesh() { return jobdeck::import_fidap_mesh(*this); }

void TMainForm::delete_icem_work_files() { jobdeck::delete_icem_work_files(*this); }

}  // namespace jobdeck
