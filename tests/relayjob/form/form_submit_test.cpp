// Submitting the queue: the solver input, the schedule request with its
// retries and what is left afterwards.
#include <QLabel>

#include <filesystem>

#include "form_fixture.h"
#include "project/solver/exe_file_writer.h"

namespace qv::relayjob::test {
namespace {

using qv::test::read_bytes;
using qv::test::TempFolder;

TEST_F(RelayFormTest, ExecuteSubmitsEachProjectWithItsLevelAndFiles) {
  TempFolder plain, restart;
  const std::string p1 = write_ready_project(plain, 1);
  const std::string p3 = write_ready_project(restart, 3);
  make_form();
  connect_form();
  add_project(p1);
  add_project(p3);
  button("ExecuteBtn")->click();
  EXPECT_TRUE(dialogs_.texts().empty()) << ::testing::PrintToString(dialogs_.texts());
  // Each project's model is noted for its results, in the work folder.
  const std::vector<SubmissionStamp> noted = {{p1, model_stamp(p1)}, {p3, model_stamp(p3)}};
  EXPECT_EQ(form_->session().stamps().stamps(), noted);
  EXPECT_EQ(read_submission_stamps(root_.file("temp_batch/relayjob_stamps.qvstamp")), noted);

  // The server's thread may still be taking in the last file.
  ASSERT_TRUE(server_.wait_until([&] { return server_.uploads().size() == 2u; }, 10000));
  std::vector<standin::Upload> uploads = server_.uploads();
  EXPECT_EQ(uploads[0].command, "##$$SVCOMM_ADDSCHE 1");
  EXPECT_EQ(uploads[0].path, p1);
  EXPECT_EQ(uploads[1].command, "##$$SVCOMM_ADDSCHE 3");
  EXPECT_EQ(uploads[1].path, p3);
  // The solver input is the library writer's output for each project.
  TempFolder expected;
  ASSERT_EQ(make_exe_file(p1, expected.file("p1.binp")), 1);
  ASSERT_EQ(make_exe_file(p3, expected.file("p3.binp")), 1);
  ASSERT_EQ(uploads[0].files.size(), 1u);
  EXPECT_EQ(uploads[0].files[0], read_bytes(expected.file("p1.binp")));
  ASSERT_EQ(uploads[1].files.size(), 4u);
  EXPECT_EQ(uploads[1].files[0], read_bytes(expected.file("p3.binp")));
  EXPECT_EQ(uploads[1].files[1], read_bytes(restart.file("mini.rst")));
  EXPECT_EQ(uploads[1].files[2], read_bytes(restart.file("mini.sol")));
  EXPECT_EQ(uploads[1].files[3], read_bytes(restart.file("mini.shl")));
  // The solver input's own name never goes on the wire.
  EXPECT_EQ(server_.transcript().find("EXEC.BINP"), std::string::npos);

  EXPECT_EQ(form_->session().queue().count(), 0);
  EXPECT_EQ(control<QListWidget>("ProjectList")->count(), 0);
  EXPECT_FALSE(std::filesystem::exists(form_->folders().solver_input_path));
  EXPECT_FALSE(std::filesystem::exists(root_.file("temp_batch/EXEC.BINP")));
  EXPECT_TRUE(timer_active());
  EXPECT_FALSE(form_->busy());
  EXPECT_TRUE(sleeps_.empty());
}

TEST_F(RelayFormTest, SolverInputFailureEmptiesTheQueueAndLeavesThePollOff) {
  const std::vector<std::string> queued = connect_with_queue(3);
  std::filesystem::remove(project_folder(1).file("mini.geom"));  // b's records can no longer load
  button("ExecuteBtn")->click();
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"Failed to generate solver input file."});
  ASSERT_TRUE(server_.wait_until([&] { return server_.uploads().size() == 1u; }, 10000));
  EXPECT_EQ(server_.uploads()[0].path, queued[0]);
  // The model of the project whose solver input failed is not kept: it was
  // never submitted.
  EXPECT_EQ(form_->session().stamps().stamps(),
            (std::vector<SubmissionStamp>{{queued[0], model_stamp(queued[0])}}));
  EXPECT_EQ(form_->session().queue().count(), 0);
  EXPECT_TRUE(form_->session().connection().connected());
  EXPECT_FALSE(timer_active());
  EXPECT_FALSE(form_->busy());
}

TEST_F(RelayFormTest, SolverInputWriteIsTriedThreeTimes) {
  TempFolder a;
  const std::string pa = write_ready_project(a);
  make_form();
  connect_form();
  add_project(pa);
  // The work folder is gone: every write fails.
  std::filesystem::remove_all(root_.file("temp_batch"));
  button("ExecuteBtn")->click();
  EXPECT_EQ(sleeps_, (std::vector<int>{1000, 1000}));
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"Failed to generate solver input file."});
  EXPECT_TRUE(server_.uploads().empty());
}

TEST_F(RelayFormTest, RefusedSubmissionIsTriedTenTimesThenTheConnectionDrops) {
  TempFolder a;
  const std::string pa = write_ready_project(a, 3);
  a.write("mini.rst", restart_bytes(1, "wrong version"));
  make_form();
  connect_form();
  add_project(pa);
  button("ExecuteBtn")->click();
  EXPECT_EQ(sleeps_, std::vector<int>(10, 2000));
  std::vector<std::string> expected(10, "Restart file version does not match.");
  expected.push_back("Command transmission failed(command_send_addsche)");
  EXPECT_EQ(dialogs_.texts(), expected);
  EXPECT_FALSE(form_->session().connection().connected());
  EXPECT_EQ(text("ConnectStr"), "Status : Not connected");
  EXPECT_TRUE(button("ConnectBtn")->isEnabled());
  EXPECT_FALSE(timer_active());
  EXPECT_EQ(form_->session().queue().count(), 0);
  EXPECT_FALSE(std::filesystem::exists(form_->folders().solver_input_path));
  // Nothing of it went out: its model is not kept.
  EXPECT_TRUE(form_->session().stamps().stamps().empty());
}

// A dialogs stand-in that asks the form to close while it shows a notice,
// as a user may while a message box of an exchange is open.
class ClosingDialogs : public qv::test::ScriptedDialogs {
 public:
  void message_box(const std::string& text, DialogKind kind) override {
    ScriptedDialogs::message_box(text, kind);
    if (form && form->busy() && !closed_once) {
      closed_once = true;
      lamp = form->findChild<QWidget*>("CommunBar")->palette().color(QPalette::Window);
      form->close();
      end_text = form->findChild<QLabel*>("EndStr")->text().toStdString();
    }
  }
  ::relayjob::TMainForm* form = nullptr;
  bool closed_once = false;
  QColor lamp;  // the connection lamp while the exchange ran
  std::string end_text;
};

TEST_F(RelayFormTest, CloseDuringAnExchangeWaitsForItsEnd) {
  TempFolder a;
  const std::string pa = write_ready_project(a, 3);
  a.write("mini.rst", restart_bytes(1, "wrong version"));
  ClosingDialogs closing;
  closing.form = &make_form(&closing);
  control<QLineEdit>("ServerStr")->setText("127.0.0.1");
  control<QLineEdit>("PortStr")->setText(QString::number(server_.port()));
  button("ConnectBtn")->click();
  closing.chosen_files.push_back({pa});
  control<QAbstractButton>("InBtn")->click();
  button("AddBtn")->click();
  closing.answers.push_back(kResultYes);
  button("ExecuteBtn")->click();
  // The close waited: every attempt ran, then the close asked its question.
  EXPECT_TRUE(closing.closed_once);
  EXPECT_EQ(closing.end_text, "Termination process in progress");
  EXPECT_EQ(closing.lamp, QColor(0, 255, 0));
  EXPECT_EQ(control<QWidget>("CommunBar")->palette().color(QPalette::Window), QColor(Qt::black));
  EXPECT_EQ(sleeps_.size(), 10u);
  EXPECT_TRUE(form_->isVisible());
  QApplication::processEvents();
  EXPECT_FALSE(form_->isVisible());
  ASSERT_FALSE(closing.calls.empty());
  EXPECT_EQ(closing.calls.back().what, qv::test::ScriptedDialogs::What::MessageDialog);
  EXPECT_EQ(closing.calls.back().text, "Do you finish this program?");
}

// A server that stops reading early: a large restart upload stalls.
class StalledUploadTest : public RelayFormTest {
 protected:
  StalledUploadTest() : RelayFormTest("C", 4096) {}
};

TEST_F(StalledUploadTest, BrokenUploadEndsTheRetriesAtOnce) {
  TempFolder a;
  const std::string pa = write_ready_project(a, 3);
  a.write("mini.rst", restart_bytes(2, std::string(std::size_t{32} << 20, 'r')));
  make_form();
  connect_form();
  add_project(pa);
  server_.stall_after_bytes(server_.bytes_received() + 64 * 1024);
  button("ExecuteBtn")->click();
  EXPECT_TRUE(sleeps_.empty());
  std::vector<std::string> texts = dialogs_.texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "Failed to transmit data of file (.RST).");
  EXPECT_EQ(texts[1], "Command transmission failed(command_send_addsche)");
  EXPECT_FALSE(form_->session().connection().connected());
  EXPECT_EQ(form_->session().queue().count(), 0);
  // The server may have taken the job: its model is kept for it.
  EXPECT_EQ(form_->session().stamps().stamps(), (std::vector<SubmissionStamp>{{pa, model_stamp(pa)}}));
}

}  // namespace
}  // namespace qv::relayjob::test
