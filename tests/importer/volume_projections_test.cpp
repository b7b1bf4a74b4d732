/*
 * Checks maximum projections of a voxel volume against a plane-by-plane reference.
 * KTvols_slice_volume2img works on 16-bit voxels read as signed or unsigned. project_volume_to_u8
 * windows voxels to bytes before taking the maximum. project_volume_u8 takes 8-bit voxels over the
 * whole volume. project_volume_all_axes gives all three full projections at once. Images come back
 * as new[] arrays with their size. Bad arguments must return -1, a null image and a 0 x 0 size.
 */
#include "importer/volume/volume_projections.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "importer/volume_fixture.h"

namespace qv {
namespace {

using test::Box;
using test::voxel_behind;

// The projection loop plane by plane: the image starts as the plane at
// first (or as `start` when given), then each later plane's voxel replaces
// the pixel when `greater` says so.
template <typename Out, typename In, typename Map, typename Greater>
std::vector<Out> plane_by_plane(const VolumeSizeData& s, const std::vector<In>& volume, const Box& box, int axis,
                                int first, int last, Map map, Greater greater, const Out* start = nullptr) {
  const ImageSizeData plane = box.plane(axis);
  std::vector<Out> image(static_cast<std::size_t>(plane.width) * plane.height);
  for (int v = 0; v < plane.height; ++v)
    for (int u = 0; u < plane.width; ++u)
      image[u + plane.width * v] = start ? *start : map(volume[voxel_behind(s, box, axis, first, u, v)]);
  for (int p = start ? first : first + 1; p <= last; ++p)
    for (int v = 0; v < plane.height; ++v)
      for (int u = 0; u < plane.width; ++u) {
        Out& pixel = image[u + plane.width * v];
        const Out value = map(volume[voxel_behind(s, box, axis, p, u, v)]);
        // A strict comparison, so a later plane that only ties leaves the pixel as it is.
        if (greater(value, pixel)) pixel = value;
      }
  return image;
}

bool greater_signed(int16_t a, int16_t b) { return a > b; }
// The unsigned reading compares as 0..65535, so -1 counts as 65535 and beats every positive value.
bool greater_unsigned(int16_t a, int16_t b) { return static_cast<uint16_t>(a) > static_cast<uint16_t>(b); }

template <typename T>
std::vector<T> taken(T* image, const ImageSizeData& size) {
  std::vector<T> v(image, image + static_cast<std::size_t>(size.width) * size.height);
  delete[] image;
  return v;
}

struct ProjectionRun {
  Box box;
  int axis, first, last;
};

// Runs of every axis in the whole volume and in boxes, single planes and
// runs that end before they start among them.
std::vector<ProjectionRun> some_runs(const VolumeSizeData& s, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<ProjectionRun> runs;
  // In the 9 x 7 x 6 volume the second box is 7 x 5 x 4 voxels, offset in x and y, so box-relative
  // planes differ from volume indices.
  const Box boxes[] = {test::whole_box(s), {{1, s.nx - 2}, {2, s.ny - 1}, {0, s.nz - 3}}};
  for (const Box& box : boxes)
    for (int axis = 0; axis < 3; ++axis) {
      const int n = box.extent(axis);
      runs.push_back({box, axis, 0, n - 1});
      runs.push_back({box, axis, n - 1, n - 1});
      // From n / 2 down to 0, a run whose last comes before its first.
      runs.push_back({box, axis, n / 2, 0});
      std::uniform_int_distribution<int> at(0, n - 1);
      const int a = at(random), b = at(random);
      // The random run is ordered, so it can cover any span inside the box.
      runs.push_back({box, axis, std::min(a, b), std::max(a, b)});
    }
  return runs;
}

// Reading the volume once in storage order must give what the loop plane
// by plane gives, for both readings of 16-bit voxels, with ties.
TEST(VolumeProjections, OnePassGivesThePlaneByPlaneImages) {
  const VolumeSizeData s{9, 7, 6};
  const std::vector<int16_t> volume = test::random_voxels<int16_t>(s, 5);
  const std::vector<uint8_t> bytes = test::random_voxels<uint8_t>(s, 6);
  // A window wider than 16 bits, so both the signed and the unsigned readings map inside it.
  const int32_t window[2] = {-500, 40000};
  for (const ProjectionRun& r : some_runs(s, 7)) {
    SCOPED_TRACE(testing::Message() << "axis " << r.axis << " " << r.first << ".." << r.last << " box x "
                                    << r.box.x[0]);
    const ImageSizeData plane = r.box.plane(r.axis);
    for (int is_signed : {0, 1}) {
      ImageSizeData size;
      int16_t* image = nullptr;
      ASSERT_EQ(KTvols_slice_volume2img(s, volume.data(), is_signed, r.box.x, r.box.y, r.box.z, r.axis, r.first,
                                        r.last, size, image),
                1);
      EXPECT_EQ(size.width, plane.width);
      EXPECT_EQ(size.height, plane.height);
      auto same = [](int16_t v) { return v; };
      EXPECT_EQ(taken(image, size), plane_by_plane<int16_t>(s, volume, r.box, r.axis, r.first, r.last, same,
                                                             is_signed ? greater_signed : greater_unsigned));

      uint8_t* mapped = nullptr;
      ASSERT_EQ(project_volume_to_u8(s, volume.data(), is_signed, r.box.x, r.box.y, r.box.z, window, r.axis,
                                     r.first, r.last, size, mapped),
                1);
      auto map = [&](int16_t v) {
        return static_cast<uint8_t>(
            test::reference_window(is_signed ? v : static_cast<uint16_t>(v), window[0], window[1]));
      };
      EXPECT_EQ(taken(mapped, size), plane_by_plane<uint8_t>(s, volume, r.box, r.axis, r.first, r.last, map,
                                                             [](uint8_t a, uint8_t b) { return a > b; }));
    }
    if (r.box.x[0] != 0) continue;  // the 8-bit member has no box
    ImageSizeData size;
    uint8_t* labels = nullptr;
    ASSERT_EQ(project_volume_u8(s, bytes.data(), r.axis, r.first, r.last, size, labels), 1);
    const uint8_t zero = 0;
    EXPECT_EQ(taken(labels, size),
              plane_by_plane<uint8_t>(s, bytes, r.box, r.axis, r.first, r.last, [](uint8_t v) { return v; },
                                      [](uint8_t a, uint8_t b) { return int8_t(a) > int8_t(b); }, &zero));
  }
}

TEST(VolumeProjections, AllAxesAtOnceGiveTheThreeSingleProjections) {
  // The large volume is walked in bands of slices side by side; its thin box
  // has fewer slices than there could be bands.
  const VolumeSizeData small{11, 6, 5}, large{128, 128, 200};
  // The thin large box has only z 7..9, three slices, fewer than the bands the walk could use.
  const struct {
    VolumeSizeData s;
    Box box;
  } cases[] = {{small, test::whole_box(small)},
               {small, {{3, 9}, {1, 1}, {2, 4}}},
               {large, test::whole_box(large)},
               {large, {{1, 126}, {0, 127}, {7, 9}}},
               {large, {{0, 127}, {5, 100}, {3, 198}}}};
  for (const auto& [s, box] : cases) {
    const std::vector<int16_t> volume = test::random_voxels<int16_t>(s, 8);
    for (int is_signed : {0, 1}) {
      ImageSizeData sizes[3];
      int16_t* images[3];
      // Each of the three images must match a full first-to-last single projection along its axis.
      ASSERT_EQ(project_volume_all_axes(s, volume.data(), is_signed, box.x, box.y, box.z, sizes, images), 1);
      for (int axis = 0; axis < 3; ++axis) {
        ImageSizeData size;
        int16_t* single = nullptr;
        ASSERT_EQ(KTvols_slice_volume2img(s, volume.data(), is_signed, box.x, box.y, box.z, axis, 0,
                                          box.extent(axis) - 1, size, single),
                  1);
        EXPECT_EQ(sizes[axis].width, size.width);
        EXPECT_EQ(sizes[axis].height, size.height);
        EXPECT_EQ(taken(images[axis], sizes[axis]), taken(single, size))
            << "axis " << axis << " signed " << is_signed << " slices " << box.extent(2);
      }
    }
  }
}

TEST(VolumeProjections, SmallCasesByHand) {
  // 3 x 2 x 2 along z: the larger of (u, v, 0) and (u, v, 1).
  const VolumeSizeData s{3, 2, 2};
  // Index x + 3 x (y + 2 x z); the second six voxels are z = 1. 65535 - 65536 stores -1.
  const std::vector<int16_t> volume = {1, 9, 3, -1, 5, 6, /* z = 1 */ 4, 2, 3, 5, 65535 - 65536, 7};
  const int32_t x[2] = {0, 2}, y[2] = {0, 1}, z[2] = {0, 1};
  ImageSizeData size;
  int16_t* image = nullptr;
  // Signed, each pixel is the larger of its two voxels: max(1, 4) = 4, max(9, 2) = 9 and so on.
  ASSERT_EQ(KTvols_slice_volume2img(s, volume.data(), 1, x, y, z, 2, 0, 1, size, image), 1);
  EXPECT_EQ(taken(image, size), (std::vector<int16_t>{4, 9, 3, 5, 5, 7}));  // -1 and 5 give 5
  ASSERT_EQ(KTvols_slice_volume2img(s, volume.data(), 0, x, y, z, 2, 0, 1, size, image), 1);
  EXPECT_EQ(taken(image, size), (std::vector<int16_t>{4, 9, 3, -1, -1, 7}));  // 65535 beats 5
  // last < first: the plane at first, unchanged.
  ASSERT_EQ(KTvols_slice_volume2img(s, volume.data(), 1, x, y, z, 2, 1, 0, size, image), 1);
  EXPECT_EQ(taken(image, size), (std::vector<int16_t>{4, 2, 3, 5, -1, 7}));

  // A column of bytes 3, 200, 7: 200 counts as negative.
  const VolumeSizeData column{1, 1, 3};
  const uint8_t bytes[] = {3, 200, 7};
  uint8_t* labels = nullptr;
  ASSERT_EQ(project_volume_u8(column, bytes, 2, 0, 2, size, labels), 1);
  EXPECT_EQ(taken(labels, size), std::vector<uint8_t>{7});
  const uint8_t only_high[] = {130, 255, 128};
  ASSERT_EQ(project_volume_u8(column, only_high, 2, 0, 2, size, labels), 1);
  // 130, 255 and 128 are all negative as signed bytes, so the pixel stays at its starting 0.
  EXPECT_EQ(taken(labels, size), std::vector<uint8_t>{0});

  // Window {100, 355}: 99 and 400 clamp to 0 and 255 in the projection too.
  const VolumeSizeData pair{1, 1, 2};
  const int32_t window[2] = {100, 355}, one[2] = {0, 0}, two[2] = {0, 1};
  // For window 100..355 the range of 255 gives scale 1, so a voxel maps to v - 100 clamped to
  // 0..255. So 99 maps to 0, 101 to 1, 300 to 200 and 400 to 255. The projection keeps the larger
  // mapped byte.
  for (auto [a, b, expected] : {std::tuple{99, 100, 0}, {99, 101, 1}, {400, 99, 255}, {355, 300, 255}}) {
    const int16_t voxels[] = {static_cast<int16_t>(a), static_cast<int16_t>(b)};
    uint8_t* mapped = nullptr;
    // The box is x 0..0, y 0..0 and z 0..1: the two voxels of the column.
    ASSERT_EQ(project_volume_to_u8(pair, voxels, 1, one, one, two, window, 2, 0, 1, size, mapped), 1);
    EXPECT_EQ(taken(mapped, size), std::vector<uint8_t>{static_cast<uint8_t>(expected)}) << a << " " << b;
  }
}

// Bad arguments: -1, no image, size 0 x 0.
TEST(VolumeProjections, RefusesWhatLiesOutsideTheVolume) {
  const VolumeSizeData s{4, 3, 2};
  const std::vector<int16_t> volume = test::random_voxels<int16_t>(s, 9);
  const std::vector<uint8_t> bytes = test::random_voxels<uint8_t>(s, 9);
  const Box whole = test::whole_box(s);
  struct Case {
    const char* what;
    VolumeSizeData size;
    Box box;
    int axis, first, last;
  };
  const Case cases[] = {
      {"axis 3", s, whole, 3, 0, 0},
      {"axis -1", s, whole, -1, 0, 0},
      {"first before the box", s, whole, 0, -1, 2},
      {"first past the box", s, whole, 2, 2, 2},
      {"last past the box", s, whole, 1, 0, 3},
      {"box past the volume", s, {{0, 4}, {0, 2}, {0, 1}}, 2, 0, 0},
      {"empty box range", s, {{0, 3}, {2, 1}, {0, 1}}, 2, 0, 0},
      {"empty volume", {4, 3, 0}, whole, 2, 0, 0},
  };
  const int32_t window[2] = {0, 10};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The size starts at 5 x 5 to show that a refusal resets it to 0 x 0.
    ImageSizeData size{5, 5};
    int16_t* image = nullptr;
    uint8_t* mapped = nullptr;
    EXPECT_EQ(KTvols_slice_volume2img(c.size, volume.data(), 1, c.box.x, c.box.y, c.box.z, c.axis, c.first, c.last,
                                      size, image),
              -1);
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(size.width, 0);
    EXPECT_EQ(size.height, 0);
    EXPECT_EQ(project_volume_to_u8(c.size, volume.data(), 0, c.box.x, c.box.y, c.box.z, window, c.axis, c.first,
                                   c.last, size, mapped),
              -1);
    EXPECT_EQ(mapped, nullptr);
    // project_volume_u8 takes no box, so the cases whose refusal comes only from the box ranges
    // are skipped.
    if (c.box.x[1] == whole.x[1] && c.box.y[0] <= c.box.y[1]) {
      EXPECT_EQ(project_volume_u8(c.size, bytes.data(), c.axis, c.first, c.last, size, mapped), -1);
      EXPECT_EQ(mapped, nullptr);
    }
  }
  ImageSizeData sizes[3];
  int16_t* images[3];
  const Box outside{{0, 4}, {0, 2}, {0, 1}};
  EXPECT_EQ(project_volume_all_axes(s, volume.data(), 0, outside.x, outside.y, outside.z, sizes, images), -1);
  // After the null-volume call, all three image pointers must come back null.
  EXPECT_EQ(project_volume_all_axes(s, nullptr, 0, whole.x, whole.y, whole.z, sizes, images), -1);
  for (int a = 0; a < 3; ++a) EXPECT_EQ(images[a], nullptr);
}

}  // namespace
}  // namespace qv
