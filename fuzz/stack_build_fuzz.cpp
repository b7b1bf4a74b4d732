// Any bytes as two or three BMP, JPEG or TIFF images built over an existing
// project: a build that succeeds leaves a new project that its readers read
// back, with the components the old header marked gone; one that fails
// leaves the old project byte for byte and no file of its own.
//
// Input: one control byte, then the images, each but the last led by a
// 16-bit little-endian length. Control bits: 0 three images (else two);
// 1 TIFF images (else 2-4 choose BMP or JPEG per image); 5 reversed rows;
// 6 median filter; 7 grey-level shift.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/language/dialogs.h"
#include "common/language/localize.h"
#include "importer/stack/images/slice_images.h"
#include "importer/stack/stack_build.h"
#include "project/image/ctm_file.h"
#include "project/image/pai_file.h"
#include "project/set_file.h"
#include "project/sys_file.h"

namespace {

using Folder = std::map<std::string, std::string>;  // name -> bytes

// Answers Yes to the overwrite question and takes every notice, noting
// one with details: the images a build passed over.
class YesDialogs : public qv::Dialogs {
 public:
  int message_dialog(const qv::MessageDialogRequest&) override { return qv::kResultYes; }
  void message_box(const std::string&, qv::DialogKind) override {}
  void message_box_with_details(const std::string&, const std::string&, qv::DialogKind) override {
    passed_over_told = true;
  }
  std::string open_file(const qv::FileChoiceRequest&) override { return {}; }
  std::vector<std::string> open_files(const qv::FileChoiceRequest&) override { return {}; }
  std::string save_file(const qv::FileChoiceRequest&) override { return {}; }

  bool passed_over_told = false;
};

class NoView : public qv::StackBuildView {
 public:
  void show_progress(int) override {}
  void size_found(int32_t, int32_t) override {}
};

// The largest image the fuzzer lets a build decode (pixels).
constexpr int64_t kMostPixels = int64_t{1} << 20;

// The folder of this process's builds, removed when the process ends.
class BuildFolder {
 public:
  BuildFolder() : path_(std::filesystem::temp_directory_path() / ("qv_fuzz_stack_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~BuildFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

const std::filesystem::path& folder() {
  static const BuildFolder made;
  return made.path();
}

std::string file(const std::string& name) { return (folder() / name).string(); }

Folder read_folder() {
  Folder all;
  for (const auto& entry : std::filesystem::directory_iterator(folder())) {
    std::ifstream in(entry.path(), std::ios::binary);
    all[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
  }
  return all;
}

void write_folder(const Folder& files) {
  std::filesystem::remove_all(folder());
  std::filesystem::create_directories(folder());
  for (const auto& [name, bytes] : files)
    std::ofstream(file(name), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The old project: a header that marks the four import files and a model,
// the model, and a regions file that the header does not mark.
const Folder& old_project() {
  static const Folder project = [] {
    write_folder({{"proj.set", "old set"}, {"proj.pai", "old pai"}, {"proj.ctm", "old ctm"},
                  {"proj.geom", "old geom"}, {"proj.roi", "old roi"}});
    qv::SysData header = qv::new_project_sys_data();
    header.status[qv::COMP_GEOM] = 1;
    if (qv::write_sys_file(file("proj.sys"), header) != 1) std::abort();
    return read_folder();
  }();
  return project;
}

// True when every file of the new project reads back and agrees with the
// build's image count.
bool reads_back(std::size_t images) {
  qv::SysData sys;
  auto set = std::make_unique<qv::SetData>();
  qv::PaiData pai{};
  qv::CtmData ctm{};
  const bool read = qv::read_sys_file(file("proj.sys"), sys) == 1 && qv::read_set_file(file("proj.set"), *set) == 1 &&
                    qv::read_pai_file(file("proj.pai"), pai) == 1 && qv::read_ctm_file(file("proj.ctm"), ctm) == 1;
  const bool agrees = read && ctm.nz == static_cast<int32_t>(images) && pai.slice_count == ctm.nz;
  qv::free_pai_data(pai);
  qv::free_ctm_data(ctm);
  return agrees;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t control = data[0];
  const std::size_t count = (control & 1) ? 3 : 2;
  const bool tiff = (control & 2) != 0;
  std::vector<std::string> images;
  std::size_t at = 1;
  for (std::size_t k = 0; k < count; ++k) {
    std::size_t length = size - at;
    if (k + 1 < count) {
      if (size - at < 2) return 0;
      length = std::min<std::size_t>(data[at] | (data[at + 1] << 8), size - at - 2);
      at += 2;
    }
    images.emplace_back(reinterpret_cast<const char*>(data + at), length);
    at += length;
  }

  Folder before = old_project();
  qv::StackBuildInput input;
  for (std::size_t k = 0; k < count; ++k) {
    const bool jpeg = !tiff && ((control >> (2 + k)) & 1) != 0;
    const std::string name = "img" + std::to_string(k) + (tiff ? ".tif" : jpeg ? ".jpg" : ".bmp");
    before[name] = images[k];
    input.images.push_back(file(name));
  }
  write_folder(before);
  for (const std::string& path : input.images) {
    int32_t width = 0, height = 0;
    qv::Reason reason;
    const qv::ImageKind kind = tiff ? qv::ImageKind::kTiff
                               : path.ends_with(".jpg") ? qv::ImageKind::kJpeg
                                                        : qv::ImageKind::kBmp;
    if (qv::read_image_size(path, kind, width, height, reason) == qv::ImageRead::kRead &&
        int64_t{width} * height > kMostPixels)
      return 0;
  }
  if (qv::make_project_paths(file("proj.sys"), input.output) != 1) std::abort();
  input.tiff_mode = tiff ? 1 : 0;
  input.reverse_rows = (control & 0x20) != 0;
  input.median = (control & 0x40) != 0;
  input.level_shift = (control & 0x80) != 0;

  YesDialogs dialogs;
  qv::Localize localize;
  NoView view;
  const bool built = qv::build_stack_project(input, dialogs, localize, view, 2);
  const Folder after = read_folder();
  if (built) {
    Folder expected_names = before;
    expected_names.erase("proj.geom");
    // The list of the images passed over goes beside the project.
    if (dialogs.passed_over_told) {
      const auto list = std::find_if(after.begin(), after.end(), [](const auto& entry) {
        return entry.first.starts_with("proj_passed_over_") && entry.first.ends_with(".txt");
      });
      if (list == after.end()) std::abort();
      expected_names.insert(*list);
    }
    if (after.size() != expected_names.size()) std::abort();
    for (const auto& [name, bytes] : expected_names)
      if (!after.count(name)) std::abort();
    if (!reads_back(count)) std::abort();
  } else if (after != before) {
    std::abort();
  }
  return 0;
}
