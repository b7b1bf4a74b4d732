// The dialogs a form shows: message dialogs that ask, plain notice boxes and
// file choosers. Forms receive a Dialogs object instead of calling a GUI
// toolkit, so the programs pass the Qt implementation (forms/qt_dialogs.h)
// and tests a scripted one that answers from a queue.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace qv {

// The kind of a message dialog; it picks the icon and the default caption.
enum class DialogKind { Warning, Error, Information, Confirmation, Custom };

// A button of a message dialog.
enum class DialogButton { Yes, No, OK, Cancel };

// The modal results of a message dialog: the code of the button pressed.
// A dialog closed without pressing a button answers kResultCancel.
inline constexpr int kResultOK = 1;
inline constexpr int kResultCancel = 2;
inline constexpr int kResultYes = 6;
inline constexpr int kResultNo = 7;

// The modal result that pressing `button` gives.
int modal_result(DialogButton button);

// A set of message-dialog buttons, e.g. {DialogButton::Yes, DialogButton::No}.
class DialogButtons {
 public:
  constexpr DialogButtons(std::initializer_list<DialogButton> buttons) {
    for (DialogButton b : buttons) bits_ |= bit(b);
  }
  constexpr bool contains(DialogButton b) const { return (bits_ & bit(b)) != 0; }

 private:
  static constexpr unsigned bit(DialogButton b) { return 1u << static_cast<unsigned>(b); }
  unsigned bits_ = 0;
};

struct DialogButtonCaption {
  DialogButton button;
  std::string caption;
};

// Everything a message dialog shows. An empty title stands for the
// program's own name (the caption a custom dialog gets).
struct MessageDialogRequest {
  std::string text;
  std::string title;
  DialogKind kind = DialogKind::Custom;
  std::vector<DialogButtonCaption> buttons;  // in the order they are shown
  // The button that Enter presses; none leaves the toolkit's choice.
  std::optional<DialogButton> default_button;
};

// The toolkit's default caption of a dialog kind and of a button: the
// Japanese ones of the suite's desktop ("警告", "はい", ...); empty for the
// custom kind.
std::string default_dialog_title(DialogKind kind);
std::string default_button_caption(DialogButton button);

// A request with the default title and captions: the buttons of `buttons`
// in the toolkit's order Yes, No, OK, Cancel.
MessageDialogRequest default_message_dialog(std::string text, DialogKind kind, DialogButtons buttons);

// What a file chooser starts with. `filter` pairs descriptions and patterns
// as "QV Project(*.sys)|*.sys|All(*.*)|*.*" (patterns separated by ';');
// `folder` is the folder shown first and `name` the file name proposed
// (both may be empty).
struct FileChoiceRequest {
  std::string title;
  std::string filter;
  std::string folder;
  std::string name;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // Shows a modal message dialog and returns the modal result of the button
  // pressed (kResultOK, kResultCancel, kResultYes or kResultNo).
  virtual int message_dialog(const MessageDialogRequest& request) = 0;

  // Shows a notice with one OK button: a plain box for the custom kind, an
  // error box for the error kind and so on; the title is the program's name.
  virtual void message_box(const std::string& text, DialogKind kind = DialogKind::Custom) = 0;

  // Shows a notice as message_box does, and in it `details` (a long list,
  // say), which the user opens from the box, scrolls through and copies.
  virtual void message_box_with_details(const std::string& text, const std::string& details,
                                        DialogKind kind = DialogKind::Custom) = 0;

  // Lets the user pick one existing file: its path, or "" when cancelled.
  virtual std::string open_file(const FileChoiceRequest& request) = 0;

  // Lets the user pick existing files: their paths in the chooser's order,
  // or none when cancelled.
  virtual std::vector<std::string> open_files(const FileChoiceRequest& request) = 0;

  // Lets the user name a file to write: its path, or "" when cancelled.
  virtual std::string save_file(const FileChoiceRequest& request) = 0;
};

}  // namespace qv
