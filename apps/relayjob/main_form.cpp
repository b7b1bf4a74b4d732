/*
 * The Qt main form of the remote batch client. It builds the controls, reads the language and
 * settings files, and routes every button, list, key and timer event to the ClientSession, which
 * calls back into the form as its WireView to show messages, the schedule, the finished lines and
 * progress. Each server exchange is bracketed by begin_exchange and end_exchange: these stop the
 * poll timer, light the lamp and set busy_, then restart the timer only when the step succeeded
 * and the connection is still open. The chosen input path, its can-add verdict and the queue
 * selection live in the form, and update_controls derives every enabled state from them and from
 * the connection.
 */
#include "relayjob/main_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include "common/component_names.h"
#include "common/files/file_ops.h"
#include "common/files/paths.h"
#include "common/files/project_settle.h"
#include "common/language/dialogs.h"
#include "forms/ParamUI.h"
#include "forms/busy_scope.h"
#include "forms/elided_label.h"
#include "forms/qt_dialogs.h"
#include "forms/qt_texts.h"
#include "project/chosen_project.h"
#include "project/status_patterns.h"
#include "relayjob/client_messages.h"
#include "relayjob/client_settings.h"
#include "relayjob/project_files.h"

namespace relayjob {
namespace {

namespace msg = qv::relayjob::msg;
using qv::relayjob::ClientSettings;
using qv::relayjob::SubmitOutcome;

// Builds the QString from the view's pointer and explicit length, so the text needs no terminating
// null.
QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

// dialogs_ binds to options_.dialogs when one is given, otherwise to the QtDialogs the form owns;
// retries sleep through BusyScope::pause unless a sleep function is injected.
TMainForm::TMainForm(FormOptions options, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      own_dialogs_(options_.dialogs ? nullptr : std::make_unique<qv::QtDialogs>(this)),
      dialogs_(options_.dialogs ? *options_.dialogs : *own_dialogs_),
      folders_(qv::relayjob::make_client_folders(options_.program_folder)),
      session_(*this, options_.limits, options_.sleep ? options_.sleep : qv::BusyScope::pause,
               options_.project_wait_ms) {
  build_controls();
  session_.connection().set_wait_hook(qv::BusyScope::keep_painting);
  param_form_ = new qv::TParameterUI(dialogs_, this);
  qv::relayjob::delete_solver_logs(folders_.work_folder);
  // A failed language check returns before started_ is set and before any signal is connected, so
  // main sees started() false and never shows the form.
  if (!qv::check_language_file(localize_, folders_.language_file_path, dialogs_)) return;
  qv::use_qt_texts_of(localize_);
  localize_captions();
  ClientSettings settings;
  // Preferences are applied only when the file was read; otherwise the settings keep their
  // defaults, an empty host and kDefaultServerPort.
  if (qv::relayjob::read_client_settings(folders_.settings_file_path, settings) == 1)
    qv::relayjob::apply_preferences(folders_);
  session_.use_work_folder(folders_.work_folder);
  server_host_ = settings.host;
  server_port_ = settings.port;
  started_ = true;

  connect(ServerStr, &QLineEdit::textChanged, this, &TMainForm::ServerStrChange);
  connect(PortStr, &QLineEdit::textChanged, this, &TMainForm::PortStrChange);
  PortStr->installEventFilter(this);
  connect(ConnectBtn, &QPushButton::clicked, this, &TMainForm::ConnectBtnClick);
  connect(SetBtn, &QCheckBox::clicked, this, &TMainForm::SetBtnClick);
  connect(InBtn, &QToolButton::clicked, this, &TMainForm::InBtnClick);
  connect(AddBtn, &QPushButton::clicked, this, &TMainForm::AddBtnClick);
  connect(DelBtn, &QPushButton::clicked, this, &TMainForm::DelBtnClick);
  connect(UpBtn, &QPushButton::clicked, this, &TMainForm::UpBtnClick);
  connect(DownBtn, &QPushButton::clicked, this, &TMainForm::DownBtnClick);
  connect(PrmBtn, &QPushButton::clicked, this, &TMainForm::PrmBtnClick);
  // The lists follow their selection however it moves (mouse or keys); a
  // click on the line already selected counts as well.
  connect(ProjectList, &QListWidget::clicked, this, &TMainForm::ProjectListClick);
  connect(ProjectList, &QListWidget::itemSelectionChanged, this, &TMainForm::ProjectListClick);
  connect(SolvScheduleList, &QListWidget::clicked, this, &TMainForm::SolvScheduleListClick);
  connect(SolvScheduleList, &QListWidget::itemSelectionChanged, this, &TMainForm::SolvScheduleListClick);
  connect(InteruptBtn, &QPushButton::clicked, this, &TMainForm::InteruptBtnClick);
  connect(InteruptProjBtn, &QPushButton::clicked, this, &TMainForm::InteruptProjBtnClick);
  connect(ExecuteBtn, &QPushButton::clicked, this, &TMainForm::ExecuteBtnClick);
  connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
  connect(SyncTimer, &QTimer::timeout, this, &TMainForm::SyncTimerTimer);
  // Centres the window on the available area of its screen.
  if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

TMainForm::~TMainForm() = default;

void TMainForm::show_message(const std::string& text) { dialogs_.message_box(text); }

void TMainForm::show_text(std::string_view key) { show_message(translate(key)); }

void TMainForm::show_schedule(const qv::relayjob::ScheduleLines& schedule) {
  // Blocked so that clearing and refilling the list does not fire itemSelectionChanged into
  // SolvScheduleListClick.
  const QSignalBlocker quiet(SolvScheduleList);
  const int32_t old_count = SolvScheduleList->count();
  const int32_t old_index = SolvScheduleList->currentRow();
  SolvScheduleList->clear();
  for (const std::string& line : schedule.lines) SolvScheduleList->addItem(q(line));
  const int32_t new_count = SolvScheduleList->count();
  // A selection is restored only for a schedule read whole; otherwise no row is selected (-1), and
  // so the single-job stop button stays disabled.
  const int32_t row = schedule.read_whole ? qv::relayjob::schedule_selection_after(old_count, old_index, new_count) : -1;
  SolvScheduleList->setCurrentRow(row);
  InteruptBtn->setEnabled(new_count > 1);
  InteruptProjBtn->setEnabled(new_count > 1 && row >= 0);
}

void TMainForm::show_finished(const std::vector<std::string>& lines) {
  QStringList text;
  for (const std::string& line : lines) text << q(line);
  SolvAfterStr->setPlainText(text.join('\n'));
}

void TMainForm::show_progress(const std::string& state, std::optional<int32_t> percent) {
  CurrLogStr->setText(q(state));
  // Without a percent the bar keeps its value; repaint draws at once instead of waiting for the
  // event loop.
  if (percent) LogProcess->setValue(*percent);
  CurrLogStr->repaint();
  LogProcess->repaint();
}

void TMainForm::set_lamp(bool lit) {
  QPalette palette = CommunBar->palette();
  palette.setColor(QPalette::Window, lit ? QColor(0, 255, 0) : QColor(Qt::black));
  CommunBar->setPalette(palette);
  repaint();
}

void TMainForm::begin_exchange() {
  // Stopped so that the timer cannot start a poll while this exchange is still running, for
  // instance from the event loop of a message box it opens.
  SyncTimer->stop();
  set_lamp(true);
  busy_ = true;
}

void TMainForm::end_exchange(bool poll_on) {
  set_lamp(false);
  busy_ = false;
  // The timer restarts only when the caller reports success and the connection is still open; a
  // failed command has closed it in any case.
  if (poll_on && session_.connection().connected()) SyncTimer->start();
  // A close asked for while a message box of the exchange was open runs now.
  if (close_pending_) {
    close_pending_ = false;
    // Deferred to the event loop, so closeEvent runs after the current handler has returned and
    // busy_ is false.
    QTimer::singleShot(0, this, &QWidget::close);
  }
}

void TMainForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A window restored from its icon is shown again: the lists and the log
  // it holds by then must stay.
  if (shown_) return;
  shown_ = true;
  FormShow();
  // Results a fetch of an earlier run kept, or was cut short in keeping,
  // go in before anything else: the server is not needed for that.
  place_watched_results();
}

void TMainForm::FormShow() {
  ServerStr->setText(q(server_host_));
  PortStr->setText(QString::number(server_port_));
  LogStr->clear();
  SolvScheduleList->clear();
  SolvAfterStr->clear();
  update_controls();
}

void TMainForm::ServerStrChange() { server_host_ = ServerStr->text().toStdString(); }

void TMainForm::PortStrChange() {
  // An emptied edit keeps the stored port; text that is not a number stores 1, a negative number
  // 0.
  server_port_ = qv::relayjob::port_from_text(PortStr->text().toStdString(), server_port_);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PortStr && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Keys without text (arrows, Delete, Home...) move or edit as usual.
    if (key->key() == Qt::Key_Delete || key->text().isEmpty()) return false;
    // Return and Enter map to 13, the code filter_port_key answers with 1; any other key passes
    // the first character of its text. The event is swallowed when PortStrKeyPress returns false.
    char32_t code = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ? 13 : key->text().toUcs4().value(0);
    return !PortStrKeyPress(code);
  }
  return QWidget::eventFilter(watched, event);
}

bool TMainForm::PortStrKeyPress(char32_t key) {
  int32_t verdict = qv::relayjob::filter_port_key(key);
  // Enter rewrites the edit from the stored port, so text that parsed to 1 or 0 shows the value
  // actually kept; setText then runs PortStrChange again.
  if (verdict == 1) PortStr->setText(QString::number(server_port_));
  return verdict != -1;
}

void TMainForm::SetBtnClick() { save_settings_ = SetBtn->isChecked(); }

void TMainForm::ConnectBtnClick() {
  const qv::BusyScope busy;
  qv::relayjob::RelayConnection& connection = session_.connection();
  // Checked before set_server, so a refused host or port never reaches the connection.
  std::string_view refusal = qv::relayjob::server_refusal({server_host_, server_port_});
  if (!refusal.empty()) {
    show_text(refusal);
    return;
  }
  connection.set_server(server_host_, server_port_);
  connection.connect_server();
  // On a failed connect the lamp was never lit and no exchange is bracketed; only the controls are
  // refreshed.
  if (!connection.connected()) {
    update_controls();
    return;
  }
  begin_exchange();
  std::string_view failed = session_.read_lists();
  // The poll timer starts only when both lists were read.
  end_exchange(failed.empty());
  update_controls();
  // Shown after end_exchange, so busy_ is clear while the box is open and a close asked for then
  // runs at once.
  if (!failed.empty()) show_text(failed);
}

void TMainForm::InBtnClick() {
  std::string chosen = dialogs_.open_file({"", infile_filter_, "", "*.sys"});
  if (chosen.empty()) return;
  // Cleared first, so every early return below leaves no stale path or verdict from an earlier
  // choice.
  input_path_.clear();
  can_add_ = false;
  missing_components_.clear();
  InfileInfo->clear();
  std::string sys_path;
  // Any result other than 1 refuses the choice, and input_path_ stays empty.
  if (qv::replace_extension(chosen, qv::kExtSys, sys_path) != 1) {
    update_controls();
    show_text(msg::kPathTooLong);
    return;
  }
  input_path_ = sys_path;
  InfileName->set_path(q(input_path_), q(translate(msg::kInputName)));
  // A write of the project that a kill cut short is settled before the
  // project is looked at, one another program is making is waited for; one
  // that cannot be settled leaves it out of the list.
  std::string unsettled;
  // The lambda limits the busy scope to the settling step, so the message box that may follow is
  // not shown under it.
  const bool settled = [&] {
    const qv::BusyScope busy;
    return qv::settle_project_files(input_path_, localize_, unsettled, session_.project_wait());
  }();
  if (!settled) {
    update_controls();
    show_message(unsettled);
    return;
  }
  if (qv::file_exists(input_path_) != 1) {
    show_text(msg::kNoSysFile);
    input_path_.clear();
    update_controls();
    InfileInfo->setText(q(translate(msg::kCannotAdd)));
    return;
  }
  // Kept results go in before the can-add test, so the verdict judges the project as it stands
  // once they are placed.
  place_kept_results_of_choice();
  qv::relayjob::CanAddResult result = qv::relayjob::can_add_project(input_path_);
  for (std::string_view message : result.messages) show_text(message);
  can_add_ = result.can_add;
  missing_components_ = result.missing_components;
  update_controls();
}

void TMainForm::AddBtnClick() {
  // Only a project that passed the can-add tests joins, and only while
  // connected: the queue never holds an untested or empty path.
  if (!session_.connection().connected() || !can_add_ || input_path_.empty()) return;
  if (session_.queue().contains(input_path_)) {
    // The earlier "can add" verdict no longer holds.
    can_add_ = false;
    update_controls();
    show_text(msg::kAlreadyQueued);
    return;
  }
  // True only when kept results produced log lines, meaning a set was placed and the project
  // changed.
  if (place_kept_results_of_choice()) {
    // With its results in place the project is no longer one to analyse.
    const qv::relayjob::CanAddResult verdict = qv::relayjob::can_add_project(input_path_);
    can_add_ = verdict.can_add;
    missing_components_ = verdict.missing_components;
    if (!can_add_) {
      update_controls();
      return;
    }
  }
  // The choice is cleared after it joins, so the same path needs a new choice before it can be
  // queued again.
  session_.queue().add(input_path_);
  input_path_.clear();
  can_add_ = false;
  update_controls();
}

bool TMainForm::place_kept_results_of_choice() {
  const qv::BusyScope busy;
  return log_lines(session_.place_kept_results(input_path_));
}

void TMainForm::place_watched_results() {
  const qv::BusyScope busy;
  log_lines(session_.place_watched_results());
}

bool TMainForm::log_lines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) LogStr->appendPlainText(q(line));
  return !lines.empty();
}

void TMainForm::DelBtnClick() {
  qv::relayjob::ProjectQueue& queue = session_.queue();
  // selection_ is -1 when no row is selected; any out-of-range value does nothing.
  if (selection_ < 0 || selection_ >= queue.count()) return;
  const std::string removed = queue.entry(selection_).path;
  queue.remove(selection_);
  qv::judge_choice_after_removal(removed, input_path_, [this] {
    // Settled first, as a choice is: a project whose earlier write cannot
    // be settled, or that another program writes now, stays refused. The
    // user asked nothing of it, so nothing is waited for.
    std::string unsettled;
    // Refused first, so a choice that fails to settle stays out of the queue.
    can_add_ = false;
    missing_components_.clear();
    if (!qv::settle_project_files(input_path_, localize_, unsettled, {.limit_ms = 0})) return;
    const qv::relayjob::CanAddResult verdict = qv::relayjob::can_add_project(input_path_);
    can_add_ = verdict.can_add;
    missing_components_ = verdict.missing_components;
  });
  update_controls();
}

void TMainForm::UpBtnClick() {
  // Moves the selected entry up one place: with selection_ 2, entries 1 and 2 swap and the
  // selection follows to 1.
  if (selection_ < 1 || selection_ >= session_.queue().count()) return;
  session_.queue().swap_with_next(selection_ - 1);
  --selection_;
  update_controls();
}

void TMainForm::DownBtnClick() {
  // With an empty queue count - 1 is -1, so every selection is rejected.
  if (selection_ < 0 || selection_ >= session_.queue().count() - 1) return;
  session_.queue().swap_with_next(selection_);
  ++selection_;
  update_controls();
}

void TMainForm::PrmBtnClick() {
  qv::relayjob::ProjectQueue& queue = session_.queue();
  if (selection_ < 0 || selection_ >= queue.count()) return;
  // The parameter dialog edits the entry's records, so they are loaded first; the records pointer
  // is lent to the dialog, and the queue keeps ownership.
  if (!queue.load(selection_)) {
    show_text(msg::kProjectLoadFailed);
    return;
  }
  param_form_->SetProject(queue.paths(), queue.entry(selection_).path, queue.entry(selection_).records.get());
  param_form_->Execute();
  update_controls();
}

void TMainForm::ProjectListClick() {
  // currentRow is -1 when nothing is selected, which disables the buttons that need an entry.
  selection_ = ProjectList->currentRow();
  update_controls();
}

void TMainForm::SolvScheduleListClick() {
  const int32_t count = SolvScheduleList->count();
  const int32_t index = SolvScheduleList->currentRow();
  InteruptProjBtn->setEnabled(count > 1 && index < count);
}

void TMainForm::InteruptBtnClick() {
  const qv::BusyScope busy;
  begin_exchange();
  bool sent = session_.stop_all();
  end_exchange(sent);
  update_controls();
  if (!sent) show_text(msg::kSendDelscheFailed);
}

void TMainForm::InteruptProjBtnClick() {
  // A row on a path line resolves to the entry line above it; no selection (-1) yields nullopt and
  // nothing is sent.
  std::optional<qv::relayjob::ScheduleHead> job = session_.schedule_job_at(SolvScheduleList->currentRow());
  if (!job) return;
  // Only jobs whose host matches this client's own address may be stopped from here.
  if (job->host != session_.connection().own_address()) {
    show_text(msg::kOtherClientJob);
    return;
  }
  const qv::BusyScope busy;
  begin_exchange();
  bool sent = session_.stop_job(job->id);
  // Shown before end_exchange, so busy_ is still set and a close asked for while this box is open
  // waits until the exchange ends.
  if (!sent) show_text(msg::kSendDelprojFailed);
  end_exchange(sent);
  update_controls();
}

void TMainForm::ExecuteBtnClick() {
  const qv::BusyScope busy;
  // Without a connection or with an empty queue nothing is sent and the lamp is never lit.
  if (!session_.connection().connected() || session_.queue().count() == 0) return;
  begin_exchange();
  SubmitOutcome outcome = session_.submit_queue(folders_.solver_input_path);
  // Polling resumes only after every entry went out; on either failure the timer stays stopped.
  end_exchange(outcome == SubmitOutcome::submitted);
  update_controls();
  if (outcome == SubmitOutcome::solver_input_failed) show_text(msg::kSolverInputFailed);
  if (outcome == SubmitOutcome::send_failed) show_text(msg::kSendAddscheFailed);
}

void TMainForm::SyncTimerTimer() {
  const qv::BusyScope busy;
  begin_exchange();
  qv::relayjob::PollResult result = session_.poll();
  log_lines(result.log_lines);
  // Read before end_exchange, so the check reflects what the poll itself left behind.
  const bool still_connected = session_.connection().connected();
  end_exchange(result.failed_command.empty());
  // The controls are rebuilt only when a fetch logged something or the connection dropped; a quiet
  // poll leaves them, and the user's selection, as they were.
  if (!result.log_lines.empty() || !still_connected) update_controls();
  if (!result.failed_command.empty()) show_text(result.failed_command);
}

void TMainForm::update_controls() {
  const bool connected = session_.connection().connected();
  const int32_t count = session_.queue().count();
  ServerStr->setEnabled(!connected);
  PortStr->setEnabled(!connected);
  ConnectBtn->setEnabled(!connected);
  ConnectStr->setText(q(translate(connected ? msg::kConnected : msg::kNotConnected)));
  InBtn->setEnabled(connected);
  InfileName->set_path(q(input_path_), q(translate(msg::kInputName)));
  // Shows the can-add line, nothing for a path shorter than two characters (including no path),
  // and otherwise the refusal text naming the missing components.
  if (can_add_)
    InfileInfo->setText(q(translate(msg::kCanAddLine)));
  else if (input_path_.size() < 2)
    InfileInfo->clear();
  else
    InfileInfo->setText(q(qv::refusal_text(msg::kCannotAddLine, missing_components_, localize_)));
  {
    // Blocked because clear() would fire itemSelectionChanged, and ProjectListClick would then set
    // selection_ to -1 and call update_controls again from inside this one.
    const QSignalBlocker quiet(ProjectList);
    ProjectList->clear();
    for (int32_t i = 0; i < count; ++i) ProjectList->addItem(q(session_.queue().entry(i).path));
    if (count > 0 && selection_ >= 0) ProjectList->setCurrentRow(selection_);
  }
  AddBtn->setEnabled(connected && can_add_);
  DelBtn->setEnabled(connected && selection_ >= 0 && selection_ < count);
  PrmBtn->setEnabled(connected && selection_ >= 0 && selection_ < count);
  UpBtn->setEnabled(connected && selection_ > 0);
  DownBtn->setEnabled(connected && selection_ >= 0 && selection_ < count - 1);
  ExecuteBtn->setEnabled(connected && count > 0);
  const int32_t lines = SolvScheduleList->count();
  InteruptBtn->setEnabled(lines > 1);
  InteruptProjBtn->setEnabled(lines > 1 && SolvScheduleList->currentRow() > 0);
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // busy_ is set only between begin_exchange and end_exchange, so a close reaching here came from
  // an event loop running inside an exchange.
  if (busy_) {
    // A message box of an exchange let this close in: it waits for the
    // exchange to end instead of for a flag that cannot clear meanwhile.
    close_pending_ = true;
    EndStr->setText(q(translate(msg::kClosing)));
    event->ignore();
    return;
  }
  EndStr->clear();
  if (FormClose())
    event->accept();
  else
    event->ignore();
}

bool TMainForm::FormClose() {
  const bool connected = session_.connection().connected();
  // Two or more schedule lines while connected means the farewell will drop jobs held on the
  // server.
  const bool discards_schedule = connected && SolvScheduleList->count() >= 2;
  std::string_view question = discards_schedule ? msg::kDiscardScheduleQuestion : msg::kFinishQuestion;
  // Dropping the server's schedule is not undone: Enter alone must not do it.
  std::optional<qv::DialogButton> default_button;
  if (discards_schedule) default_button = qv::DialogButton::No;
  // Any answer other than Yes keeps the window open and leaves the connection as it was.
  if (localize_.ShowMessageDialog(dialogs_, question, qv::DialogKind::Information,
                                  {qv::DialogButton::Yes, qv::DialogButton::No}, default_button) != qv::kResultYes)
    return false;
  // Stopped first, so no poll can run once the farewell has begun.
  SyncTimer->stop();
  if (connected) {
    const qv::BusyScope busy;
    session_.farewell();
  }
  // Saved only when the checkbox was ticked; a failed write is not reported.
  if (save_settings_) qv::relayjob::write_client_settings(folders_.settings_file_path, {server_host_, server_port_});
  session_.queue().clear();
  return true;
}

}  // namespace relayjob
