// The remote client's main form: the server settings and connect button,
// the local queue of projects, the server's lists with the two stop buttons,
// the result log and the poll timer. Handlers keep the client's names; the
// work is done by ClientSession, the settings and folder helpers.
#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/language/localize.h"
#include "relayjob/client_folders.h"
#include "relayjob/client_session.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;

namespace qv {
class Dialogs;
class ElidedLabel;
class TParameterUI;
}

namespace relayjob {

// What the form needs from its program: where the program file lies, the
// dialogs (null: the Qt dialogs, centred on the form), the connection's
// limits, the pause used between retries and how long a step waits for
// another program's write of a project.
struct FormOptions {
  std::string program_folder;
  qv::Dialogs* dialogs = nullptr;
  qv::relayjob::WireLimits limits;
  qv::relayjob::SleepFunction sleep;
  int project_wait_ms = qv::kGroupWaitMs;
};

class TMainForm : public QWidget, public qv::relayjob::WireView {
  Q_OBJECT

 public:
  // Builds the controls and runs the start-up: solver-log clean-up, the
  // language check, captions, the settings file and the work folder. When
  // the language check fails the form must not be shown (started() false).
  explicit TMainForm(FormOptions options, QWidget* parent = nullptr);
  ~TMainForm() override;

  bool started() const { return started_; }
  const qv::relayjob::ClientFolders& folders() const { return folders_; }
  qv::relayjob::ClientSession& session() { return session_; }
  const std::string& input_path() const { return input_path_; }
  int32_t selection() const { return selection_; }
  bool busy() const { return busy_; }

  // Refreshes labels, the queue list and the enabled state of the controls.
  void update_controls();
  // English captions and message twins when the language is English.
  void localize_captions();

  // WireView.
  const qv::Localize& localize() const override { return localize_; }
  void show_message(const std::string& text) override;
  void show_schedule(const qv::relayjob::ScheduleLines& schedule) override;
  void show_finished(const std::vector<std::string>& lines) override;
  void show_progress(const std::string& state, std::optional<int32_t> percent) override;

 public slots:
  void FormShow();
  void ServerStrChange();
  void PortStrChange();
  void ConnectBtnClick();
  void SetBtnClick();
  void InBtnClick();
  void AddBtnClick();
  void DelBtnClick();
  void UpBtnClick();
  void DownBtnClick();
  void PrmBtnClick();
  void ProjectListClick();
  void SolvScheduleListClick();
  void InteruptBtnClick();
  void InteruptProjBtnClick();
  void ExecuteBtnClick();
  void SyncTimerTimer();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The close: the question, the farewell to the server and the settings
  // file. False when the form is to stay open.
  bool FormClose();
  // A key typed into the port edit; false when it is swallowed.
  bool PortStrKeyPress(char32_t key);
  void build_controls();
  // The bracket of every exchange with the server: poll off, lamp lit, busy;
  // then lamp dark, not busy, and the poll on again when `poll_on` and still
  // connected. A close that came meanwhile runs once the exchange ended.
  void begin_exchange();
  void end_exchange(bool poll_on);
  void set_lamp(bool lit);
  void show_text(std::string_view key);
  // Puts the kept results of the chosen project in place, their lines in
  // the result log. True when a set went in.
  bool place_kept_results_of_choice();
  // The same for every project with kept results.
  void place_watched_results();
  // Adds `lines` to the result log; true when there were any.
  bool log_lines(const std::vector<std::string>& lines);

  FormOptions options_;
  std::unique_ptr<qv::Dialogs> own_dialogs_;
  qv::Dialogs& dialogs_;
  qv::Localize localize_;
  qv::relayjob::ClientFolders folders_;
  qv::relayjob::ClientSession session_;
  std::string server_host_;
  int32_t server_port_ = qv::relayjob::kDefaultServerPort;
  bool save_settings_ = false;
  std::string input_path_;
  bool can_add_ = false;
  // What the chosen project lacks for analysis, named under its refusal.
  std::string missing_components_;
  int32_t selection_ = -1;
  bool busy_ = false;
  bool close_pending_ = false;
  bool started_ = false;
  bool shown_ = false;
  std::string infile_filter_;

  QGroupBox* RemoteGrp;
  QLabel* ServerLab;
  QLineEdit* ServerStr;
  QLabel* PortLab;
  QLineEdit* PortStr;
  QPushButton* ConnectBtn;
  QLabel* ConnectStr;
  QCheckBox* SetBtn;
  QFrame* CommunBar;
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
  QPushButton* ExecuteBtn;
  QGroupBox* LogGrp;
  QPlainTextEdit* LogStr;
  QLabel* CurrLogStr;
  QProgressBar* LogProcess;
  QGroupBox* ServerGrp;
  QLabel* SolvScheduleLab;
  QListWidget* SolvScheduleList;
  QPushButton* InteruptBtn;
  QPushButton* InteruptProjBtn;
  QLabel* SolvAfterLab;
  QPlainTextEdit* SolvAfterStr;
  QFrame* Bevel;
  QLabel* EndStr;
  QPushButton* CloseBtn;
  QTimer* SyncTimer;
  qv::TParameterUI* param_form_;
};

}  // namespace relayjob
