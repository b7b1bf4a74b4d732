/*
 * Checks c_format against the text printf would give for the same conversions, and LineScanner
 * against scanf-style reading with floats rounded exactly once. Under a comma-decimal C locale, it
 * also checks that the STL, group points and ICEM script writers still write a decimal point.
 * CommaLocale switches the process-wide numeric locale for one test and restores the C locale in
 * its destructor, so it must stay in scope while the files are written and read back.
 */
#include "kernel/formats/c_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/formats/group_points_file.h"
#include "kernel/formats/icem_script.h"
#include "kernel/formats/stl_file.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

using test::TempFolder;
using test::read_bytes;

TEST(CFormat, MatchesPrintfConversions) {
  // %02d pads to at least two digits and never cuts: 7 gives "07", and 123 stays "123".
  EXPECT_EQ(c_format("pnt.%02d", {7}), "pnt.07");
  EXPECT_EQ(c_format("pnt.%02d", {123}), "pnt.123");
  // The minimum int is spelled -2147483647 - 1 because the literal 2147483648 does not fit in int;
  // -3 already fills the width of two.
  EXPECT_EQ(c_format("%02d|%d", {-3, -2147483647 - 1}), "-3|-2147483648");
  // %lf reads as %f, and 0.08000000000000002 rounds to "0.08" at two places. The float argument
  // prints with the default six decimals.
  EXPECT_EQ(c_format("%.3lf %.2lf %f", {2.25, 0.08000000000000002, -0.5f}), "2.250 0.08 -0.500000");
  EXPECT_EQ(c_format("%.8e %.8e", {1.0, -123.456}), "1.00000000e+00 -1.23456000e+02");
  // 1e300 has 301 integer digits, so %.3f gives 301 + 1 + 3 = 305 characters, with none dropped.
  EXPECT_EQ(c_format("%.3f", {1e300}).size(), 305u);
  // %s takes a C string or a std::string alike, and %% becomes one percent sign.
  EXPECT_EQ(c_format("%s/%s 100%%", {"a", std::string("b")}), "a/b 100%");
  // A conversion with no argument left writes nothing, while the literal space before it stays.
  EXPECT_EQ(c_format("%d %d", {1}), "1 ");
}

TEST(LineScanner, ReadsLikeScanf) {
  // Spaces and tabs before each number are skipped, and a leading plus sign is accepted.
  LineScanner scan("  12\t-3 +4 2147483648");
  int32_t a = 0, b = 0, c = 0, d = 99;
  EXPECT_TRUE(scan.integer(a));
  EXPECT_TRUE(scan.integer(b));
  EXPECT_TRUE(scan.integer(c));
  EXPECT_FALSE(scan.integer(d));  // beyond int32
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, -3);
  EXPECT_EQ(c, 4);
  // A failed read leaves its target as it was, so d keeps 99.
  EXPECT_EQ(d, 99);

  // Exponents take E or e, and "+.5" needs no digit before the point.
  LineScanner reals(" 1.5E+01 -2.5e-1 +.5 3x");
  double x = 0;
  float y = 0, z = 0, w = 0;
  EXPECT_TRUE(reals.real(x));
  EXPECT_TRUE(reals.real(y));
  EXPECT_TRUE(reals.real(z));
  EXPECT_TRUE(reals.real(w));  // "3", leaving "x"
  EXPECT_EQ(x, 15.0);
  EXPECT_EQ(y, -0.25f);
  EXPECT_EQ(z, 0.5f);
  EXPECT_EQ(w, 3.0f);
  // Only "x" is left, and it starts no number.
  EXPECT_FALSE(reals.real(w));

  float big = 0;
  // 1e39 exceeds the largest float, so reading it into a float fails; a doubled sign and an empty
  // line fail as well.
  EXPECT_FALSE(LineScanner("1e39").real(big));
  EXPECT_FALSE(LineScanner("+-1").real(big));
  EXPECT_FALSE(LineScanner("").real(big));
}

// A float is rounded once, to the nearest float (strtof, in the C locale, is
// the oracle): a text just above the midpoint of two floats rounds up, where
// a detour through double lands on the midpoint and rounds to even.
TEST(LineScanner, FloatsAreRoundedOnceToTheNearestFloat) {
  // The texts lie near a rounding midpoint, below the normal float range, or near the float
  // maximum.
  for (const char* text : {"1.00000005960464477539062501", "16777217.0000000001", "0.1", "-2.5e-1", "1e-40",
                           "-1e-50", "3.4028235e38", "7.006e-46"}) {
    // Starting at -7 makes a read that left the target untouched fail the comparison.
    float read = -7;
    ASSERT_TRUE(LineScanner(text).real(read)) << text;
    // Bit patterns are compared so that -1e-50, which rounds to negative zero, is told apart from
    // positive zero.
    EXPECT_EQ(std::bit_cast<uint32_t>(read), std::bit_cast<uint32_t>(std::strtof(text, nullptr))) << text;
  }
}

// Makes a comma-decimal locale the C library's numeric locale for the test.
class CommaLocale {
 public:
  // Compiles the de_DE locale into the temporary folder with localedef, points LOCPATH there and
  // switches LC_ALL. When localedef fails, active_ stays false and nothing else changes.
  CommaLocale() {
    std::string command = "localedef -i de_DE -f UTF-8 " + dir_.file("de_DE.UTF-8") +
                          " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return;
    ::setenv("LOCPATH", dir_.path().c_str(), 1);
    active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  }
  // Puts back the C locale and drops LOCPATH so later tests in the process see neither. dir_ is
  // destroyed only after this body, so its locale files exist until the switch back.
  ~CommaLocale() {
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");
  }
  bool active() const { return active_; }

 private:
  TempFolder dir_;
  bool active_ = false;
};

TEST(CFormat, ExchangeFilesKeepTheDecimalPointInACommaLocale) {
  CommaLocale locale;
  // Without the generated locale the test fails, instead of passing without having checked
  // anything.
  ASSERT_TRUE(locale.active()) << "could not generate de_DE.UTF-8 (localedef, package locales)";
  char probe[16];
  // The probe shows that printf-family output really uses the comma now.
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  ASSERT_STREQ(probe, "1,5");  // the locale really is in force

  TempFolder dir;
  std::vector<Point3fData> points = {{0.5f, 0, 0}, {1.5f, 0, 0}, {0, 2.5f, 0}};
  std::vector<int32_t> triangles = {0, 1, 2};
  ASSERT_EQ(write_ascii_stl_file(dir.file("a.stl"), 1, points, triangles), 1);
  ASSERT_EQ(write_group_points_file(dir.file("g.txt"), 3, points), 1);
  std::vector<int32_t> regions = {0};
  // Fourteen entries give settings for every region number from 0 to 13.
  std::vector<int32_t> flags(14, 0);
  std::vector<double> sizes(14, 1.5);
  IcemScriptData d;
  d.script_path = dir.file("r.tcl");
  d.model_name = d.output_name = "qv_tmp";
  d.install_folder = "/opt/icem";
  d.version = 2;
  d.regions = regions;
  d.sizes = {0.5, 1.5, 2.5};
  d.curve_flags = d.box_flags = flags;
  d.scale_factors = d.box_sizes = sizes;
  d.edge_factor = 0.2;
  d.points = points;
  ASSERT_EQ(write_icem_script(d), 1);

  // STL coordinates use %.8e, so 0.5 is written as 5.00000000e-01.
  EXPECT_NE(read_bytes(dir.file("a.stl")).find("vertex 5.00000000e-01 "), std::string::npos);
  EXPECT_NE(read_bytes(dir.file("g.txt")).find("1.500000 0.000000 0.000000\n"), std::string::npos);
  std::string script = read_bytes(d.script_path);
  EXPECT_NE(script.find("gref 0.500 gmax 1.500"), std::string::npos);
  // The script separates coordinates with commas, so only the STL and group points files are
  // checked for having none.
  EXPECT_NE(script.find("pnt.01 1.500000,0.000000,0.000000"), std::string::npos);
  for (const char* name : {"a.stl", "g.txt"})
    EXPECT_EQ(read_bytes(dir.file(name)).find(','), std::string::npos) << name;

  int32_t count = 0;
  std::vector<Point3fData> back;
  // Reading back under the comma locale still takes "2.5" as two and a half.
  ASSERT_EQ(read_group_points_file(dir.file("g.txt"), count, back), 1);
  EXPECT_EQ(back[2].y, 2.5f);
}

}  // namespace
}  // namespace qv
