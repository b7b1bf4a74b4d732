/*
 * Checks interpolate_table, a piecewise-linear lookup of one x in a table of abscissas and
 * ordinates. Values beyond either end are expected to clamp to the end ordinate, and NaN and
 * counts of zero or below have fixed results. A final test draws random increasing tables and
 * compares every result with numpy.interp, run through a Python oracle.
 */
#include "kernel/numeric/table_lookup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "support/python_oracle.h"

namespace qv {
namespace {

TEST(TableLookup, InsideAtNodesAndBeyondTheEnds) {
  const double xs[3] = {0, 1, 2};
  const double ys[3] = {0, 10, 40};
  struct Case {
    double x, expected;
  };
  // The value 1.5 lies in [1, 2], so t = 0.5 gives 10 + 0.5 * 30 = 25, and 0.25 gives 0.25 * 10 =
  // 2.5. Exact equality is required. NaN must give 0, which here is also ys[0].
  const Case cases[] = {{1.5, 25}, {1, 10}, {0, 0}, {2, 40}, {5, 40}, {-1, 0}, {0.25, 2.5}, {NAN, 0}};
  for (const Case& c : cases) {
    double out = -1;
    interpolate_table(3, xs, ys, &c.x, &out);
    EXPECT_EQ(out, c.expected) << c.x;
  }
}

TEST(TableLookup, ShortTablesAndRepeatedAbscissas) {
  const double xs[4] = {0, 1, 1, 2};
  const double ys[4] = {0, 10, 30, 50};
  double out = -1;
  // The first interval holding x = 1 is [0, 1]; the repeated 1 never
  // divides by zero: an x that only the [1, 1] interval holds would take t = 0.
  const double one = 1;
  interpolate_table(4, xs, ys, &one, &out);
  EXPECT_EQ(out, 10);
  const double flat_xs[2] = {3, 3};
  const double flat_ys[2] = {7, 9};
  const double three = 3;
  interpolate_table(2, flat_xs, flat_ys, &three, &out);
  // When both abscissas equal x, the result is the first ordinate.
  EXPECT_EQ(out, 7);

  const double x = 123;
  // A one-entry table returns its only ordinate, here ys[2] = 30, for any x.
  interpolate_table(1, xs, ys + 2, &x, &out);
  EXPECT_EQ(out, 30);
  out = -1;
  interpolate_table(0, xs, ys, &x, &out);
  EXPECT_EQ(out, 0);
  out = -1;
  interpolate_table(-4, xs, ys, &x, &out);
  EXPECT_EQ(out, 0);
}

TEST(TableLookup, AgreesWithNumpyInterp) {
  // The fixed seed makes the tables, and so any failure, reproducible.
  std::mt19937 random(1107);
  std::uniform_real_distribution<double> unit(0, 1);
  struct Table {
    std::vector<double> xs, ys, queries;
  };
  std::vector<Table> tables;
  std::string input;
  for (int t = 0; t < 20; ++t) {
    Table table;
    double x = 100 * unit(random) - 50;
    // Table t has 2 + t nodes, so sizes run from 2 to 21.
    for (int k = 0; k < 2 + t; ++k) {
      table.xs.push_back(x);
      table.ys.push_back(1000 * unit(random) - 500);
      // Each step is at least 0.01, so the abscissas strictly increase and no two are equal.
      x += 0.01 + 20 * unit(random);
    }
    const double low = table.xs.front(), span = table.xs.back() - low;
    // Queries run from 0.3 span below the first node to 0.3 span above the last, so about 0.6 /
    // 1.6 = 37.5% fall outside the table.
    for (int q = 0; q < 30; ++q) table.queries.push_back(low - 0.3 * span + 1.6 * span * unit(random));
    table.queries.push_back(table.xs[t / 2]);  // on a node
    // Each record is written as n, q, the xs, the ys and the queries. This matches the order in
    // which the script reads words.
    input += std::to_string(table.xs.size()) + ' ' + std::to_string(table.queries.size()) + ' ';
    test::append_numbers(input, table.xs);
    test::append_numbers(input, table.ys);
    test::append_numbers(input, table.queries);
    tables.push_back(std::move(table));
  }
  // The script reads its input from the file named in argv[1] and writes one repr per query to
  // argv[2], in table and query order.
  const std::vector<double> expected = test::run_python_oracle(R"(
import sys, numpy
words = open(sys.argv[1]).read().split()
out, at = [], 0
while at < len(words):
    n, q = int(words[at]), int(words[at + 1]); at += 2
    xs = numpy.array(words[at:at + n], dtype=float); at += n
    ys = numpy.array(words[at:at + n], dtype=float); at += n
    qs = numpy.array(words[at:at + q], dtype=float); at += q
    out += [repr(float(v)) for v in numpy.interp(qs, xs, ys)]
open(sys.argv[2], 'w').write(' '.join(out))
)",
                                                               input);
  // Here at walks the oracle's values in the same order that the script emitted them.
  std::size_t at = 0;
  for (const Table& table : tables) {
    for (double x : table.queries) {
      ASSERT_LT(at, expected.size());
      double out;
      interpolate_table(static_cast<int>(table.xs.size()), table.xs.data(), table.ys.data(), &x, &out);
      EXPECT_NEAR(out, expected[at], 1e-9) << x;
      ++at;
    }
  }
  // Equal counts mean that no oracle value was left unmatched.
  EXPECT_EQ(at, expected.size());
}

}  // namespace
}  // namespace qv
