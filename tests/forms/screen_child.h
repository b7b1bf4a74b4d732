// Box tests at screens of a given size: a test binary runs some of its own
// tests again in a child process whose offscreen screen has that size.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QGuiApplication>
#include <QScreen>

#include <filesystem>
#include <string>

#include "platform/child_process.h"
#include "platform/system.h"
#include "support/temp_folder.h"

namespace qv::test {

// Set in a child that runs at a screen of this size ("1366x768").
inline constexpr char kScreenVariable[] = "QV_TEST_SCREEN";

// Asserts that the screen is the one the parent process asked for.
inline void expect_asked_screen() {
  if (const char* expected = std::getenv(kScreenVariable)) {
    const QSize size = QGuiApplication::primaryScreen()->availableGeometry().size();
    ASSERT_EQ(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), QString::fromUtf8(expected));
  }
}

// Runs the `tests` tests of this binary that the gtest filter `filter`
// selects in a child process that has a screen of `width` x `height` at
// 96 dpi, and expects every one of them to pass there.
inline void run_at_screen(int width, int height, const std::string& filter, int tests) {
  const TempFolder dir;
  const std::string screens = dir.write("screens.json", R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": )" +
                                                            std::to_string(width) + R"(, "height": )" +
                                                            std::to_string(height) + R"(, "dpi": 96, "dpr": 1}]})");
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const std::string platform = "offscreen:configfile=" + screens;
  ::setenv(kScreenVariable, size.c_str(), 1);
  const char* own_platform = std::getenv("QT_QPA_PLATFORM");
  const std::string restore = own_platform ? own_platform : "offscreen";
  ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
  auto child = ChildProcess::start(
      {std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=" + filter}, "");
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
  EXPECT_NE(said.find("[  PASSED  ] " + std::to_string(tests) + (tests == 1 ? " test." : " tests.")),
            std::string::npos)
      << said;
}

}  // namespace qv::test
