// The box that tells which images a build passed over, as the programs show
// it: one box however many images, its summary short and the box inside the
// screen with its list opened, the list holding every image once under its
// reason, and the same list in the file beside the project that the box
// names. Run at the test process's screen and, in child processes of this
// binary, at screens of 1366 x 768 and 1024 x 768.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/language/localize.h"
#include "common/language/system_reasons.h"
#include "forms/qt_dialogs.h"
#include "importer/stack/passed_over_report.h"
#include "importer/stack/stack_messages.h"
#include "importer/tiff/tiff_reasons.h"
#include "screen_child.h"
#include "support/qt_app.h"
#include "support/temp_folder.h"

namespace qv::test {
namespace {

// The longest name a folder holds is 255 bytes; a stack's names come near.
constexpr std::size_t kNameLength = 250;

const Reason kReasons[] = {{kNotTiffReason}, {kTiffCompressionReason, {7}}, {kTiffDirectoryReason}};

// What one shown box held and where it lay, its details open.
struct ShownBox {
  QString text;     // the label's, break marks taken out
  QString details;  // the details view's
  QString copied;   // what select-all and copy put on the clipboard
  bool text_scrolls = false;
  bool details_scroll = false;
  QRect frame, available;
  std::vector<QRect> parts;  // the buttons and the details view, in the box
  QRect box;
};

// Handles every modal box shown while it lives: opens its details, reads it
// and closes it.
class BoxReader {
 public:
  BoxReader() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      shown.push_back(read(box));
      QTest::keyClick(box, Qt::Key_Escape);
    });
    timer_.start(5);
  }

  std::vector<ShownBox> shown;

 private:
  static ShownBox read(QMessageBox* box) {
    ShownBox seen;
    for (QAbstractButton* button : box->findChild<QDialogButtonBox*>()->buttons())
      if (box->buttonRole(button) == QMessageBox::ActionRole)
        QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    seen.text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text().remove(QChar(0x200B));
    seen.text_scrolls = box->findChild<QScrollArea*>() != nullptr;
    const auto* details = box->findChild<QTextEdit*>();
    if (details && details->isVisible()) {
      seen.details = details->toPlainText();
      seen.details_scroll = details->verticalScrollBar()->maximum() > 0;
      seen.parts.push_back(details->geometry().translated(details->parentWidget()->mapTo(box, QPoint())));
    }
    for (QAbstractButton* button : box->findChildren<QAbstractButton*>())
      if (button->isVisible()) seen.parts.push_back(QRect(button->mapTo(box, QPoint()), button->size()));
    seen.box = box->rect();
    seen.frame = box->frameGeometry();
    seen.available = box->screen()->availableGeometry();
    QApplication::clipboard()->clear();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    seen.copied = QApplication::clipboard()->text();
    return seen;
  }

  QTimer timer_;
};

// `count` images of names `kNameLength` long.
std::vector<std::string> long_names(const std::string& folder, int count) {
  std::vector<std::string> paths;
  for (int k = 0; k < count; ++k) {
    std::string name = "slice-" + std::to_string(k) + "-";
    name += std::string(kNameLength - name.size() - 4, 'n') + ".tif";
    paths.push_back(folder + "/" + name);
  }
  return paths;
}

std::string name_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The images a list names, each with the reason it stands under; an image
// named twice is counted twice.
std::multimap<std::string, std::string> listed(const std::string& list) {
  std::multimap<std::string, std::string> images;
  std::string reason;
  std::size_t at = 0;
  for (std::size_t end; (end = list.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = list.substr(at, end - at);
    if (line.starts_with("  "))
      images.emplace(line.substr(2), reason);
    else
      reason = line.substr(0, line.size() - 1);  // without its ':'
  }
  return images;
}

// The files in `folder` whose names begin with `prefix`.
std::vector<std::string> files_beginning(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path().string());
  return found;
}

class PassedOverBox : public testing::Test {
 protected:
  void SetUp() override { qt_application(); }

  static Localize localize_in(const std::string& language, const TempFolder& folder) {
    Localize localize;
    EXPECT_EQ(localize.ReadLanguageFile(folder.write("avsenv", "XP_LANG=" + language + "\n")), 1);
    if (localize.GetLanguage() == Localize::kEnglish) add_slicebuild_messages(localize);
    return localize;
  }
};

// 1, 11, 300 and 2,500 refused images of long names, every other image of
// a stack of twice as many, under three reasons, in both languages: one
// box each time, inside the screen with its list open, the summary short
// and whole without scrolling, the list every image once under its reason,
// scrolling where it is long and copied whole; the same list in the file
// the box names.
TEST_F(PassedOverBox, IsOneBoxOnTheScreenWithEveryImageInItsListAndFile) {
  expect_asked_screen();
  QWidget form;
  form.setFixedSize(640, 480);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QtDialogs dialogs(&form);
  std::tm time{};
  time.tm_year = 124;
  time.tm_mday = 31;
  for (const int count : {1, 11, 300, 2500}) {
    for (const char* language : {"japanese", "C"}) {
      SCOPED_TRACE(std::to_string(count) + " images, " + language);
      const TempFolder dir;
      const Localize localize = localize_in(language, dir);
      const std::vector<std::string> paths = long_names(dir.path(), 2 * count);
      std::vector<PassedOverImage> passed_over;
      std::map<std::string, std::string> expected;
      for (int k = 1; k < 2 * count; k += 2) {
        const Reason& reason = kReasons[static_cast<std::size_t>(k / 2) % std::size(kReasons)];
        passed_over.push_back({k, reason});
        expected[name_of(paths[static_cast<std::size_t>(k)])] = translate_reason(localize, reason);
      }
      const std::string sys = dir.file("stack.sys");

      BoxReader reader;
      tell_passed_over(dialogs, localize, sys, paths, passed_over, -32731, time);
      ASSERT_EQ(reader.shown.size(), 1u);
      const ShownBox& box = reader.shown.front();

      EXPECT_TRUE(box.available.contains(box.frame));
      for (const QRect& part : box.parts) EXPECT_TRUE(box.box.contains(part));
      EXPECT_FALSE(box.text_scrolls) << "the summary is shown whole as it is";
      const std::string text = box.text.toStdString();
      const std::string summary = passed_over_summary(localize, passed_over, -32731);
      EXPECT_TRUE(text.starts_with(summary + "\n"));
      EXPECT_LE(std::count(text.begin(), text.end(), '\n'), 3);
      EXPECT_EQ(text.find("nnnnnnnnnn"), std::string::npos) << "no image is named in the summary";

      const std::string list = box.details.toStdString();
      const std::multimap<std::string, std::string> in_box = listed(list);
      EXPECT_EQ(in_box, (std::multimap<std::string, std::string>(expected.begin(), expected.end())));
      EXPECT_EQ(box.details_scroll, count > 1);
      EXPECT_EQ(box.copied.toStdString(), list);

      const std::vector<std::string> files = files_beginning(dir.path(), "stack_passed_over_20240131_000000");
      ASSERT_EQ(files.size(), 1u);
      EXPECT_TRUE(text.ends_with("\n" + files.front()));
      const std::string written = read_bytes(files.front());
      EXPECT_EQ(written, summary + "\n\n" + list);
      EXPECT_EQ(listed(written.substr(summary.size() + 2)), in_box);
    }
  }
}

// A list that cannot be written is said in the box, the file and the
// system's reason named, in the user's language; the list still opens from
// the box.
TEST_F(PassedOverBox, AListThatCannotBeWrittenIsSaidInTheBox) {
  expect_asked_screen();
  QtDialogs dialogs;
  const struct {
    const char* language;
    std::string said;
  } languages[] = {
      {"japanese", "画像とその理由の一覧をファイルに書き込めませんでした"},
      {"C", "The list of the images and their reasons could not be written to a file:"},
  };
  for (const auto& l : languages) {
    SCOPED_TRACE(l.language);
    const TempFolder dir;
    const Localize localize = localize_in(l.language, dir);
    const std::vector<std::string> paths = long_names(dir.path(), 2);
    const std::vector<PassedOverImage> passed_over = {{1, kReasons[0]}};
    const std::string folder = dir.file("gone");
    BoxReader reader;
    tell_passed_over(dialogs, localize, folder + "/stack.sys", paths, passed_over, 0, std::tm{});
    ASSERT_EQ(reader.shown.size(), 1u);
    EXPECT_EQ(reader.shown[0].text.toStdString(),
              passed_over_summary(localize, passed_over, 0) + "\n" + l.said + "\n" +
                  with_system_reason(folder + "/stack_passed_over_19000100_000000.txt", ENOENT, localize));
    EXPECT_EQ(listed(reader.shown[0].details.toStdString()).size(), 1u);
  }
}

// The tests above, in child processes of this binary that have a screen of
// their own size.
constexpr char kAtScreens[] = "PassedOverBox.*";

TEST(PassedOverBoxAtScreens, IsOnA1366By768Screen) { run_at_screen(1366, 768, kAtScreens, 2); }

TEST(PassedOverBoxAtScreens, IsOnA1024By768Screen) { run_at_screen(1024, 768, kAtScreens, 2); }

}  // namespace
}  // namespace qv::test
