#include "forms/qt_texts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "common/language/localize.h"
#include "support/qt_app.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

// Qt's own texts follow the language file: Japanese in Japanese (the file
// kinds of the choosers too, which Qt's translations lack), Qt's English
// otherwise, also after a Japanese form has been shown.
TEST(QtTexts, FollowTheLanguage) {
  test::qt_application();
  test::TempFolder dir;
  const auto language = [&dir](const char* name) {
    Localize localize;
    EXPECT_EQ(localize.ReadLanguageFile(dir.write("avsenv", std::string("XP_LANG=") + name + "\n")), 1);
    return localize;
  };
  const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(); };
  const auto look_in = [] { return QCoreApplication::translate("QFileDialog", "Look in:").toStdString(); };
  const auto folder = [] { return QCoreApplication::translate("QAbstractFileIconProvider", "Folder").toStdString(); };
  ASSERT_EQ(cancel(), "Cancel");
  ASSERT_TRUE(use_qt_texts_of(language("japanese")));
  EXPECT_EQ(cancel(), "キャンセル");
  EXPECT_NE(look_in(), "Look in:");
  EXPECT_EQ(folder(), "フォルダ");
  ASSERT_TRUE(use_qt_texts_of(language("C")));
  EXPECT_EQ(cancel(), "Cancel");
  EXPECT_EQ(look_in(), "Look in:");
  EXPECT_EQ(folder(), "Folder");
}

}  // namespace
}  // namespace qv
