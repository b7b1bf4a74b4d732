// The path label: a path longer than its room shows its start and end with
// the middle elided, the whole path in the tool tip, and never widens the
// window it sits in.
#include "forms/elided_label.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QWidget>

#include "support/qt_app.h"

namespace qv {
namespace {

const QString kPrefix = QStringLiteral("Input project name : ");
const QString kPath = QStringLiteral("/home/user/Patients 2026/femur studies/left side/very long folder/case 0042/femur.sys");

TEST(ElidedLabel, ALongPathShowsItsEndsAndTheWholePathAsTip) {
  test::qt_application();
  QWidget window;
  auto* label = new ElidedLabel;
  auto* layout = new QHBoxLayout(&window);
  layout->addWidget(label);
  label->set_path(kPath, kPrefix);
  // The window keeps a width of its own choosing, not the path's.
  EXPECT_LT(window.minimumSizeHint().width(), label->fontMetrics().horizontalAdvance(kPrefix + kPath) / 2);

  window.resize(320, 40);
  window.show();
  EXPECT_EQ(label->text(), kPrefix + kPath);
  EXPECT_EQ(label->toolTip(), kPath);
  const QString shown = label->shown_text();
  EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
  EXPECT_TRUE(shown.startsWith(kPrefix + "/")) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith("femur.sys")) << shown.toStdString();
  EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width());

  // A path that fits is shown whole; no path, no tip.
  label->set_path("/p/a.sys", kPrefix);
  EXPECT_EQ(label->shown_text(), kPrefix + "/p/a.sys");
  label->set_path({}, kPrefix);
  EXPECT_EQ(label->shown_text(), kPrefix);
  EXPECT_TRUE(label->toolTip().isEmpty());
}

}  // namespace
}  // namespace qv
