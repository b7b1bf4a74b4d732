/*
 * Checks Localize: reading the language from an XP_LANG line in the language file, translating
 * keys through a table filled by AddMessage, and showing message dialogs whose title and button
 * captions follow the language. ReadLanguageFile returns 1 when the file could be read and 0 when
 * it could not, and GetLanguage then gives 0 for "japanese", 1 for "C" and -1 for anything else,
 * including no language read. Dialogs go through ScriptedDialogs, which records each call and
 * returns its queued answers in order. The start-up check, with its English error boxes, and the
 * path of the language file are covered too.
 */
#include "common/language/localize.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "support/unreadable_paths.h"

namespace qv {
namespace {

using test::ScriptedDialogs;
using test::TempFolder;

// One language file row; name becomes the test's name, and language_name is the raw value kept
// from the file.
struct LanguageCase {
  const char* name;
  std::string content;
  int32_t language;
  std::string language_name;
};

class LanguageFile : public testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageFile, GivesLanguage) {
  TempFolder dir;
  Localize localize;
  ASSERT_EQ(localize.ReadLanguageFile(dir.write("avsenv", GetParam().content)), 1);
  EXPECT_EQ(localize.GetLanguage(), GetParam().language);
  EXPECT_EQ(localize.language_name(), GetParam().language_name);
}

// The rows show the rules: the value is matched by exact bytes with only a trailing CR removed,
// the key must start its line, a key with an empty value is skipped, and the first non-empty value
// decides even when it is unknown.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageFile,
    testing::Values(LanguageCase{"Japanese", "XP_LANG=japanese\n", 0, "japanese"},
                    LanguageCase{"English", "XP_LANG=C\n", 1, "C"},
                    LanguageCase{"EnglishWithCrLf", "XP_LANG=C\r\n", 1, "C"},
                    LanguageCase{"EnglishWithoutLineEnd", "OTHER=1\nXP_LANG=C", 1, "C"},
                    LanguageCase{"LowerCaseC", "XP_LANG=c\n", -1, "c"},
                    LanguageCase{"CapitalJapanese", "XP_LANG=Japanese\n", -1, "Japanese"},
                    LanguageCase{"BlankBeforeValue", "XP_LANG= C\n", -1, " C"},
                    LanguageCase{"BlankAfterValue", "XP_LANG=C \n", -1, "C "},
                    LanguageCase{"BlankBeforeKeyDoesNotMatch", " XP_LANG=C\n", -1, ""},
                    LanguageCase{"KeyAloneIsTooShort", "XP_LANG=\nXP_LANG=japanese\n", 0, "japanese"},
                    LanguageCase{"KeyAloneWithCrIsTooShort", "XP_LANG=\r\nXP_LANG=C\r\n", 1, "C"},
                    LanguageCase{"FirstMatchingLineOnly", "PATH=/bin\nXP_LANG=C\nXP_LANG=japanese\n", 1, "C"},
                    LanguageCase{"UnknownFirstValueStopsReading", "XP_LANG=fr\nXP_LANG=C\n", -1, "fr"},
                    LanguageCase{"NoMatchingLine", "PATH=/bin\nLANG=C\n", -1, ""},
                    LanguageCase{"EmptyFile", "", -1, ""}),
    [](const testing::TestParamInfo<LanguageCase>& info) { return info.param.name; });

// A missing file gives 0 and clears both the language and its name, so a value read earlier does
// not carry over.
TEST(Localize, MissingFileGivesZeroAndForgetsEarlierLanguage) {
  TempFolder dir;
  Localize localize;
  EXPECT_EQ(localize.GetLanguage(), -1);
  ASSERT_EQ(localize.ReadLanguageFile(dir.write("avsenv", "XP_LANG=C\n")), 1);
  ASSERT_EQ(localize.GetLanguage(), 1);
  EXPECT_EQ(localize.ReadLanguageFile(dir.file("missing")), 0);
  EXPECT_EQ(localize.GetLanguage(), -1);
  EXPECT_EQ(localize.language_name(), "");
}

TEST(Localize, UnreadablePathGivesZeroAndForgetsEarlierLanguage) {
  TempFolder dir;
  test::UnreadablePaths unreadable;
  // Every kind of unreadable path must clear the earlier language just as a missing file does.
  for (const test::UnreadablePath& p : unreadable.all()) {
    SCOPED_TRACE(p.kind);
    Localize localize;
    ASSERT_EQ(localize.ReadLanguageFile(dir.write("avsenv", "XP_LANG=C\n")), 1);
    EXPECT_EQ(test::read_without_waiting(p.path, [&] { return localize.ReadLanguageFile(p.path); }), 0);
    EXPECT_EQ(localize.GetLanguage(), -1);
    EXPECT_EQ(localize.language_name(), "");
  }
}

// The start-up check shows the two English failure texts in an error box.
TEST(Localize, StartUpCheckReportsFailuresInEnglish) {
  TempFolder dir;
  struct Case {
    std::string path;
    bool passes;
    std::string shown;
  } cases[] = {
      {dir.file("missing"), false, kAvsenvOpenFailedText},
      {dir.write("empty", ""), false, kLanguageSettingFailedText},
      {dir.write("lower", "XP_LANG=c\n"), false, kLanguageSettingFailedText},
      {dir.write("japanese", "XP_LANG=japanese\n"), true, ""},
      {dir.write("english", "XP_LANG=C\r\n"), true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Localize localize;
    // Both texts are given translations, yet the box must show the English constant, proving the
    // start-up check does not translate them.
    localize.AddMessage(kAvsenvOpenFailedText, "translated");
    localize.AddMessage(kLanguageSettingFailedText, "translated");
    ScriptedDialogs dialogs;
    // A file that cannot be opened shows the open text; one that opens but yields no known
    // language, even an empty one, shows the setting text; either way exactly one error box
    // appears.
    EXPECT_EQ(check_language_file(localize, c.path, dialogs), c.passes);
    if (c.passes) {
      EXPECT_TRUE(dialogs.calls.empty());
    } else {
      ASSERT_EQ(dialogs.calls.size(), 1u);
      EXPECT_EQ(dialogs.calls[0].what, ScriptedDialogs::What::MessageBox);
      EXPECT_EQ(dialogs.calls[0].kind, DialogKind::Error);
      EXPECT_EQ(dialogs.calls[0].text, c.shown);
    }
  }
  // The English texts are fixed here because the boxes show them exactly as written.
  EXPECT_STREQ(kAvsenvOpenFailedText, "Could not open avsenv file.");
  EXPECT_STREQ(kLanguageSettingFailedText, "Incorrect language setting.");
}

TEST(Localize, TheLanguageFileLiesTwoFoldersAboveTheProgram) {
  EXPECT_EQ(language_file_path_of("/opt/qv/bin/slicebuild"), "/opt/qv/avsenv");
  // The trailing slash and the dot segments are resolved first, so each path gives the program's
  // folder's parent.
  EXPECT_EQ(language_file_path_of("/opt/qv/bin/slicebuild/"), "/opt/qv/avsenv");
  EXPECT_EQ(language_file_path_of("/opt/qv/bin/./x/../slicebuild"), "/opt/qv/avsenv");
}

TEST(Localize, TranslationTable) {
  Localize localize;
  // An unregistered key comes back unchanged.
  EXPECT_EQ(localize.Translate("終了しますか？"), "終了しますか？");
  localize.AddMessage("終了しますか？", "Quit?");
  // Registering a key again replaces its earlier text.
  localize.AddMessage("終了しますか？", "Do you want to quit?");
  localize.AddMessage("終了", "Quit");
  // Consulted whatever the language, even before the language file is read.
  EXPECT_EQ(localize.Translate("終了しますか？"), "Do you want to quit?");
  EXPECT_EQ(localize.Translate("終了"), "Quit");
  // Keys match by their exact bytes only.
  EXPECT_EQ(localize.Translate("終了 "), "終了 ");
  // Eight bytes: six for the two characters, then a NUL and "x"; the key is not cut at the NUL.
  EXPECT_EQ(localize.Translate(std::string("終了\0x", 8)), std::string("終了\0x", 8));
  EXPECT_EQ(localize.Translate(""), "");
}

struct DialogCase {
  const char* name;
  std::string language_file;
  DialogKind kind;
  DialogButtons buttons;
  std::string title;
  std::vector<std::string> captions;
};

class MessageDialog : public testing::TestWithParam<DialogCase> {};

TEST_P(MessageDialog, CaptionsFollowLanguage) {
  const DialogCase& c = GetParam();
  TempFolder dir;
  Localize localize;
  ASSERT_EQ(localize.ReadLanguageFile(dir.write("avsenv", c.language_file)), 1);
  // The shown text is translated in the Japanese rows too, since the table is consulted whatever
  // the language.
  localize.AddMessage("上書きしますか？", "Overwrite?");
  ScriptedDialogs dialogs;
  // The single queued answer must be returned as the dialog's result.
  dialogs.answers = {kResultNo};
  EXPECT_EQ(localize.ShowMessageDialog(dialogs, "上書きしますか？", c.kind, c.buttons), kResultNo);
  ASSERT_EQ(dialogs.calls.size(), 1u);
  const ScriptedDialogs::Call& shown = dialogs.calls[0];
  EXPECT_EQ(shown.what, ScriptedDialogs::What::MessageDialog);
  EXPECT_EQ(shown.text, "Overwrite?");
  EXPECT_EQ(shown.kind, c.kind);
  EXPECT_EQ(shown.title, c.title);
  std::vector<std::string> captions;
  for (const DialogButtonCaption& b : shown.buttons) captions.push_back(b.caption);
  EXPECT_EQ(captions, c.captions);
}

using B = DialogButton;
using K = DialogKind;
const std::string kJapanese = "XP_LANG=japanese\n";
const std::string kEnglish = "XP_LANG=C\n";

// Captions come out in the fixed order Yes, No, OK, Cancel whatever order the buttons are given
// in, so {Cancel, OK} still gives "OK" then "Cancel"; Custom leaves the title empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageDialog,
    testing::Values(
        DialogCase{"JapaneseWarningYesNo", kJapanese, K::Warning, {B::Yes, B::No}, "警告", {"はい", "いいえ"}},
        DialogCase{"JapaneseErrorOkCancel", kJapanese, K::Error, {B::OK, B::Cancel}, "エラー", {"OK", "キャンセル"}},
        DialogCase{"JapaneseInformation", kJapanese, K::Information, {B::OK}, "情報", {"OK"}},
        DialogCase{"JapaneseConfirmation", kJapanese, K::Confirmation, {B::Yes, B::No}, "確認", {"はい", "いいえ"}},
        DialogCase{"EnglishWarningYesNo", kEnglish, K::Warning, {B::Yes, B::No}, "Warning", {"Yes", "No"}},
        DialogCase{"EnglishErrorOkCancel", kEnglish, K::Error, {B::Cancel, B::OK}, "Error", {"OK", "Cancel"}},
        DialogCase{"EnglishInformationOk", kEnglish, K::Information, {B::OK}, "Information", {"OK"}},
        DialogCase{"EnglishConfirmation", kEnglish, K::Confirmation, {B::No, B::Yes}, "Confirmation", {"Yes", "No"}},
        DialogCase{"EnglishCustomKeepsProgramTitle", kEnglish, K::Custom, {B::OK}, "", {"OK"}},
        // Each button is captioned by its own role, whatever the set.
        DialogCase{"EnglishYesNoCancel", kEnglish, K::Warning, {B::Yes, B::No, B::Cancel}, "Warning",
                   {"Yes", "No", "Cancel"}},
        DialogCase{"EnglishAllFour", kEnglish, K::Warning, {B::Yes, B::No, B::OK, B::Cancel}, "Warning",
                   {"Yes", "No", "OK", "Cancel"}}),
    [](const testing::TestParamInfo<DialogCase>& info) { return info.param.name; });

TEST(Localize, ShowMessageDialogPassesTheAnswerOn) {
  Localize localize;
  ScriptedDialogs dialogs;
  dialogs.answers = {kResultYes, kResultCancel};
  // Answers are used up in queue order, one for each dialog shown.
  EXPECT_EQ(localize.ShowMessageDialog(dialogs, "a", DialogKind::Warning, {DialogButton::Yes, DialogButton::No}),
            kResultYes);
  EXPECT_EQ(localize.ShowMessageDialog(dialogs, "b", DialogKind::Warning, {DialogButton::OK, DialogButton::Cancel}),
            kResultCancel);
  EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{"a", "b"}));
}

TEST(Localize, ADestructiveQuestionCarriesItsDefaultButton) {
  Localize localize;
  ScriptedDialogs dialogs;
  dialogs.answers = {kResultNo, kResultNo};
  // A default button is recorded only when one is passed; the next call passes none and records
  // nullopt.
  localize.ShowMessageDialog(dialogs, "a", DialogKind::Warning, {DialogButton::Yes, DialogButton::No},
                             DialogButton::No);
  localize.ShowMessageDialog(dialogs, "b", DialogKind::Warning, {DialogButton::Yes, DialogButton::No});
  ASSERT_EQ(dialogs.calls.size(), 2u);
  EXPECT_EQ(dialogs.calls[0].default_button, DialogButton::No);
  EXPECT_EQ(dialogs.calls[1].default_button, std::nullopt);
}

TEST(Dialogs, ModalResultCodes) {
  EXPECT_EQ(modal_result(DialogButton::OK), 1);
  EXPECT_EQ(modal_result(DialogButton::Cancel), 2);
  EXPECT_EQ(modal_result(DialogButton::Yes), 6);
  EXPECT_EQ(modal_result(DialogButton::No), 7);
}

}  // namespace
}  // namespace qv
