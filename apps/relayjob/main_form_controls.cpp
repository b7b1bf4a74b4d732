// The form's controls with their Japanese captions, and the English ones.
#include <QCheckBox>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "forms/elided_label.h"
#include "relayjob/client_messages.h"
#include "relayjob/main_form.h"

namespace relayjob {
namespace {

namespace msg = qv::relayjob::msg;

// The program's display name in each language.
constexpr char kTitleJapanese[] = "QVリモートバッチ解析";
// Each title and file filter has a Japanese and an English form; build_controls sets the Japanese
// ones and localize_captions swaps in the English ones.
constexpr char kTitleEnglish[] = "QV Remote Batch Analysis";
constexpr char kFilterJapanese[] = "QVプロジェクトファイル(*.sys)|*.sys";
constexpr char kFilterEnglish[] = "QV Project File(*.sys)|*.sys";

// Builds the QString from the view's data and size, so the text needs no terminating null and may
// be part of a longer string.
QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A control with its name, parent, place and size.
template <typename T>
T* place(QWidget* parent, const char* name, int x, int y, int w, int h) {
  T* control = new T(parent);
  control->setObjectName(name);
  control->setGeometry(x, y, w, h);
  return control;
}

void set_bold(QWidget* control) {
  // Copies the control's own font and changes only the weight, so family and size stay as they
  // were.
  QFont font = control->font();
  font.setBold(true);
  control->setFont(font);
}

QPushButton* button(QWidget* parent, const char* name, const char* caption, int x, int y, int w, int h) {
  QPushButton* control = place<QPushButton>(parent, name, x, y, w, h);
  control->setText(caption);
  return control;
}

QLabel* label(QWidget* parent, const char* name, const char* caption, int x, int y, int w, int h) {
  QLabel* control = place<QLabel>(parent, name, x, y, w, h);
  control->setText(caption);
  return control;
}

QGroupBox* group(QWidget* parent, const char* name, const char* caption, int x, int y, int w, int h) {
  QGroupBox* control = place<QGroupBox>(parent, name, x, y, w, h);
  control->setTitle(caption);
  return control;
}

QPlainTextEdit* memo(QWidget* parent, const char* name, int x, int y, int w, int h) {
  // A read-only log: lines do not wrap, and the horizontal scroll bar always shows so long lines
  // scroll sideways.
  QPlainTextEdit* control = place<QPlainTextEdit>(parent, name, x, y, w, h);
  control->setReadOnly(true);
  control->setLineWrapMode(QPlainTextEdit::NoWrap);
  control->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  return control;
}

}  // namespace

void TMainForm::build_controls() {
  // A fixed size with no maximize hint among the flags below keeps the absolute geometry of every
  // control valid.
  setFixedSize(841, 630);
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setWindowTitle(kTitleJapanese);
  infile_filter_ = kFilterJapanese;

  RemoteGrp = group(this, "RemoteGrp", "リモート設定", 8, 4, 410, 132);
  ServerLab = label(RemoteGrp, "ServerLab", "サーバーホスト名", 12, 24, 130, 24);
  ServerStr = place<QLineEdit>(RemoteGrp, "ServerStr", 146, 24, 252, 24);
  PortLab = label(RemoteGrp, "PortLab", "ポート番号", 12, 56, 130, 24);
  PortStr = place<QLineEdit>(RemoteGrp, "PortStr", 146, 56, 70, 24);
  PortStr->setText("7285");
  ConnectBtn = button(RemoteGrp, "ConnectBtn", "サーバーに接続する", 224, 54, 174, 28);
  set_bold(ConnectBtn);
  ConnectStr = label(RemoteGrp, "ConnectStr", "状態 : 未接続", 12, 94, 200, 24);
  set_bold(ConnectStr);
  SetBtn = place<QCheckBox>(RemoteGrp, "SetBtn", 224, 94, 150, 24);
  SetBtn->setText("設定値を保存する");
  // The communication lamp: autoFillBackground makes the sunken panel paint its palette's Window
  // colour, so a palette change shows as a lit or dark lamp.
  CommunBar = place<QFrame>(RemoteGrp, "CommunBar", 380, 96, 18, 20);
  CommunBar->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  CommunBar->setAutoFillBackground(true);

  ProjectGrp = group(this, "ProjectGrp", "解析プロジェクト指定", 8, 140, 410, 446);
  InfileGrp = place<QFrame>(ProjectGrp, "InfileGrp", 10, 22, 390, 92);
  InfileGrp->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  InBtn = place<QToolButton>(InfileGrp, "InBtn", 6, 6, 30, 28);
  InBtn->setText("…");
  InfileName = place<qv::ElidedLabel>(InfileGrp, "InfileName", 42, 6, 342, 28);
  // No project chosen yet: an empty path with only the caption prefix.
  InfileName->set_path({}, "入力プロジェクト名 : ");
  // Room for a refusal with the files the project lacks, wrapped.
  InfileInfo = label(InfileGrp, "InfileInfo", "", 6, 36, 378, 52);
  InfileInfo->setAlignment(Qt::AlignCenter);
  InfileInfo->setWordWrap(true);
  // A copy of the label's font with italic set, so size and family match the other labels.
  QFont italic = InfileInfo->font();
  italic.setItalic(true);
  InfileInfo->setFont(italic);
  AddBtn = button(ProjectGrp, "AddBtn", "↓　追加", 10, 120, 120, 28);
  DelBtn = button(ProjectGrp, "DelBtn", "× 削除", 136, 120, 120, 28);
  PrmBtn = button(ProjectGrp, "PrmBtn", "設定", 262, 120, 80, 28);
  // PrmBtn is created hidden, but it still gets its caption, its bold font and later its English
  // caption.
  PrmBtn->setVisible(false);
  SeqLab = label(ProjectGrp, "SeqLab", "解析順", 10, 154, 70, 26);
  UpBtn = button(ProjectGrp, "UpBtn", "↑", 84, 152, 60, 28);
  DownBtn = button(ProjectGrp, "DownBtn", "↓", 150, 152, 60, 28);
  // The initializer list needs one element type, so each button is cast to QWidget*.
  for (QWidget* bold : {static_cast<QWidget*>(AddBtn), static_cast<QWidget*>(DelBtn),
                        static_cast<QWidget*>(PrmBtn), static_cast<QWidget*>(UpBtn), static_cast<QWidget*>(DownBtn)})
    set_bold(bold);
  ProjectLab = label(ProjectGrp, "ProjectLab", "解析実行プロジェクトリスト", 10, 186, 390, 22);
  ProjectLab->setAlignment(Qt::AlignCenter);
  // Without autoFillBackground the black Window colour would not be painted. The caption shows as
  // a black band with white bold text.
  ProjectLab->setAutoFillBackground(true);
  QPalette caption = ProjectLab->palette();
  caption.setColor(QPalette::Window, Qt::black);
  caption.setColor(QPalette::WindowText, Qt::white);
  ProjectLab->setPalette(caption);
  set_bold(ProjectLab);
  ProjectList = place<QListWidget>(ProjectGrp, "ProjectList", 10, 208, 390, 190);
  ExecuteBtn = button(ProjectGrp, "ExecuteBtn", "プロジェクトを解析スケジュールに追加する", 10, 404, 390, 34);

  ServerGrp = group(this, "ServerGrp", "サーバー情報", 424, 4, 409, 388);
  SolvScheduleLab = label(ServerGrp, "SolvScheduleLab", "解析スケジュール", 10, 20, 389, 20);
  SolvScheduleList = place<QListWidget>(ServerGrp, "SolvScheduleList", 10, 42, 389, 140);
  InteruptBtn = button(ServerGrp, "InteruptBtn", "全解析を中止する", 10, 188, 190, 28);
  InteruptProjBtn = button(ServerGrp, "InteruptProjBtn", "選択プロジェクトを中止する", 206, 188, 193, 28);
  SolvAfterLab = label(ServerGrp, "SolvAfterLab", "解析済みプロジェクト一覧(未返送プロジェクト)", 10, 222, 389, 20);
  SolvAfterStr = memo(ServerGrp, "SolvAfterStr", 10, 244, 389, 134);

  LogGrp = group(this, "LogGrp", "解析実行結果ログ", 424, 396, 409, 190);
  CurrLogStr = label(LogGrp, "CurrLogStr", "状態 :", 10, 20, 389, 20);
  LogProcess = place<QProgressBar>(LogGrp, "LogProcess", 10, 42, 389, 16);
  // With the default 0 to 100 range this shows a full bar before any progress arrives.
  LogProcess->setValue(100);
  LogStr = memo(LogGrp, "LogStr", 10, 62, 389, 120);

  Bevel = place<QFrame>(this, "Bevel", 8, 592, 825, 3);
  Bevel->setFrameStyle(QFrame::HLine | QFrame::Raised);
  EndStr = label(this, "EndStr", "", 16, 598, 400, 26);
  // EndStr keeps the red colour and bold font for whatever text is set on it later; it starts
  // empty.
  QPalette red = EndStr->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  EndStr->setPalette(red);
  set_bold(EndStr);
  CloseBtn = button(this, "CloseBtn", "閉じる", 733, 598, 100, 28);

  // The poll timer is parented to the form and given a 5000 ms interval, but it is not started
  // here.
  SyncTimer = new QTimer(this);
  SyncTimer->setObjectName("SyncTimer");
  SyncTimer->setInterval(5000);
  // Runs last, once every control exists, so the form starts with the lamp dark, the state
  // end_exchange leaves.
  set_lamp(false);
}

void TMainForm::localize_captions() {
  // For any other language, the Japanese captions from build_controls stay, and no English message
  // twins are added.
  if (localize_.GetLanguage() != qv::Localize::kEnglish) return;
  // The English message twins are added before the first translate call below, so ConnectStr gets
  // the English form of its text.
  qv::relayjob::add_client_messages(localize_);
  RemoteGrp->setTitle("Remote setting");
  ServerLab->setText("Server hostname");
  PortLab->setText("Port number");
  ConnectBtn->setText("Connect to server");
  ConnectStr->setText(q(translate(msg::kNotConnected)));
  SetBtn->setText("Save setting");
  ProjectGrp->setTitle("Set analysis projects");
  InfileName->set_path({}, "Input project name : ");
  AddBtn->setText("Add");
  DelBtn->setText("Delete");
  PrmBtn->setText("Setting");
  SeqLab->setText("Sequence");
  UpBtn->setText("Up");
  DownBtn->setText("Down");
  ProjectLab->setText("Analysis poject list");
  ExecuteBtn->setText("Add projects to analysis schedule");
  ServerGrp->setTitle("Server information");
  SolvScheduleLab->setText("Analysis schedule");
  InteruptBtn->setText("Abort all projects");
  InteruptProjBtn->setText("Abort selected project");
  SolvAfterLab->setText("Unreturned analyzed project list");
  LogGrp->setTitle("Analysis result log");
  CurrLogStr->setText("Status : ");
  CloseBtn->setText("Close");
  // The title and the file filter change together with the captions, so the file choice shows the
  // filter in the form's language.
  setWindowTitle(kTitleEnglish);
  infile_filter_ = kFilterEnglish;
}

}  // namespace relayjob
