// The reasons the image decoders and the TIFF reader give reach the user in
// the user's language: each is a row of a message table, in Japanese with
// its English twin, and every refusal of the decoders (a file of each kind
// for each reason, memory running out included) and of an image whose size
// changed since the size search carries one of them.
#include <gtest/gtest.h>

#include <QImage>

#include <fstream>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <thread>

#include "bmp_files.h"
#include "image_files.h"
#include "importer/stack/images/bmp_decoder.h"
#include "importer/stack/images/image_kind.h"
#include "importer/stack/images/image_reasons.h"
#include "importer/stack/images/jpeg_decoder.h"
#include "importer/stack/images/slice_images.h"
#include "importer/stack/stack_messages.h"
#include "importer/stack/stack_volume.h"
#include "importer/tiff/tiff_reasons.h"
#include "jpeg_files.h"
#include "reason_texts.h"
#include "support/failing_allocations.h"
#include "support/temp_folder.h"
#include "tiff_files.h"

namespace qv::test {
namespace {

// The placeholders of a text, in any order: a language may put them in its own.
std::multiset<char> placeholders_of(std::string_view text) {
  std::multiset<char> found;
  for (std::size_t at = 0; at + 1 < text.size(); ++at)
    if (text[at] == '%') found.insert(text[at + 1]);
  return found;
}

bool is_ascii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

TEST(ImageReasons, EachIsJapaneseWithAnEnglishTwinOfTheSamePlaceholders) {
  std::set<std::string_view> keys;
  for (std::span<const MessagePair> table : {image_reason_messages(), tiff_reason_messages()})
    for (const MessagePair& pair : table) {
      EXPECT_TRUE(keys.insert(pair.japanese).second) << "twice: " << pair.japanese;
      EXPECT_FALSE(is_ascii(pair.japanese)) << pair.japanese;
      EXPECT_FALSE(pair.english.empty()) << pair.japanese;
      EXPECT_TRUE(is_ascii(pair.english)) << pair.english;
      EXPECT_EQ(placeholders_of(pair.japanese), placeholders_of(pair.english)) << pair.english;
    }
}

// The numbers go into either language after the translation.
TEST(ImageReasons, TheNumbersFillThePlaceholdersInEitherLanguage) {
  const Reason reason{kBmpPixelsInHeaderReason, {50, 54}};
  EXPECT_EQ(english(reason), "the pixel data at byte 50 overlaps the header, which ends at byte 54");
  EXPECT_EQ(japanese(reason), "画素データの位置（50 バイト目）がヘッダーの終わり（54 バイト目）より前にあります");
  Localize in_english;
  add_slicebuild_messages(in_english);
  EXPECT_EQ(image_failure_text(in_english, "/stack/slice 7.bmp", {kBmpImageSizeReason, {-2, 1}}),
            "Failed to read the image file.\nslice 7.bmp\ninvalid image size -2 x 1");
  EXPECT_EQ(image_failure_text(Localize{}, "/stack/slice 7.bmp", {kBmpImageSizeReason, {-2, 1}}),
            "画像ファイルを読み込めませんでした\nslice 7.bmp\n画像サイズが正しくありません（-2 x 1）");
}

// The reason of `read`, run on a thread of its own while every allocation
// there fails (so it asserts nothing itself).
Reason with_memory_failing(const std::function<Reason()>& read) {
  FailingAllocations failing;
  Reason reason;
  std::thread([&] { reason = read(); }).join();
  return reason;
}

// The reason a decode of `bytes` by a decoder gives (none when they decode).
using Decoder = bool (*)(const uint8_t*, std::size_t, RowSink&, Reason&);
Reason refusal_of(Decoder decode, const std::string& bytes) {
  DecodedImage image;
  ImageCollector collector(image);
  Reason reason;
  decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), collector, reason);
  return reason;
}

// The reason the size search gets for the file at `path` read as `kind`.
std::function<Reason()> size_refusal(const std::string& path, ImageKind kind) {
  return [path, kind] {
    int32_t width = 0, height = 0;
    Reason reason;
    read_image_size(path, kind, width, height, reason);
    return reason;
  };
}

TEST(ImageReasons, EveryRefusalOfTheDecodersCarriesAReasonOfTheTable) {
  // A file that says it holds more bytes than can be read from it: sysfs
  // gives each of its files the size of a page.
  const std::string short_file = "/sys/devices/system/cpu/online";
  if (!std::ifstream(short_file)) GTEST_SKIP() << "no " << short_file;
  TempFolder dir;
  QImage picture(16, 16, QImage::Format_RGB888);
  picture.fill(qRgb(90, 120, 200));
  ASSERT_TRUE(write_jpeg(picture, dir.file("good.jpg")));
  const std::string jpeg = read_bytes(dir.file("good.jpg"));
  const std::string good_bmp = grey_bmp_file(2, 2, {1, 2, 3, 4});
  const std::string good_tiff = dir.file("good.tif");
  ASSERT_TRUE(write_tiff16(good_tiff, 2, 2, {1, 2, 3, 4}));
  std::string lossless = jpeg;  // the frame marked as the lossless process, which libjpeg does not read
  lossless[lossless.find("\xFF\xC0") + 1] = '\xC3';
  std::string no_frame = jpeg;  // the frame marker made a marker of no meaning
  no_frame[no_frame.find("\xFF\xC0") + 1] = '\x01';

  struct Refusal {
    const char* what;
    std::function<Reason()> read;
    std::string english;
  };
  const auto file = [&](const std::string& name, const std::string& bytes) {
    const std::string path = dir.write(name, bytes);
    return size_refusal(path, image_kind_of(path));
  };
  const auto jpeg_bytes = [](const std::string& bytes) { return [bytes] { return refusal_of(decode_jpeg_bytes, bytes); }; };
  // The 2 x 2 BMP read where the size search found it 3 x 2.
  const auto changed_since_the_search = [&] {
    const std::vector<std::string> paths{dir.write("changed.bmp", good_bmp)};
    const ImageDimensions searched[] = {{3, 2}};
    VolumeOptions options;
    options.layout = {2, 2, false};
    options.searched_sizes = searched;
    StackVolume volume;
    VolumeFailure failure;
    read_stack_volume(paths, options, [](int) {}, volume, failure);
    return failure.reason;
  };
  std::vector<Refusal> refusals = {
      {"a file that is not there", size_refusal(dir.file("gone.bmp"), ImageKind::kBmp), "the file cannot be opened"},
      {"a file shorter than its size", size_refusal(short_file, ImageKind::kJpeg), "the file cannot be read"},
      {"a JPEG cut short", file("cut.jpg", jpeg.substr(0, jpeg.size() - 20)), "the JPEG data ends before the image does"},
      {"text as a JPEG", jpeg_bytes("not a picture"), "not a JPEG file"},
      {"an empty JPEG", file("empty.jpg", ""), "not a JPEG file"},
      {"a JPEG without a frame", jpeg_bytes(no_frame), "the JPEG data is corrupt"},
      {"a lossless JPEG", jpeg_bytes(lossless), "a kind of JPEG that is not read"},
      {"a JPEG 65535 pixels wide", jpeg_bytes(claiming_size(jpeg, 65535, 1)),
       "the image is wider or taller than 65500 pixels"},
      {"a JPEG claiming too many pixels", file("claim.jpg", claiming_size(jpeg, 8193, 4096)),
       "the image has more than 33554432 pixels"},
      {"a BMP file without memory for it",
       [&] { return with_memory_failing(size_refusal(dir.write("a.bmp", good_bmp), ImageKind::kBmp)); },
       "not enough memory for the file"},
      {"a TIFF without memory for it", [&] { return with_memory_failing(size_refusal(good_tiff, ImageKind::kTiff)); },
       "not enough memory for the image"},
      {"a BMP image without memory for it", [&] { return with_memory_failing([&] { return refusal_of(decode_bmp_bytes, good_bmp); }); },
       "not enough memory for the image"},
      {"a JPEG image without memory for it", [&] { return with_memory_failing([&] { return refusal_of(decode_jpeg_bytes, jpeg); }); },
       "not enough memory for the image"},
      {"an image whose size changed since the size search", changed_since_the_search,
       "the image size changed after the size search (now 2 x 2)"},
  };
  const std::vector<BmpRefusal> bmp = bmp_refusals();
  for (const BmpRefusal& r : bmp) refusals.push_back({r.what, [&r] { return refusal_of(decode_bmp_bytes, r.bytes); }, r.reason});

  std::set<std::string_view> given;
  for (const Refusal& r : refusals) {
    const Reason reason = r.read();
    EXPECT_EQ(english(reason), r.english) << r.what;
    EXPECT_NE(english(reason), japanese(reason)) << r.what << ": no English twin";
    given.insert(reason.key);
  }
  std::set<std::string_view> table;
  for (const MessagePair& pair : image_reason_messages()) table.insert(pair.japanese);
  EXPECT_EQ(given, table) << "a reason of the table that no fixture gives, or one that is not in the table";
}

}  // namespace
}  // namespace qv::test
