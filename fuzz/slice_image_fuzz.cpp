// Any bytes as a BMP and as a JPEG slice image: the size probe and the
// decode into a slice must refuse (with a reason of the decoders' table) or
// read without a crash or a leak, a decoded image must agree with the size
// its probe found, and the same bytes must give the same slice every time:
// a value taken from memory the decoder never wrote would differ between
// two reads, and is an uninitialised read to valgrind's memcheck, which
// replays the corpus.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_input_file.h"
#include "importer/stack/images/image_reasons.h"
#include "importer/stack/images/slice_images.h"

namespace {

// A refusal carries a reason of the decoders' table, which the user sees
// in either language.
bool is_image_reason(const qv::Reason& reason) {
  for (const qv::MessagePair& pair : qv::image_reason_messages())
    if (pair.japanese == reason.key) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (qv::ImageKind kind : {qv::ImageKind::kBmp, qv::ImageKind::kJpeg}) {
    const std::string path = qv::fuzz::write_input_file(data, size, kind == qv::ImageKind::kBmp ? ".bmp" : ".jpg");
    int32_t width = 0, height = 0;
    qv::Reason reason;
    const qv::ImageRead probed = qv::read_image_size(path, kind, width, height, reason);
    if (probed == qv::ImageRead::kFailed && !is_image_reason(reason)) std::abort();
    if (probed != qv::ImageRead::kRead || width <= 0 || height <= 0 || int64_t{width} * height > (1 << 22)) continue;
    // A slice larger than the image on both sides: the image fills its
    // corner and nothing is read past the image.
    const qv::SliceLayout layout{width + 1, height + 1, (size & 1) != 0};
    std::vector<uint16_t> slice(static_cast<std::size_t>(layout.width) * layout.height), again(slice.size());
    const qv::ImageRead read = qv::read_image_slice(path, kind, layout, slice.data(), reason);
    if (qv::read_image_slice(path, kind, layout, again.data(), reason) != read || again != slice) std::abort();
    if (read == qv::ImageRead::kFailed && !is_image_reason(reason)) std::abort();
    if (read == qv::ImageRead::kRead) {
      for (int32_t x = 0; x < layout.width; ++x)
        if (slice[static_cast<std::size_t>(layout.reverse_rows ? x : layout.height * layout.width - layout.width + x)] !=
            0)
          std::abort();
    }
  }
  return 0;
}
