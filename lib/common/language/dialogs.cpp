/*
 * Maps dialog buttons to their modal codes and maps kinds and buttons to their default Japanese
 * captions. It then assembles a default MessageDialogRequest from those pieces.
 */
#include "common/language/dialogs.h"

#include <utility>

namespace qv {

int modal_result(DialogButton button) {
  switch (button) {
    case DialogButton::Yes: return kResultYes;
    case DialogButton::No: return kResultNo;
    case DialogButton::OK: return kResultOK;
    case DialogButton::Cancel: return kResultCancel;
  }
  // Reached only for a value outside the enum, which is answered like a dialog closed without a
  // button.
  return kResultCancel;
}

std::string default_dialog_title(DialogKind kind) {
  switch (kind) {
    case DialogKind::Warning: return "警告";
    case DialogKind::Error: return "エラー";
    case DialogKind::Information: return "情報";
    case DialogKind::Confirmation: return "確認";
    // The custom kind has no default title; an empty title stands for the program's own name.
    case DialogKind::Custom: return "";
  }
  return "";
}

std::string default_button_caption(DialogButton button) {
  switch (button) {
    case DialogButton::Yes: return "はい";
    case DialogButton::No: return "いいえ";
    case DialogButton::OK: return "OK";
    case DialogButton::Cancel: return "キャンセル";
  }
  return "";
}

MessageDialogRequest default_message_dialog(std::string text, DialogKind kind, DialogButtons buttons) {
  MessageDialogRequest request;
  request.text = std::move(text);
  request.title = default_dialog_title(kind);
  request.kind = kind;
  // Walking this fixed list, not the set, gives the order Yes, No, OK, Cancel however the caller
  // wrote the set, since DialogButtons keeps only bits.
  for (DialogButton b : {DialogButton::Yes, DialogButton::No, DialogButton::OK, DialogButton::Cancel})
    if (buttons.contains(b)) request.buttons.push_back({b, default_button_caption(b)});
  return request;
}

}  // namespace qv
