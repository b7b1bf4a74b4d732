// The display language of a program and the English twins of its Japanese
// messages. Every text is written in Japanese in the code and that text is
// the key of its translation; questions are asked through ShowMessageDialog,
// which captions the dialog in the program's language.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/language/dialogs.h"
#include "common/language/message_pair.h"

namespace qv {

// The two start-up failures. They are shown in English whatever the
// language and never pass through the translation table.
inline constexpr char kAvsenvOpenFailedText[] = "Could not open avsenv file.";
inline constexpr char kLanguageSettingFailedText[] = "Incorrect language setting.";

// Name of the language file in the installation root.
inline constexpr char kLanguageFileName[] = "avsenv";

class Localize {
 public:
  // Language codes of GetLanguage.
  static constexpr int32_t kUnknown = -1;
  static constexpr int32_t kJapanese = 0;
  static constexpr int32_t kEnglish = 1;

  // Reads the language from the first line of the file that has at least 9
  // characters and begins with "XP_LANG=": "japanese" gives Japanese, "C"
  // English, anything else kUnknown. Lines end at a line feed; one carriage
  // return before it is dropped. 0 when the file cannot be opened or read
  // (not a regular file, a read error), else 1 (also when no line matched).
  // The language is kUnknown until then.
  int ReadLanguageFile(const std::string& path);

  // kUnknown, kJapanese or kEnglish.
  int32_t GetLanguage() const { return language_; }

  // The value after "XP_LANG=" as read ("" until a line matched).
  const std::string& language_name() const { return language_name_; }

  // Stores the translation of a key; a key stored again gets the new one.
  void AddMessage(std::string_view key, std::string_view translation);
  // Stores the English twin of every pair.
  void AddMessages(std::span<const MessagePair> pairs);

  // The stored translation of `key`, or the key itself when there is none.
  std::string Translate(std::string_view key) const;

  // Shows the translation of `key` in a modal message dialog of `kind` with
  // `buttons`, and returns its modal result (kResultYes, ...). In English
  // the title and every button carry their English caption; otherwise the
  // toolkit's defaults stay. A question whose Yes destroys work (stops a
  // run, drops a schedule, overwrites a project) passes DialogButton::No as
  // `default_button`, so that Enter alone destroys nothing.
  int ShowMessageDialog(Dialogs& dialogs, std::string_view key, DialogKind kind, DialogButtons buttons,
                        std::optional<DialogButton> default_button = std::nullopt) const;

 private:
  int32_t language_ = kUnknown;
  std::string language_name_;
  std::unordered_map<std::string, std::string> messages_;
};

// The language file of the program in `program_folder`: "avsenv" in the
// installation root, two folders above it, as an absolute path without "."
// or ".." segments.
std::string language_file_path_of(const std::string& program_folder);

// The start-up check of every program: reads the language file and, when it
// cannot be opened or names no known language, shows the English failure
// text in an error box. True when the program can go on.
bool check_language_file(Localize& localize, const std::string& path, Dialogs& dialogs);

}  // namespace qv
