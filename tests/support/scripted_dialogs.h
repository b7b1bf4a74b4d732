// Dialogs for tests: answers come from queues the test fills beforehand,
// and every dialog shown is recorded for the test to read back. A dialog
// with no answer queued fails the test (and answers Cancel / nothing).
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/language/dialogs.h"

namespace qv::test {

class ScriptedDialogs : public Dialogs {
 public:
  enum class What { MessageDialog, MessageBox, OpenFile, OpenFiles, SaveFile };

  struct Call {
    What what;
    DialogKind kind = DialogKind::Custom;
    std::string text;                          // message dialogs and boxes
    std::string details;                       // boxes with details
    std::string title;                         // message dialogs and choosers
    std::vector<DialogButtonCaption> buttons;  // message dialogs
    FileChoiceRequest choice;                  // choosers
    std::optional<DialogButton> default_button;  // message dialogs
  };

  // Answers, used in order: modal results for message dialogs, chosen paths
  // for choosers (an empty list is a cancelled chooser).
  std::deque<int> answers;
  std::deque<std::vector<std::string>> chosen_files;

  // Runs while each message dialog is up, before it answers (a user who
  // takes a while to decide, say).
  std::function<void()> while_asking;

  // Every dialog shown, in order.
  std::vector<Call> calls;

  // The texts of the message boxes and dialogs shown, in order.
  std::vector<std::string> texts() const {
    std::vector<std::string> result;
    for (const Call& call : calls)
      if (call.what == What::MessageDialog || call.what == What::MessageBox) result.push_back(call.text);
    return result;
  }

  int message_dialog(const MessageDialogRequest& request) override {
    calls.push_back({What::MessageDialog, request.kind, request.text, "", request.title, request.buttons, {},
                     request.default_button});
    if (while_asking) while_asking();
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected message dialog: " << request.text;
      return kResultCancel;
    }
    int answer = answers.front();
    answers.pop_front();
    return answer;
  }

  void message_box(const std::string& text, DialogKind kind) override {
    calls.push_back({What::MessageBox, kind, text, "", "", {}, {}, {}});
  }

  void message_box_with_details(const std::string& text, const std::string& details, DialogKind kind) override {
    calls.push_back({What::MessageBox, kind, text, details, "", {}, {}, {}});
  }

  std::string open_file(const FileChoiceRequest& request) override {
    std::vector<std::string> paths = choose(What::OpenFile, request);
    return paths.empty() ? std::string() : paths.front();
  }

  std::vector<std::string> open_files(const FileChoiceRequest& request) override {
    return choose(What::OpenFiles, request);
  }

  std::string save_file(const FileChoiceRequest& request) override {
    std::vector<std::string> paths = choose(What::SaveFile, request);
    return paths.empty() ? std::string() : paths.front();
  }

 private:
  std::vector<std::string> choose(What what, const FileChoiceRequest& request) {
    calls.push_back({what, DialogKind::Custom, "", "", request.title, {}, request, {}});
    if (chosen_files.empty()) {
      ADD_FAILURE() << "unexpected file chooser: " << request.title;
      return {};
    }
    std::vector<std::string> paths = std::move(chosen_files.front());
    chosen_files.pop_front();
    return paths;
  }
};

}  // namespace qv::test
