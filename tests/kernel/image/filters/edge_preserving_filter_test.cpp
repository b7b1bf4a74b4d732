#include "kernel/image/filters/edge_preserving_filter.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace qv {
namespace {

using Offsets = std::vector<std::pair<int, int>>;

// The sub-windows of each type, written out from their description.
const Offsets kType1[] = {
    {{0, 0}, {-1, -1}, {-1, 0}, {-1, 1}},  {{0, 0}, {1, -1}, {1, 0}, {1, 1}},   // left, right
    {{0, 0}, {-1, -1}, {0, -1}, {1, -1}},  {{0, 0}, {-1, 1}, {0, 1}, {1, 1}},   // top, bottom
    {{0, -1}, {0, 0}, {-1, -1}, {-1, 0}},  {{0, -1}, {0, 0}, {1, -1}, {1, 0}},  // upper left, upper right
    {{0, 1}, {0, 0}, {1, 1}, {1, 0}},      {{0, 1}, {0, 0}, {-1, 1}, {-1, 0}},  // lower right, lower left
};
const Offsets kType2[] = {
    {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}},
    {{0, 0}, {-1, -1}, {-1, 0}, {-1, 1}, {-2, -1}, {-2, 0}, {-2, 1}},  // left
    {{0, 0}, {1, -1}, {1, 0}, {1, 1}, {2, -1}, {2, 0}, {2, 1}},        // right
    {{0, 0}, {-1, -1}, {0, -1}, {1, -1}, {-1, -2}, {0, -2}, {1, -2}},  // top
    {{0, 0}, {-1, 1}, {0, 1}, {1, 1}, {-1, 2}, {0, 2}, {1, 2}},        // bottom
    {{0, -1}, {0, 0}, {-1, -2}, {-1, -1}, {-1, 0}, {-2, -2}, {-2, -1}},  // upper left
    {{0, -1}, {0, 0}, {1, -2}, {1, -1}, {1, 0}, {2, -2}, {2, -1}},       // upper right
    {{0, 1}, {0, 0}, {1, 2}, {1, 1}, {1, 0}, {2, 2}, {2, 1}},            // lower right
    {{0, 1}, {0, 0}, {-1, 2}, {-1, 1}, {-1, 0}, {-2, 2}, {-2, 1}},       // lower left
};
const Offsets kType3[] = {
    kType2[0],
    {{0, 0}, {-1, -1}, {-1, 0}, {-1, 1}, {-2, -1}, {-2, 0}, {-2, 1}, {-3, -1}, {-3, 0}, {-3, 1}},
    {{0, 0}, {1, -1}, {1, 0}, {1, 1}, {2, -1}, {2, 0}, {2, 1}, {3, -1}, {3, 0}, {3, 1}},
    {{0, 0}, {-1, -1}, {0, -1}, {1, -1}, {-1, -2}, {0, -2}, {1, -2}, {-1, -3}, {0, -3}, {1, -3}},
    {{0, 0}, {-1, 1}, {0, 1}, {1, 1}, {-1, 2}, {0, 2}, {1, 2}, {-1, 3}, {0, 3}, {1, 3}},
    {{0, -1}, {0, 0}, {-1, -2}, {-1, -1}, {-1, 0}, {-2, -3}, {-2, -2}, {-2, -1}, {-3, -3}, {-3, -2}},
    {{0, -1}, {0, 0}, {1, -2}, {1, -1}, {1, 0}, {2, -3}, {2, -2}, {2, -1}, {3, -3}, {3, -2}},
    {{0, 1}, {0, 0}, {1, 2}, {1, 1}, {1, 0}, {2, 3}, {2, 2}, {2, 1}, {3, 3}, {3, 2}},
    {{0, 1}, {0, 0}, {-1, 2}, {-1, 1}, {-1, 0}, {-2, 3}, {-2, 2}, {-2, 1}, {-3, 3}, {-3, 2}},
};

// For each window of each type: a plane where that window holds nearly
// equal values (7, 7.25, 7.5, ...) and every other pixel lies far off, so
// that it alone has the smallest range; the centre must become its mean.
TEST(EdgePreservingFilter, EachSubWindowWinsWhereItIsTheMostUniform) {
  struct Type {
    int type;
    const Offsets* windows;
    int count;
  } types[] = {{1, kType1, 8}, {2, kType2, 9}, {3, kType3, 9}};
  for (const auto& t : types) {
    const int side = 2 * t.type + 1, centre = t.type;
    for (int w = 0; w < t.count; ++w) {
      SCOPED_TRACE(testing::Message() << "type " << t.type << " window " << w);
      std::vector<float> plane(side * side);
      for (int i = 0; i < side * side; ++i) plane[i] = 100.0f + 37.0f * static_cast<float>((i * 7) % 11);
      double sum = 0;
      int k = 0;
      for (const auto& [dx, dy] : t.windows[w]) {
        const float v = 7.0f + 0.25f * static_cast<float>(k++);
        plane[(centre + dx) + side * (centre + dy)] = v;
        sum += v;
      }
      std::vector<float> out(plane.size());
      ASSERT_EQ(apply_edge_preserving_filter({side, side}, t.type, plane.data(), out.data()), 1);
      EXPECT_NEAR(out[centre + side * centre], sum / k, 1e-5);
    }
  }
}

TEST(EdgePreservingFilter, TheFirstWindowWinsATieAndBordersKeepTheInput) {
  // e = 10; the left column 12 (W0: range 2, mean 11.5) and the right
  // column 8 (W1: range 2, mean 9.5) tie; every other window spreads wider.
  const std::vector<float> plane = {12, 20, 8,  //
                                    12, 10, 8,  //
                                    12, 0,  8};
  std::vector<float> out(9);
  ASSERT_EQ(apply_edge_preserving_filter({3, 3}, 1, plane.data(), out.data()), 1);
  EXPECT_FLOAT_EQ(out[4], 11.5f);
  for (int i : {0, 1, 2, 3, 5, 6, 7, 8}) EXPECT_EQ(out[i], plane[i]);

  // A step edge stays sharp: every pixel averages its own side.
  std::vector<float> step(7 * 7);
  for (int i = 0; i < 49; ++i) step[i] = i % 7 < 3 ? 1.0f : 9.0f;
  std::vector<float> smoothed(49);
  for (int type = 1; type <= 3; ++type) {
    ASSERT_EQ(apply_edge_preserving_filter({7, 7}, type, step.data(), smoothed.data()), 1);
    EXPECT_EQ(smoothed, step) << type;
  }
}

TEST(EdgePreservingFilter, UnknownTypesCopyAndBadSizesAreRefused) {
  const std::vector<float> plane(25, 3.0f);
  std::vector<float> out(25, -7);
  EXPECT_EQ(apply_edge_preserving_filter({5, 5}, 4, plane.data(), out.data()), 0);
  EXPECT_EQ(out, plane);
  out.assign(25, -7);
  EXPECT_EQ(apply_edge_preserving_filter({-5, 5}, 1, plane.data(), out.data()), -1);
  EXPECT_EQ(out, std::vector<float>(25, -7));
}

}  // namespace
}  // namespace qv
