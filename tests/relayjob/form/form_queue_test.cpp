// The form before and around the queue: start-up, captions, the port edit,
// connecting, choosing and adding projects and the queue buttons.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "common/files/project_settle.h"
#include "form_fixture.h"
#include "platform/files/file_group.h"
#include "platform/files/files.h"
#include "relayjob/client_messages.h"
#include "support/child_run.h"
#include "support/rename_fault.h"

namespace qv::relayjob::test {
namespace {

using qv::test::read_bytes;

// One row per captioned control: its object name, then the text expected when the form runs in
// Japanese and when it runs in English.
struct Caption {
  const char* control;
  const char* japanese;
  const char* english;
};

// Every captioned control with its text in both languages ("" where the
// English caption is the translated state text or stays as it is).
const Caption kCaptions[] = {
    {"RemoteGrp", "リモート設定", "Remote setting"},
    {"ServerLab", "サーバーホスト名", "Server hostname"},
    {"PortLab", "ポート番号", "Port number"},
    {"ConnectBtn", "サーバーに接続する", "Connect to server"},
    {"ConnectStr", "状態 : 未接続", "Status : Not connected"},
    {"SetBtn", "設定値を保存する", "Save setting"},
    {"ProjectGrp", "解析プロジェクト指定", "Set analysis projects"},
    {"InfileName", "入力プロジェクト名 : ", "Input project name : "},
    {"AddBtn", "↓　追加", "Add"},
    {"DelBtn", "× 削除", "Delete"},
    {"PrmBtn", "設定", "Setting"},
    {"SeqLab", "解析順", "Sequence"},
    {"UpBtn", "↑", "Up"},
    {"DownBtn", "↓", "Down"},
    {"ProjectLab", "解析実行プロジェクトリスト", "Analysis poject list"},
    {"ExecuteBtn", "プロジェクトを解析スケジュールに追加する", "Add projects to analysis schedule"},
    {"ServerGrp", "サーバー情報", "Server information"},
    {"SolvScheduleLab", "解析スケジュール", "Analysis schedule"},
    {"InteruptBtn", "全解析を中止する", "Abort all projects"},
    {"InteruptProjBtn", "選択プロジェクトを中止する", "Abort selected project"},
    {"SolvAfterLab", "解析済みプロジェクト一覧(未返送プロジェクト)", "Unreturned analyzed project list"},
    {"LogGrp", "解析実行結果ログ", "Analysis result log"},
    {"CurrLogStr", "状態 :", "Status : "},
    {"CloseBtn", "閉じる", "Close"},
};

// Group boxes keep their caption in title(), not in a "text" property, so they are read apart.
// Every other control goes through the "text" property, and a widget without one yields an empty
// string.
QString caption_of(QWidget* control) {
  if (auto* group = qobject_cast<QGroupBox*>(control)) return group->title();
  return control->property("text").toString();
}

// The parameter is the language name passed to the fixture's constructor; "C" selects the English
// captions, any other value the Japanese ones.
class CaptionTest : public RelayFormTest, public ::testing::WithParamInterface<const char*> {
 protected:
  CaptionTest() : RelayFormTest(GetParam()) {}
};

// Checks the form right after start-up: every caption, size and placement, default field values,
// the poll timer, which buttons are enabled, that each named widget exists, and the chooser
// filter.
TEST_P(CaptionTest, InitialStateAndCaptions) {
  const bool english = std::string(GetParam()) == "C";
  ::relayjob::TMainForm& form = make_form();
  ASSERT_TRUE(form.started());
  for (const Caption& c : kCaptions)
    EXPECT_EQ(caption_of(control<QWidget>(c.control)).toStdString(), english ? c.english : c.japanese) << c.control;
  EXPECT_EQ(form.size(), QSize(841, 630));
  // Offset of the frame's centre from the centre of the usable screen area; it is zero when the
  // form is exactly centred.
  const QPoint off_centre = form.frameGeometry().center() - form.screen()->availableGeometry().center();
  // The Manhattan length allows a few pixels of rounding: an offset of (3,-2) gives 5 and passes,
  // while (5,2) gives 7 and fails.
  EXPECT_LE(off_centre.manhattanLength(), 6) << off_centre.x() << "," << off_centre.y();
  EXPECT_EQ(form.windowTitle().toStdString(), english ? "QV Remote Batch Analysis" : "QVリモートバッチ解析");
  EXPECT_EQ(text("ServerStr"), "");
  EXPECT_EQ(text("PortStr"), "7285");
  // SetBtn is reached as a QCheckBox, so the save-setting control starts unchecked.
  EXPECT_FALSE(control<QCheckBox>("SetBtn")->isChecked());
  EXPECT_FALSE(control<QWidget>("PrmBtn")->isVisible());
  EXPECT_EQ(control<QProgressBar>("LogProcess")->value(), 100);
  EXPECT_EQ(text("EndStr"), "");
  // The poll timer is found by object name; it has its 5000 ms interval at start-up but runs only
  // once a connection is made.
  QTimer* timer = form.findChild<QTimer*>("SyncTimer");
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->interval(), 5000);
  EXPECT_FALSE(timer->isActive());
  EXPECT_TRUE(button("ConnectBtn")->isEnabled());
  // Before any connection every project and queue button is off, and ConnectBtn alone is on.
  for (const char* name : {"InBtn", "AddBtn", "DelBtn", "UpBtn", "DownBtn", "ExecuteBtn", "InteruptBtn",
                           "InteruptProjBtn"})
    EXPECT_FALSE(control<QWidget>(name)->isEnabled()) << name;
  // Only existence is checked here, whatever the widget's visibility.
  for (const char* name : {"RemoteGrp", "ServerLab", "ServerStr", "PortLab", "PortStr", "ConnectBtn", "ConnectStr",
                           "SetBtn", "CommunBar", "ProjectGrp", "InfileGrp", "InBtn", "InfileName", "InfileInfo",
                           "AddBtn", "DelBtn", "PrmBtn", "SeqLab", "UpBtn", "DownBtn", "ProjectLab", "ProjectList",
                           "ExecuteBtn", "LogGrp", "LogStr", "CurrLogStr", "LogProcess", "ServerGrp",
                           "SolvScheduleLab", "SolvScheduleList", "InteruptBtn", "InteruptProjBtn", "SolvAfterLab",
                           "SolvAfterStr", "Bevel", "EndStr", "CloseBtn"})
    EXPECT_NE(form.findChild<QWidget*>(name), nullptr) << name;
  // The chooser's filter follows the language.
  dialogs_.chosen_files.push_back({});
  // The empty choice queued above makes the chooser return nothing. The test then reads the filter
  // the form passed to it from the last recorded dialog call.
  form.InBtnClick();
  EXPECT_EQ(dialogs_.calls.back().choice.filter,
            english ? "QV Project File(*.sys)|*.sys" : "QVプロジェクトファイル(*.sys)|*.sys");
}

// Runs the caption test once in English ("C") and once in Japanese.
INSTANTIATE_TEST_SUITE_P(Languages, CaptionTest, ::testing::Values("C", "japanese"));

TEST_F(RelayFormTest, PortEditFilterAndStoredPort) {
  make_form();
  QLineEdit* port = control<QLineEdit>("PortStr");
  port->setFocus();
  port->clear();  // an empty edit keeps the stored port
  // Only digits pass the key filter: from "7a3b0-0 " the letters, the minus sign and the space are
  // dropped, leaving "7300".
  QTest::keyClicks(port, "7a3b0-0 ");
  EXPECT_EQ(port->text(), "7300");
  port->clear();
  // Return on the emptied edit brings back 7300, not the start-up 7285.
  QTest::keyClick(port, Qt::Key_Return);
  EXPECT_EQ(port->text(), "7300");
  // setText bypasses the key filter, so "-5" reaches the edit.
  port->setText("-5");
  // Enter turns "-5" into "0".
  QTest::keyClick(port, Qt::Key_Enter);
  EXPECT_EQ(port->text(), "0");
  // Editing keys still pass the filter: Backspace on "0" leaves the edit empty.
  QTest::keyClick(port, Qt::Key_Backspace);
  EXPECT_EQ(port->text(), "");
}

TEST_F(RelayFormTest, SettingsFileAndPreferencesAtStartUp) {
  // The settings file gives the host and port; pref.ini's BATCHTEMP_DIR moves the work folder; the
  // stale solv_log.004 checks that start-up clears old logs.
  root_.write("temp/relayjob.ini", "#\nHOSTNAME  server.example\nPORTNO    7300\n");
  root_.write("temp/pref.ini", "BATCHTEMP_DIR\n" + root_.file("work") + "\n");
  root_.write("temp_batch/solv_log.004", "old");
  ::relayjob::TMainForm& form = make_form();
  EXPECT_EQ(text("ServerStr"), "server.example");
  EXPECT_EQ(text("PortStr"), "7300");
  // The solver input path is the BATCHTEMP_DIR folder plus "/relayjob_EXEC.BINP".
  EXPECT_EQ(form.folders().solver_input_path, root_.file("work") + "/relayjob_EXEC.BINP");
  EXPECT_FALSE(std::filesystem::exists(root_.file("temp_batch/solv_log.004")));
}

TEST_F(RelayFormTest, MissingLanguageFileStopsTheStart) {
  // Without the language file the start fails: one error box is shown and the form never appears.
  std::filesystem::remove(root_.file("avsenv"));
  ::relayjob::TMainForm& form = make_form();
  EXPECT_FALSE(form.started());
  ASSERT_EQ(dialogs_.calls.size(), 1u);
  EXPECT_EQ(dialogs_.calls[0].text, "Could not open avsenv file.");
  EXPECT_EQ(dialogs_.calls[0].kind, DialogKind::Error);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(RelayFormTest, UnknownLanguageStopsTheStart) {
  // An XP_LANG value the form does not know also stops the start, with a single message.
  root_.write("avsenv", "XP_LANG=klingon\n");
  EXPECT_FALSE(make_form().started());
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"Incorrect language setting."});
}

TEST_F(RelayFormTest, ConnectReadsBothListsAndLocksTheServerEdits) {
  // With one job already on the server, connecting fills the schedule list; its first row reads
  // "No.1 --- from <host> <number>".
  server_.add_schedule({"10.1.1.1", 4, "/other/a.sys"});
  make_form();
  connect_form();
  EXPECT_EQ(text("ConnectStr"), "Status : Connected");
  // Once connected, the host edit, the port edit and ConnectBtn are locked, and InBtn and the poll
  // timer come on.
  for (const char* name : {"ServerStr", "PortStr", "ConnectBtn"})
    EXPECT_FALSE(control<QWidget>(name)->isEnabled()) << name;
  EXPECT_TRUE(control<QWidget>("InBtn")->isEnabled());
  EXPECT_TRUE(timer_active());
  EXPECT_FALSE(form_->busy());
  EXPECT_EQ(control<QListWidget>("SolvScheduleList")->count(), 2);
  EXPECT_EQ(control<QListWidget>("SolvScheduleList")->item(0)->text(), "No.1 --- from 10.1.1.1 4");
  EXPECT_EQ(memo_lines("SolvAfterStr"), std::vector<std::string>{"There are currently no analyzed project."});
  EXPECT_TRUE(button("InteruptBtn")->isEnabled());
  // No schedule row is selected yet, so stopping the selected job stays off.
  EXPECT_FALSE(button("InteruptProjBtn")->isEnabled());
}

TEST_F(RelayFormTest, HostAndPortRefusedBeforeAnyConnection) {
  struct Case {
    std::string host;
    QString port;
    std::string message;
  };
  make_form();
  // A 128-character host is refused; ports 0 and 70000 lie outside 1..65535 and are refused as
  // well.
  for (const Case& c : {Case{std::string(128, 'h'), "7285", "The server host name is too long."},
                        Case{"127.0.0.1", "0", "Specify a port number from 1 to 65535."},
                        Case{"127.0.0.1", "70000", "Specify a port number from 1 to 65535."}}) {
    // Cleared for each case so that exactly one message is expected from it.
    dialogs_.calls.clear();
    control<QLineEdit>("ServerStr")->setText(QString::fromStdString(c.host));
    control<QLineEdit>("PortStr")->setText(c.port);
    button("ConnectBtn")->click();
    EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{c.message}) << c.host.size() << " " << c.port.toStdString();
    EXPECT_FALSE(form_->session().connection().connected());
  }
  // No case got as far as opening a connection to the server.
  EXPECT_EQ(server_.connections(), 0);
}

TEST_F(RelayFormTest, ChoosingProjects) {
  qv::test::TempFolder dir;
  std::string ready = write_ready_project(dir);
  make_form();
  connect_form();

  // A missing header: message, input cleared, the short refusal shown.
  dialogs_.chosen_files.push_back({dir.file("absent.geom")});
  control<QAbstractButton>("InBtn")->click();
  EXPECT_EQ(dialogs_.texts().back(), "The project file(.sys) is not exist.");
  EXPECT_EQ(form_->input_path(), "");
  EXPECT_EQ(text("InfileInfo"), "This project can not be added.");
  EXPECT_FALSE(button("AddBtn")->isEnabled());

  // Any file of the project chooses its header; it can be added.
  dialogs_.chosen_files.push_back({dir.file("mini.geom")});
  control<QAbstractButton>("InBtn")->click();
  EXPECT_EQ(form_->input_path(), ready);
  EXPECT_EQ(text("InfileName").toStdString(), "Input project name : " + ready);
  EXPECT_EQ(control<QWidget>("InfileName")->toolTip().toStdString(), ready);  // the whole path, however it is elided
  EXPECT_EQ(text("InfileInfo"), "++ You can add this project to list ++");
  EXPECT_TRUE(button("AddBtn")->isEnabled());

  // A project with results: no message, the long refusal, no add.
  int32_t solved[13];
  // A copy of the ready status in which element 10 is set to 1, marking the project as having
  // results.
  std::copy(std::begin(kReadyStatus), std::end(kReadyStatus), solved);
  solved[10] = 1;
  write_header(ready, solved);
  const std::size_t shown = dialogs_.calls.size();
  dialogs_.chosen_files.push_back({ready});
  control<QAbstractButton>("InBtn")->click();
  EXPECT_EQ(dialogs_.calls.size(), shown + 1);  // the chooser only
  EXPECT_EQ(text("InfileInfo"), "-- This project can not be added --");
  EXPECT_FALSE(button("AddBtn")->isEnabled());
  form_->AddBtnClick();  // even called directly, nothing untested joins
  EXPECT_EQ(form_->session().queue().count(), 0);
}

// A project is settled when it is chosen, before its files are looked at:
// one whose write a kill cut short is whole again and can be added; one
// whose earlier write cannot be settled is refused with the journal named.
TEST_F(RelayFormTest, ChoosingAProjectSettlesItsFilesFirst) {
  qv::test::TempFolder dir;
  const std::string ready = write_ready_project(dir);
  const std::string header = read_bytes(ready);
  make_form();
  connect_form();
  // A commit of a new header, killed once the old one has moved aside.
  const int status = qv::test::run_in_child([&] {
    FileGroup group(ready);
    std::ofstream(group.stage(ready, ".sys")) << "new header";
    const qv::test::RenameFault fault(2, qv::test::RenameFault::Effect::kill);
    group.commit();
    return 0;
  });
  // Only a SIGKILL shows that commit was cut short rather than finished.
  ASSERT_TRUE(qv::test::killed_by(status, SIGKILL));
  // The old header is gone: the kill landed after it had been moved aside and before the new one
  // took its place.
  ASSERT_FALSE(std::filesystem::exists(ready));
  dialogs_.chosen_files.push_back({ready});
  control<QAbstractButton>("InBtn")->click();
  // Choosing the project settles the group and restores the original header bytes, not the staged
  // "new header".
  EXPECT_EQ(read_bytes(ready), header);
  EXPECT_EQ(text("InfileInfo"), "++ You can add this project to list ++");

  const std::string journal = file_group_journal(ready);
  // An empty file is written under the journal's file name in the project folder; such a journal
  // cannot be read, so settling fails.
  dir.write(split_path(journal).second, "");
  // Cleared so that only the refusal message is counted.
  dialogs_.calls.clear();
  dialogs_.chosen_files.push_back({ready});
  control<QAbstractButton>("InBtn")->click();
  ASSERT_EQ(dialogs_.texts(), std::vector<std::string>{
                                  "An earlier write of this project was interrupted and could not be settled.\n" +
                                  journal +
                                  "\nThis journal cannot be read. Check the project's files (earlier ones may be "
                                  "left beside them under hidden names), then delete the journal."});
  EXPECT_EQ(text("InfileInfo"), "-- This project can not be added --");
  EXPECT_FALSE(button("AddBtn")->isEnabled());
}

TEST_F(RelayFormTest, NothingIsAddedWhileNotConnected) {
  // Not connected: the choice is judged addable, yet AddBtn stays off, and a direct AddBtnClick
  // adds nothing.
  qv::test::TempFolder dir;
  std::string ready = write_ready_project(dir);
  make_form();
  dialogs_.chosen_files.push_back({ready});
  form_->InBtnClick();
  EXPECT_EQ(text("InfileInfo"), "++ You can add this project to list ++");
  EXPECT_FALSE(button("AddBtn")->isEnabled());
  form_->AddBtnClick();
  EXPECT_EQ(form_->session().queue().count(), 0);
}

TEST_F(RelayFormTest, QueueButtonsFollowTheSelection) {
  // Connects with three projects already queued and returns their paths in queue order.
  const std::vector<std::string> queued = connect_with_queue(3);
  const std::string &pa = queued[0], &pb = queued[1], &pc = queued[2];
  QListWidget* list = control<QListWidget>("ProjectList");
  auto paths = [&] {
    std::vector<std::string> result;
    for (int i = 0; i < list->count(); ++i) result.push_back(list->item(i)->text().toStdString());
    return result;
  };
  // One character per button, in the order Add, Del, Up, Down, Execute; for example "01011" means
  // Del, Down and Execute are on.
  auto enabled = [&] {
    std::string flags;
    for (const char* name : {"AddBtn", "DelBtn", "UpBtn", "DownBtn", "ExecuteBtn"})
      flags += button(name)->isEnabled() ? '1' : '0';
    return flags;
  };
  EXPECT_EQ(paths(), (std::vector<std::string>{pa, pb, pc}));
  // Nothing chosen and no row selected, so only Execute is on.
  EXPECT_EQ(enabled(), "00001");
  EXPECT_EQ(form_->input_path(), "");

  // Adding the same path again is refused with a message.
  dialogs_.chosen_files.push_back({pb});
  control<QAbstractButton>("InBtn")->click();
  button("AddBtn")->click();
  EXPECT_EQ(dialogs_.texts().back(), "The same project already exists.");
  EXPECT_EQ(list->count(), 3);
  // The "can add" verdict of the choice no longer stands.
  EXPECT_EQ(text("InfileInfo"), "-- This project can not be added --");
  EXPECT_EQ(enabled(), "00001");

  // The top row is selected: Del and Down come on, and Up stays off.
  click_row("ProjectList", 0);
  EXPECT_EQ(form_->selection(), 0);
  EXPECT_EQ(enabled(), "01011");
  // The entry moves down and the selection follows it to row 1, so every button but Add is on.
  button("DownBtn")->click();
  EXPECT_EQ(paths(), (std::vector<std::string>{pb, pa, pc}));
  EXPECT_EQ(form_->selection(), 1);
  EXPECT_EQ(enabled(), "01111");
  // At the bottom row Down goes off: "01101".
  button("DownBtn")->click();
  EXPECT_EQ(paths(), (std::vector<std::string>{pb, pc, pa}));
  EXPECT_EQ(enabled(), "01101");
  button("UpBtn")->click();
  EXPECT_EQ(paths(), (std::vector<std::string>{pb, pa, pc}));
  click_row("ProjectList", 2);
  button("DelBtn")->click();  // the last entry while selected
  EXPECT_EQ(paths(), (std::vector<std::string>{pb, pa}));
  // The selection stays at index 2, one past the two remaining rows, so Del and Down are off while
  // Up is still on.
  EXPECT_EQ(form_->selection(), 2);
  EXPECT_EQ(enabled(), "00101");  // delete off, up still on
  button("UpBtn")->click();       // and does nothing
  EXPECT_EQ(paths(), (std::vector<std::string>{pb, pa}));
  // The queue's own order matches the list after the ignored Up.
  EXPECT_EQ(form_->session().queue().entry(1).path, pa);

  // The keys move the selection as well, and the buttons follow it.
  list->setFocus();
  // Home selects row 0 and the buttons follow, as they do for a click.
  QTest::keyClick(list, Qt::Key_Home);
  EXPECT_EQ(form_->selection(), 0);
  EXPECT_EQ(enabled(), "01011");
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(form_->selection(), 1);
  // Down put the selection on row 1 (pa), so this delete leaves pb alone.
  button("DelBtn")->click();
  EXPECT_EQ(paths(), std::vector<std::string>{pb});
}

TEST_F(RelayFormTest, ShownAgainTheFormKeepsWhatItShows) {
  server_.add_schedule({"10.1.1.1", 4, "/other/a.sys"});
  make_form();
  connect_form();
  control<QPlainTextEdit>("LogStr")->appendPlainText("a result line");
  // Minimised and restored, the window is shown anew.
  form_->hide();
  form_->show();
  EXPECT_EQ(memo_lines("LogStr"), std::vector<std::string>{"a result line"});
  EXPECT_EQ(control<QListWidget>("SolvScheduleList")->count(), 2);
  EXPECT_EQ(memo_lines("SolvAfterStr"), std::vector<std::string>{"There are currently no analyzed project."});
  EXPECT_EQ(text("ServerStr"), "127.0.0.1");
}

// Given no dialogs, the form shows its boxes itself, centred on it: with
// the form half past the screen's right edge, a box with a long path lies
// against that edge, wholly on the screen.
TEST_F(RelayFormTest, ItsOwnBoxesAreCentredOnItAndStayOnTheScreen) {
  ::relayjob::FormOptions options;
  options.program_folder = root_.program_folder();
  ::relayjob::TMainForm form(options);
  ASSERT_TRUE(form.started());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const QRect available = form.screen()->availableGeometry();
  // Puts half of the frame past the right edge of the usable area, at its top.
  form.move(available.right() + 1 - form.frameGeometry().width() / 2, available.top());
  QRect frame;
  // Records the box's frame, then closes it with Escape so that show_message returns.
  qv::test::on_next_modal([&](QWidget* modal) {
    frame = modal->frameGeometry();
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  // The 200-character path makes the box wide enough that centring it on the form would cross the
  // screen edge.
  form.show_message(project_being_written_text("/scans/" + std::string(200, 'p') + "/p.sys", form.localize()));
  EXPECT_TRUE(available.contains(frame));
  // The box has been pushed left until its right edge meets the usable area's edge.
  EXPECT_EQ(frame.right(), available.right());
}

TEST_F(RelayFormTest, ParametersOfTheSelectedEntry) {
  qv::test::TempFolder good, broken;
  const std::string pg = write_ready_project(good), pb = write_ready_project(broken);
  make_form();
  connect_form();
  add_project(pg);
  add_project(pb);
  // With no row selected, PrmBtnClick returns without showing anything.
  form_->PrmBtnClick();  // nothing selected: nothing happens
  EXPECT_TRUE(dialogs_.texts().empty());

  click_row("ProjectList", 0);
  EXPECT_TRUE(button("PrmBtn")->isEnabled());
  QString shown;
  // Notes the class of the dialog opened and closes it so that PrmBtnClick returns.
  qv::test::on_next_modal([&](QWidget* modal) {
    shown = modal->metaObject()->className();
    modal->close();
  });
  form_->PrmBtnClick();
  EXPECT_EQ(shown, "qv::TParameterUI");
  // Opening the parameters loaded the selected entry's records.
  EXPECT_TRUE(form_->session().queue().entry(0).records->IsLoaded());

  // Without mini.prop the second project's records cannot load: a message is shown and the records
  // stay unloaded.
  std::filesystem::remove(broken.file("mini.prop"));
  click_row("ProjectList", 1);
  form_->PrmBtnClick();
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"Failed to read project file."});
  EXPECT_FALSE(form_->session().queue().entry(1).records->IsLoaded());
}

}  // namespace
}  // namespace qv::relayjob::test
