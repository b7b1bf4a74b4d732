/*
 * Tests QtDialogs' message boxes and file choosers by driving the modal dialog each call opens.
 * on_next_modal is set up before the call, because the call blocks until its dialog is answered.
 * Its handler reads the box or chooser into a ShownBox or fixture fields, then answers it by
 * click, key, accept or reject. The test then checks both what was shown and what the call
 * returned. Each fixture keeps one TempFolder, for language files and files to choose, and one
 * QtDialogs for every call of a test; qt_file_filter is checked on its own.
 */
#include "forms/qt_dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <string>

#include "common/language/localize.h"
#include "support/qt_app.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

using test::on_next_modal;
using test::TempFolder;

// What a shown message box held.
struct ShownBox {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList captions;  // by role: Yes, No, OK, Cancel; "-" where absent
  // Counts every button of the box, so a button outside the four roles in `captions` still shows
  // up here.
  int button_count = 0;
};

// Reads the next message box back, then presses `press` (a standard button)
// or, with QMessageBox::NoButton, the Escape key.
void read_and_answer(ShownBox& shown, QMessageBox::StandardButton press) {
  // `shown` is captured by reference and filled only when the next modal appears, so it must
  // outlive the dialog call that follows.
  on_next_modal([&shown, press](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    shown.title = box->windowTitle();
    shown.text = box->text();
    shown.icon = box->icon();
    shown.button_count = static_cast<int>(box->buttons().size());
    // button(role) is null for a standard button the box lacks, recorded as "-": a Yes/No box
    // reads {"Yes", "No", "-", "-"}.
    for (auto role : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok, QMessageBox::Cancel})
      shown.captions << (box->button(role) ? box->button(role)->text() : QStringLiteral("-"));
    // NoButton stands for Escape, so the caller's check shows which answer Escape maps to.
    if (press == QMessageBox::NoButton)
      QTest::keyClick(box, Qt::Key_Escape);
    else
      QTest::mouseClick(box->button(press), Qt::LeftButton);
  });
}

class QtMessageDialog : public testing::Test {
 protected:
  // SetUp runs before each test body, so the application is there before any dialog is opened.
  void SetUp() override { test::qt_application(); }

  // A Localize in the language of `language_file`; in English it knows the
  // translation of one message, as a program registers them.
  Localize localize_for(const std::string& language_file) {
    Localize localize;
    // `language_file` is the whole file; the "XP_LANG=C\r\n" case checks that a CR before the line
    // end reads the same as "\n".
    EXPECT_EQ(localize.ReadLanguageFile(dir_.write("avsenv", language_file)), 1);
    // Only English gets a translation; in Japanese the key itself is shown, so the Japanese case
    // expects "上書きしますか？" unchanged.
    if (localize.GetLanguage() == Localize::kEnglish) localize.AddMessage("上書きしますか？", "Overwrite?");
    return localize;
  }

  // Each localize_for call rewrites the one avsenv in this folder.
  TempFolder dir_;
  QtDialogs dialogs_;
};

// A Yes/No question in each language: its title, text, icon and button
// captions as shown, and the answer of the button pressed.
TEST_F(QtMessageDialog, YesNoQuestionInBothLanguages) {
  // `kind` picks the icon and title, `press` is the button clicked, and `code` is what
  // ShowMessageDialog must return for it.
  struct Case {
    std::string language_file;
    DialogKind kind;
    QMessageBox::StandardButton press;
    int code;
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QStringList captions;
  } cases[] = {
      {"XP_LANG=japanese\n", DialogKind::Warning, QMessageBox::Yes, kResultYes, "警告", "上書きしますか？",
       QMessageBox::Warning, {"はい", "いいえ", "-", "-"}},
      {"XP_LANG=C\r\n", DialogKind::Information, QMessageBox::No, kResultNo, "Information", "Overwrite?",
       QMessageBox::Information, {"Yes", "No", "-", "-"}},
      {"XP_LANG=C\n", DialogKind::Confirmation, QMessageBox::Yes, kResultYes, "Confirmation", "Overwrite?",
       QMessageBox::Question, {"Yes", "No", "-", "-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    // A fresh Localize per case, so a language read for one case does not carry over into the
    // next.
    Localize localize = localize_for(c.language_file);
    ShownBox shown;
    // Registered before ShowMessageDialog, which returns only once the box has been answered.
    read_and_answer(shown, c.press);
    EXPECT_EQ(localize.ShowMessageDialog(dialogs_, "上書きしますか？", c.kind, {DialogButton::Yes, DialogButton::No}),
              c.code);
    EXPECT_EQ(shown.title, c.title);
    EXPECT_EQ(shown.text, c.text);
    EXPECT_EQ(shown.icon, c.icon);
    EXPECT_EQ(shown.captions, c.captions);
    // Exactly two buttons: nothing beyond the Yes and No asked for.
    EXPECT_EQ(shown.button_count, 2);
  }
}

// An Error box with OK and Cancel in each language: Critical icon, title "エラー" or "Error", and Ok
// and Cancel give kResultOK and kResultCancel.
TEST_F(QtMessageDialog, OkCancelInBothLanguages) {
  struct Case {
    std::string language_file;
    QString title;
    QStringList captions;
  } cases[] = {{"XP_LANG=japanese\n", "エラー", {"-", "-", "OK", "キャンセル"}},
               {"XP_LANG=C\n", "Error", {"-", "-", "OK", "Cancel"}}};
  for (const Case& c : cases) {
    Localize localize = localize_for(c.language_file);
    // Each language shows the box twice, once for each button pressed.
    for (auto [press, code] : {std::pair{QMessageBox::Ok, kResultOK}, std::pair{QMessageBox::Cancel, kResultCancel}}) {
      ShownBox shown;
      read_and_answer(shown, press);
      EXPECT_EQ(localize.ShowMessageDialog(dialogs_, "x", DialogKind::Error, {DialogButton::OK, DialogButton::Cancel}),
                code);
      EXPECT_EQ(shown.title, c.title);
      EXPECT_EQ(shown.captions, c.captions);
      EXPECT_EQ(shown.icon, QMessageBox::Critical);
    }
  }
}

// Escape answers with the button that means "no", never with Yes.
TEST_F(QtMessageDialog, EscapeAnswersNoOrCancel) {
  ShownBox shown;
  read_and_answer(shown, QMessageBox::NoButton);
  // Called on dialogs_ directly with a request from default_message_dialog, no Localize involved.
  EXPECT_EQ(dialogs_.message_dialog(default_message_dialog("q", DialogKind::Warning, {DialogButton::Yes, DialogButton::No})),
            kResultNo);
  // Reusing `shown` is fine; read_and_answer sets a new handler for the second box.
  read_and_answer(shown, QMessageBox::NoButton);
  EXPECT_EQ(dialogs_.message_dialog(default_message_dialog("q", DialogKind::Warning, {DialogButton::OK, DialogButton::Cancel})),
            kResultCancel);
}

// Enter presses the default button: No where the question says so.
TEST_F(QtMessageDialog, EnterPressesTheDefaultButton) {
  // With No as default, Return must give kResultNo and the box's default must be No; with Yes,
  // kResultYes and a default other than No.
  for (auto [default_button, answer] : {std::pair{std::optional<DialogButton>{DialogButton::No}, kResultNo},
                                        std::pair{std::optional<DialogButton>{DialogButton::Yes}, kResultYes}}) {
    MessageDialogRequest request = default_message_dialog("q", DialogKind::Warning, {DialogButton::Yes, DialogButton::No});
    // Overrides whatever default_button default_message_dialog put in the request.
    request.default_button = default_button;
    bool no_is_default = false;
    on_next_modal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      // Read before Return is pressed, then compared with the requested default after the call
      // returns.
      no_is_default = box->defaultButton() == box->button(QMessageBox::No);
      QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(dialogs_.message_dialog(request), answer);
    EXPECT_EQ(no_is_default, default_button == DialogButton::No);
  }
}

// message_box shows a notice: the application's display name as title, one OK button, and the text
// as written. The kAvsenvOpenFailedText constant comes out as "Could not open avsenv file.".
TEST_F(QtMessageDialog, NoticeBoxShowsTextAsWritten) {
  ShownBox shown;
  QString text;
  on_next_modal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    shown.title = box->windowTitle();
    shown.icon = box->icon();
    shown.button_count = static_cast<int>(box->buttons().size());
    // Plain text format is what keeps "<b>a & b</b>" in the second box from being rendered as
    // markup.
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    text = box->text();
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  });
  dialogs_.message_box(kAvsenvOpenFailedText, DialogKind::Error);
  EXPECT_EQ(text, QStringLiteral("Could not open avsenv file."));
  EXPECT_EQ(shown.title, QGuiApplication::applicationDisplayName());
  EXPECT_EQ(shown.icon, QMessageBox::Critical);
  EXPECT_EQ(shown.button_count, 1);

  // The second box is answered with Escape, and its icon is read to check the kind left out.
  on_next_modal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    shown.icon = box->icon();
    text = box->text();
    QTest::keyClick(box, Qt::Key_Escape);
  });
  // No kind passed, which the check below expects to mean NoIcon.
  dialogs_.message_box("<b>a & b</b>");
  EXPECT_EQ(text, QStringLiteral("<b>a & b</b>"));
  EXPECT_EQ(shown.icon, QMessageBox::NoIcon);
}

// A box as wide as its text, up to a width it does not pass: a Japanese
// sentence a little wider than Qt's own wrapping width keeps its last
// character on its line; a much longer one wraps within the screen.
TEST_F(QtMessageDialog, TheBoxIsSizedToItsText) {
  // Japanese has no spaces to break at, so this sentence tests wrapping where Qt can break between
  // any characters.
  const QString sentence = QString::fromUtf8(
      "TIF画像はBMP,JPEG画像と混在できません。どちらかをリストから削除してください");
  // One sentence, then the same sentence four times over.
  for (const QString& text : {sentence, sentence + sentence + sentence + sentence}) {
    int label_width = 0, label_height = 0, text_width = 0, line_height = 0, screen_width = 0;
    on_next_modal([&](QWidget* modal) {
      auto* label = modal->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      ASSERT_NE(label, nullptr);
      label_width = label->width();
      label_height = label->height();
      // The text's one-line width in the label's own font, measured while the box is up.
      text_width = label->fontMetrics().horizontalAdvance(text);
      line_height = label->fontMetrics().lineSpacing();
      screen_width = modal->screen()->availableGeometry().width();
      QTest::keyClick(modal, Qt::Key_Escape);
    });
    dialogs_.message_box(text.toStdString());
    ASSERT_GT(text_width, 0);
    // The single sentence stays on one line: the label is at least as wide as the text and under
    // two line heights tall.
    if (text == sentence) {
      EXPECT_GE(label_width, text_width);
      EXPECT_LT(label_height, 2 * line_height);
    } else {
      // The four-fold sentence wraps; the label stays narrower than the screen's available width.
      EXPECT_LT(label_width, screen_width);
      EXPECT_GE(label_width, text_width / 4) << "four lines at most, of even length";
    }
  }
}

// Each "label|patterns" pair becomes "label (patterns)", ";" in patterns turns to a space, and
// pairs are joined by ";;". With either case every letter becomes a class, so "*.sys" gives
// "*.[sS][yY][sS]", while digits and existing brackets stay. An empty filter stays empty.
TEST(QtFileFilter, PairsBecomeQtFilters) {
  struct Case {
    const char* filter;
    const char* plain;
    const char* either_case;
  } cases[] = {
      {"QV Project(*.sys)|*.sys", "QV Project(*.sys) (*.sys)", "QV Project(*.sys) (*.[sS][yY][sS])"},
      {"Images (*.jpg;*.bmp)|*.jpg;*.bmp|ビットマップ (*.bmp)|*.bmp",
       "Images (*.jpg;*.bmp) (*.jpg *.bmp);;ビットマップ (*.bmp) (*.bmp)",
       "Images (*.jpg;*.bmp) (*.[jJ][pP][gG] *.[bB][mM][pP]);;ビットマップ (*.bmp) (*.[bB][mM][pP])"},
      {"All(*.*)|*.*|Set|slice_[0-9]?.T1", "All(*.*) (*.*);;Set (slice_[0-9]?.T1)",
       "All(*.*) (*.*);;Set ([sS][lL][iI][cC][eE]_[0-9]?.[tT]1)"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qt_file_filter(c.filter, false), c.plain) << c.filter;
    EXPECT_EQ(qt_file_filter(c.filter, true), c.either_case) << c.filter;
  }
}

class QtFileChooser : public testing::Test {
 protected:
  void SetUp() override { test::qt_application(); }

  // Reads the next chooser back and either picks `pick` or cancels ("").
  void answer_chooser(const QString& pick) {
    // Writes title_, filters_ and folder_, which the test reads after the chooser call returns.
    on_next_modal([this, pick](QWidget* modal) {
      auto* chooser = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(chooser, nullptr);
      title_ = chooser->windowTitle();
      filters_ = chooser->nameFilters();
      folder_ = chooser->directory().absolutePath();
      // An empty pick rejects the chooser, so the call under test returns nothing.
      if (pick.isEmpty()) {
        chooser->reject();
      } else {
        chooser->selectFile(pick);
        static_cast<QDialog*>(chooser)->accept();  // QFileDialog::accept checks the choice
      }
    });
  }

  TempFolder dir_;
  QtDialogs dialogs_;
  QString title_;
  QStringList filters_;
  QString folder_;
};

// open_file takes title, filter and starting folder from the request and returns the chosen path;
// a cancelled chooser gives "".
TEST_F(QtFileChooser, OpenFileGivesPathOrNothing) {
  std::string project = dir_.write("p01.sys", "x");
  FileChoiceRequest request{"Project", "QVプロジェクトファイル(*.sys)|*.sys", dir_.path(), ""};
  answer_chooser(QString::fromStdString(project));
  EXPECT_EQ(dialogs_.open_file(request), project);
  EXPECT_EQ(title_, QStringLiteral("Project"));
  // The open chooser shows the filter in its either-case form.
  EXPECT_EQ(filters_, QStringList{"QVプロジェクトファイル(*.sys) (*.[sS][yY][sS])"});
  EXPECT_EQ(folder_, QString::fromStdString(dir_.path()));

  answer_chooser("");
  EXPECT_EQ(dialogs_.open_file(request), "");
}

TEST_F(QtFileChooser, ListsNamesOfEitherCase) {
  // Three names match by extension in some case; "notes.txt" has another extension and "bmp" has
  // no dot.
  for (const char* name : {"a.bmp", "IMG.BMP", "Photo.JpG", "notes.txt", "bmp"}) dir_.write(name, "x");
  QStringList listed;
  on_next_modal([&listed](QWidget* modal) {
    auto* chooser = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(chooser, nullptr);
    auto* model = chooser->findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    const QModelIndex folder = model->index(chooser->directory().absolutePath());
    // The folder is read in the background; give it time to fill.
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(folder) >= 3; }, 2000));
    // A short extra wait after three rows, so a fourth match such as notes.txt would have time to
    // appear.
    QTest::qWait(50);
    for (int row = 0; row < model->rowCount(folder); ++row) listed << model->index(row, 0, folder).data().toString();
    chooser->reject();
  });
  dialogs_.open_files({"", "Images (*.bmp;*.jpg)|*.bmp;*.jpg", dir_.path(), ""});
  // Model rows come in no fixed order; sorting compares by code point, so capitals come first.
  listed.sort();
  EXPECT_EQ(listed, (QStringList{"IMG.BMP", "Photo.JpG", "a.bmp"}));
}

TEST_F(QtFileChooser, ASaveChooserKeepsTheTypedNameWhenItsFilterIsChosen) {
  // Choosing a filter in a save chooser puts the filter's extension on the
  // typed name: it must stay "new.sys".
  on_next_modal([](QWidget* modal) {
    auto* chooser = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(chooser, nullptr);
    chooser->selectFile("new.sys");
    // The filter is chosen after the name is typed, which is the step that could rewrite the
    // name's extension.
    chooser->selectNameFilter(chooser->nameFilters().at(0));
    static_cast<QDialog*>(chooser)->accept();
  });
  // The path returned is the typed name inside dir_.
  EXPECT_EQ(dialogs_.save_file({"", "QV Project(*.sys)|*.sys", dir_.path(), ""}), dir_.file("new.sys"));
}

TEST_F(QtFileChooser, SaveFileGivesNamedPath) {
  std::string target = dir_.file("new.sys");
  answer_chooser(QString::fromStdString(target));
  EXPECT_EQ(dialogs_.save_file({"", "QV Project(*.sys)|*.sys", dir_.path(), ""}), target);
  // A cancelled save chooser gives "".
  answer_chooser("");
  EXPECT_EQ(dialogs_.save_file({"", "QV Project(*.sys)|*.sys", dir_.path(), ""}), "");
}

TEST_F(QtFileChooser, OpenFilesCancelledGivesNone) {
  answer_chooser("");
  // open_files gives a list; cancelling gives an empty one, here with an empty filter string.
  EXPECT_TRUE(dialogs_.open_files({"", "", dir_.path(), ""}).empty());
}

}  // namespace
}  // namespace qv
