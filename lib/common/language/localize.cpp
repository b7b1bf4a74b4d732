/*
 * Reads the display language from the language file and keeps a table from Japanese keys to
 * translations. It shows message dialogs captioned in English when the language is English.
 * check_language_file runs ReadLanguageFile first; GetLanguage and ShowMessageDialog depend on
 * what that read stored.
 */
#include "common/language/localize.h"

#include <filesystem>

#include "platform/files/line_reader.h"

namespace qv {
namespace {

constexpr std::string_view kLanguageKey = "XP_LANG=";
// No language name comes near this; a longer line is cut here and names no
// known language.
constexpr std::size_t kMaxLanguageLineBytes = 4095;

std::string english_title(DialogKind kind) {
  switch (kind) {
    case DialogKind::Warning: return "Warning";
    case DialogKind::Error: return "Error";
    case DialogKind::Information: return "Information";
    case DialogKind::Confirmation: return "Confirmation";
    case DialogKind::Custom: break;
  }
  // Custom falls through to the default title, which is empty.
  return default_dialog_title(kind);
}

std::string english_caption(DialogButton button) {
  switch (button) {
    case DialogButton::Yes: return "Yes";
    case DialogButton::No: return "No";
    case DialogButton::OK: return "OK";
    case DialogButton::Cancel: return "Cancel";
  }
  return default_button_caption(button);
}

}  // namespace

int Localize::ReadLanguageFile(const std::string& path) {
  // Reset first, so a failed or unmatched read leaves kUnknown and no name, never an earlier
  // file's result.
  language_ = kUnknown;
  language_name_.clear();
  LineReader in(path);
  if (!in.is_open()) return 0;
  std::string line;
  while (in.next(line, kMaxLanguageLineBytes) != LineRead::End) {
    // A bare "XP_LANG=" is skipped, so the stored value is never empty; "XP_LANG=C", at 9 bytes,
    // is the shortest line that counts.
    if (line.size() <= kLanguageKey.size() || !line.starts_with(kLanguageKey)) continue;
    language_name_ = line.substr(kLanguageKey.size());
    if (language_name_ == "japanese")
      language_ = kJapanese;
    else if (language_name_ == "C")
      language_ = kEnglish;
    // Only the first matching line counts, even when its value names no known language.
    break;
  }
  // A read error before the language line: the file could not be read.
  if (in.failed()) {
    language_ = kUnknown;
    language_name_.clear();
    return 0;
  }
  // Also 1 when no line matched; check_language_file then rejects the kUnknown language.
  return 1;
}

void Localize::AddMessage(std::string_view key, std::string_view translation) {
  messages_.insert_or_assign(std::string(key), std::string(translation));
}

void Localize::AddMessages(std::span<const MessagePair> pairs) {
  for (const MessagePair& pair : pairs) AddMessage(pair.japanese, pair.english);
}

std::string Localize::Translate(std::string_view key) const {
  auto found = messages_.find(std::string(key));
  // A key without a translation comes back as itself, so untranslated text stays in Japanese.
  return found != messages_.end() ? found->second : std::string(key);
}

// Captions are set by each button's role, so every button shows its own
// name whatever the set of buttons.
int Localize::ShowMessageDialog(Dialogs& dialogs, std::string_view key, DialogKind kind, DialogButtons buttons,
                                std::optional<DialogButton> default_button) const {
  MessageDialogRequest request = default_message_dialog(Translate(key), kind, buttons);
  request.default_button = default_button;
  // Only English replaces the captions; Japanese and kUnknown keep the defaults that
  // default_message_dialog set.
  if (language_ == kEnglish) {
    request.title = english_title(kind);
    for (DialogButtonCaption& b : request.buttons) b.caption = english_caption(b.button);
  }
  return dialogs.message_dialog(request);
}

std::string language_file_path_of(const std::string& program_folder) {
  // A program folder "/opt/qv/bin/tool" gives the root "/opt/qv" and the path "/opt/qv/avsenv". A
  // relative folder is first made absolute against the current directory.
  const std::filesystem::path root = std::filesystem::absolute(program_folder + "/../..").lexically_normal();
  return (root / kLanguageFileName).string();
}

bool check_language_file(Localize& localize, const std::string& path, Dialogs& dialogs) {
  // The failure texts go to the box untranslated, because no language is known yet.
  if (localize.ReadLanguageFile(path) == 0) {
    dialogs.message_box(kAvsenvOpenFailedText, DialogKind::Error);
    return false;
  }
  if (localize.GetLanguage() < 0) {
    dialogs.message_box(kLanguageSettingFailedText, DialogKind::Error);
    return false;
  }
  return true;
}

}  // namespace qv
