// The image importer's main form, offscreen, in an installation root of its
// own (root/bin/slicebuild with the language file two folders above), with
// scripted dialogs or the programs' own.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "slicebuild/main_form.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

namespace slicebuild::test {

class FormTest : public ::testing::Test {
 protected:
  // A shown form whose language file says `language` ("" writes none).
  // With `qt_dialogs` it shows the programs' real dialogs, which take the
  // focus from the form as they do at a desktop.
  TMainForm& open(const std::string& language = "C", bool qt_dialogs = false) {
    qv::test::qt_application();
    form.reset();
    const std::string program = root() + "/bin/slicebuild";
    std::filesystem::create_directories(program);
    std::filesystem::remove(root() + "/avsenv");
    if (!language.empty()) std::ofstream(root() + "/avsenv") << "XP_LANG=" << language << "\n";
    dialogs.calls.clear();
    form = std::make_unique<TMainForm>(program, qt_dialogs ? nullptr : &dialogs, 2);
    form->show();
    QCoreApplication::processEvents();
    return *form;
  }

  std::string root() const { return temp.file("root é"); }

  // Chooses `paths` with the browse button.
  void choose_images(const std::vector<std::string>& paths) {
    dialogs.chosen_files.push_back(paths);
    form->InputBrows->click();
  }

  void TearDown() override {
    if (form) form->close();
  }

  qv::test::TempFolder temp;
  qv::test::ScriptedDialogs dialogs;
  std::unique_ptr<TMainForm> form;
};

}  // namespace slicebuild::test
