// The client's main form on an installation root of its own, with scripted
// dialogs, a stand-in server on loopback and pauses that are recorded instead
// of waited out.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "client_fixture.h"
#include "relayjob/main_form.h"
#include "relayjob/wire_fixture.h"
#include "sample_project/cube_project.h"
#include "standin_server/standin_server.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

namespace qv::relayjob::test {

class RelayFormTest : public ::testing::Test {
 protected:
  explicit RelayFormTest(const std::string& language = "C", int receive_buffer = 0)
      : root_(language), server_(0, receive_buffer) {
    qv::test::qt_application();
  }

  void SetUp() override { ASSERT_TRUE(server_.is_listening()); }

  void TearDown() override {
    if (form_) {
      form_->session().connection().disconnect();
      form_.reset();
    }
  }

  // Makes and shows the form, with the fixture's dialogs unless others are
  // given.
  ::relayjob::TMainForm& make_form(Dialogs* dialogs = nullptr) {
    ::relayjob::FormOptions options;
    options.program_folder = root_.program_folder();
    options.dialogs = dialogs ? dialogs : &dialogs_;
    options.limits = fast_limits();
    options.sleep = [this](int ms) { sleeps_.push_back(ms); };
    form_ = std::make_unique<::relayjob::TMainForm>(options);
    if (form_->started()) form_->show();
    return *form_;
  }

  template <typename T>
  T* control(const char* name) {
    T* found = form_->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  QPushButton* button(const char* name) { return control<QPushButton>(name); }
  QString text(const char* name) { return control<QWidget>(name)->property("text").toString(); }

  // Types the stand-in server's address into the edits and connects.
  void connect_form() {
    control<QLineEdit>("ServerStr")->setText("127.0.0.1");
    control<QLineEdit>("PortStr")->setText(QString::number(server_.port()));
    button("ConnectBtn")->click();
    ASSERT_TRUE(form_->session().connection().connected()) << ::testing::PrintToString(dialogs_.texts());
  }

  // A new project that passes the can-add tests, in a folder of its own
  // that lives as long as the test.
  std::string new_project(int restart_level = 1) {
    project_folders_.push_back(std::make_unique<qv::test::TempFolder>());
    return write_ready_project(*project_folders_.back(), restart_level);
  }
  const qv::test::TempFolder& project_folder(std::size_t index) { return *project_folders_.at(index); }

  // The sample project of a first run ("cube.sys", its density floor on),
  // meshed with `cells` cells a side, in a folder of its own that lives as
  // long as the test.
  std::string new_sample(int cells = 4) {
    project_folders_.push_back(std::make_unique<qv::test::TempFolder>());
    const std::string base = project_folders_.back()->file("cube");
    EXPECT_TRUE(sample::write_cube_project(base, {cells}));
    return base + ".sys";
  }

  // Makes the form, connects and queues `count` new projects; their paths.
  std::vector<std::string> connect_with_queue(int count) {
    make_form();
    connect_form();
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
      paths.push_back(new_project());
      add_project(paths.back());
    }
    return paths;
  }

  // Chooses `project` with the project button and adds it.
  void add_project(const std::string& project) {
    dialogs_.chosen_files.push_back({project});
    control<QAbstractButton>("InBtn")->click();
    ASSERT_TRUE(button("AddBtn")->isEnabled()) << project;
    button("AddBtn")->click();
  }

  // Clicks line `row` of a list box.
  void click_row(const char* list_name, int row) {
    QListWidget* list = control<QListWidget>(list_name);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
  }

  // The lines of a memo.
  std::vector<std::string> memo_lines(const char* name) {
    std::vector<std::string> lines;
    for (const QString& line : control<QPlainTextEdit>(name)->toPlainText().split('\n')) lines.push_back(line.toStdString());
    return lines;
  }

  bool timer_active() { return form_->findChild<QTimer*>("SyncTimer")->isActive(); }

  InstallRoot root_;
  qv::test::ScriptedDialogs dialogs_;
  standin::StandinServer server_;
  std::vector<int> sleeps_;
  std::vector<std::unique_ptr<qv::test::TempFolder>> project_folders_;
  std::unique_ptr<::relayjob::TMainForm> form_;
};

}  // namespace qv::relayjob::test
