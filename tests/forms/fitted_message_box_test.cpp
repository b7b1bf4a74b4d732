// The longest messages the programs show, in a real box, read back from the
// box as shown: every line is laid out inside its label, the label inside
// the box, the box inside the screen, and the text is the message whole.
// They run at the screen the test process has and, in a child process of
// this binary, at a 1366 x 768 screen of 96 dpi.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "common/files/project_settle.h"
#include "common/language/localize.h"
#include "forms/program_main.h"
#include "forms/qt_dialogs.h"
#include "platform/child_process.h"
#include "platform/files/file_group.h"
#include "platform/system.h"
#include "support/qt_app.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

using test::on_next_modal;
using test::TempFolder;

// Set in the child that runs at a screen of this size ("1366x768").
constexpr char kScreenVariable[] = "QV_TEST_SCREEN";

// What a shown box holds and where its text went.
struct ShownText {
  QString text;               // the label's text, break marks taken out
  QStringList lines_outside;  // lines laid out wider than the label
  int text_height = 0;        // of every line laid out
  QRect label;                // the label's room for text, in the box
  QRect box;                  // the box's own rectangle
  int screen_width = 0;       // available to windows
};

// Lays the label's text out as the label does (its font, no margin, wrapped
// at its width when it wraps) and reads the box back.
ShownText read_shown_text(QWidget* modal) {
  ShownText shown;
  auto* label = modal->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  if (!label) return shown;
  shown.label = label->contentsRect().translated(label->mapTo(modal, QPoint(0, 0)));
  shown.box = modal->rect();
  shown.screen_width = modal->screen()->availableGeometry().width();
  QTextDocument document;
  document.setDefaultFont(label->font());
  document.setDocumentMargin(0);
  QTextOption option = document.defaultTextOption();
  option.setWrapMode(label->wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
  document.setDefaultTextOption(option);
  document.setPlainText(label->text());
  document.setTextWidth(shown.label.width());
  shown.text_height = static_cast<int>(std::ceil(document.size().height()));  // lays the text out
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QTextLayout* layout = block.layout();
    for (int i = 0; i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      if (line.naturalTextWidth() > shown.label.width())
        shown.lines_outside << block.text().mid(line.textStart(), line.textLength());
    }
  }
  shown.text = label->text().remove(QChar(0x200B));
  return shown;
}

// A path of exactly `length` characters under `base`, ending in ".sys", of
// folders named as a clinic names them.
std::string long_path(const std::string& base, std::size_t length) {
  std::string path = base;
  while (path.size() + 40 < length) path += "/patient-0421-femur-left";
  path += "/scan-";
  path += std::string(length - path.size() - 4, 'x');
  return path + ".sys";
}

class LongMessages : public testing::Test {
 protected:
  void SetUp() override { test::qt_application(); }

  // A Localize in `language` with the messages of a project's settle.
  static Localize localize_in(const std::string& language, const TempFolder& folder) {
    Localize localize;
    EXPECT_EQ(localize.ReadLanguageFile(folder.write("avsenv", "XP_LANG=" + language + "\n")), 1);
    if (localize.GetLanguage() == Localize::kEnglish) localize.AddMessages(kProjectSettleMessages);
    return localize;
  }
};

TEST_F(LongMessages, AreShownWholeInsideTheBox) {
  if (const char* expected = std::getenv(kScreenVariable)) {
    const QSize size = QGuiApplication::primaryScreen()->availableGeometry().size();
    ASSERT_EQ(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), QString::fromUtf8(expected));
  }
  const TempFolder dir;
  // A project 200 characters long whose journal cannot be read.
  const std::string project = long_path(dir.path(), 200);
  std::filesystem::create_directories(std::filesystem::path(project).parent_path());
  dir.write(std::filesystem::relative(file_group_journal(project), dir.path()).string(), "QVGROUP1 cut");
  // A folder name alone wider than any box.
  const std::string one_long_name = dir.path() + "/" + std::string(250, 'n') + "/p.sys";
  for (const char* language : {"japanese", "C"}) {
    const Localize localize = localize_in(language, dir);
    std::string unreadable_journal;
    ASSERT_FALSE(settle_project_files(project, localize, unreadable_journal));
    const struct {
      const char* what;
      std::string message;
    } cases[] = {
        {"being written", project_being_written_text(project, localize)},
        {"unreadable journal", unreadable_journal},
        {"a folder name longer than the box", project_being_written_text(one_long_name, localize)},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(language) + ", " + c.what);
      ShownText shown;
      on_next_modal([&](QWidget* modal) {
        shown = read_shown_text(modal);
        QTest::keyClick(modal, Qt::Key_Escape);
      });
      QtDialogs().message_box(c.message);  // the plain box the programs show them in
      EXPECT_EQ(shown.text.toStdString(), c.message);
      EXPECT_TRUE(shown.lines_outside.isEmpty()) << shown.lines_outside.join(u'\n').toStdString();
      EXPECT_LE(shown.text_height, shown.label.height());
      EXPECT_TRUE(shown.box.contains(shown.label));
      EXPECT_LE(shown.box.width(), shown.screen_width);
    }
  }
}

// A failure that ends a program is shown whole too, in an error box with
// the program's name.
TEST_F(LongMessages, AFailureThatEndsTheProgramIsShownWhole) {
  const std::string failure = "cannot open /scans/" + std::string(250, 'n') + "/p.sys";
  ShownText shown;
  QString title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  on_next_modal([&](QWidget* modal) {
    shown = read_shown_text(modal);
    title = modal->windowTitle();
    icon = qobject_cast<QMessageBox*>(modal)->icon();
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  EXPECT_EQ(run_main_form([&] { throw std::runtime_error(failure); }), 0);
  EXPECT_EQ(shown.text.toStdString(), failure);
  EXPECT_TRUE(shown.lines_outside.isEmpty()) << shown.lines_outside.join(u'\n').toStdString();
  EXPECT_EQ(title, QGuiApplication::applicationDisplayName());
  EXPECT_EQ(icon, QMessageBox::Critical);
}

// The same, in a child process of this binary that has a 1366 x 768 screen.
TEST_F(LongMessages, AreShownWholeOnA1366By768Screen) {
  const TempFolder dir;
  const std::string screens = dir.write(
      "screens.json",
      R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768, "dpi": 96, "dpr": 1}]})");
  const std::string platform = "offscreen:configfile=" + screens;
  ::setenv(kScreenVariable, "1366x768", 1);
  const char* own_platform = std::getenv("QT_QPA_PLATFORM");
  const std::string restore = own_platform ? own_platform : "offscreen";
  ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
  auto child = ChildProcess::start(
      {std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=LongMessages.AreShownWholeInsideTheBox"},
      "");
  ::unsetenv(kScreenVariable);
  ::setenv("QT_QPA_PLATFORM", restore.c_str(), 1);
  ASSERT_TRUE(child);
  std::string said;
  while (child->running()) {
    child->drain_output(said);
    sleep_ms(20);
  }
  child->drain_output(said);
  EXPECT_EQ(child->exit_code(), 0) << said;
  EXPECT_NE(said.find("[  PASSED  ] 1 test"), std::string::npos) << said;
}

}  // namespace
}  // namespace qv
