// Each allocation of a whole build over an existing project made to fail in
// turn, alone (those of the C library the code checks among them: a stream,
// a text converter), for a stack of BMP and JPEG images and one of TIFF
// images: every build ends in one of two ways. Either the new project is in
// place, as a build with memory to spare makes it, and the build says so;
// or the old project is as it was, with the memory message (or the message
// of a file that could not be written, with the system's reason for want
// of memory). Either way no exception leaves the build, no descriptor stays
// open, and a tidy of the project leaves no file of the build's behind (no
// name stays held).
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <list>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "common/language/system_reasons.h"
#include "importer/stack/stack_messages.h"
#include "old_project.h"
#include "platform/files/file_group.h"
#include "platform/last_error.h"
#include "support/child_run.h"
#include "tiff_files.h"

namespace qv::test {
namespace {

std::size_t open_descriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

using Files = std::map<std::string, std::string>;

Files without_hidden(Files files) {
  std::erase_if(files, [](const auto& file) { return file.first.starts_with('.'); });
  return files;
}

// The list of the images a build passed over is named after the second the
// build ended in, and a commit's temporary files have names drawn anew each
// time: two builds say and leave the same whenever they ran.
std::string without_list_time(const std::string& text) {
  static const std::regex list_time("_passed_over_[0-9]{8}_[0-9]{6}");
  static const std::regex drawn_name("\\.qv~[A-Za-z0-9]{6}");
  return std::regex_replace(std::regex_replace(text, list_time, "_passed_over_<time>"), drawn_name, ".qv~XXXXXX");
}

Files without_hidden_or_list_time(const Files& files) {
  Files compared;
  for (const auto& [name, bytes] : without_hidden(files)) compared[without_list_time(name)] = bytes;
  return compared;
}

class BuildMemorySweep : public OldProjectBuild {
 protected:
  // Lists `names` as the stack, each image of its own values.
  void list_stack(const std::vector<std::string>& names) {
    input.images.clear();
    for (const std::string& name : names) {
      const int k = static_cast<int>(input.images.size());
      std::vector<uint8_t> grey(8 * 6);
      for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<uint8_t>((i * 37 + k * 53) % 251);
      const std::string path = dir.file(name);
      if (name.starts_with("refused")) {
        // Half-precision floats: libtiff writes them, the reader refuses them.
        LibtiffImage floats;
        floats.width = 8;
        floats.height = 6;
        floats.sample_format = SAMPLEFORMAT_IEEEFP;
        floats.samples.assign(grey.begin(), grey.end());
        ASSERT_TRUE(write_tiff(path, floats));
      } else if (name.ends_with(".jpg")) {
        QImage image(grey.data(), 8, 6, 8, QImage::Format_Grayscale8);
        ASSERT_TRUE(write_jpeg(image, path));
      } else if (name.ends_with(".tif")) {
        ASSERT_TRUE(write_tiff16(path, 8, 6, std::vector<uint16_t>(grey.begin(), grey.end()), k != 1));
      } else {
        dir.write(name, grey_bmp_file(8, 6, grey));
      }
      input.images.push_back(path);
    }
    old_bytes.clear();
    for (const std::string& name : dir.names()) old_bytes[name] = read_bytes(dir.file(name));
  }

  void restore_old_project() {
    for (const std::string& name : dir.names()) std::filesystem::remove_all(dir.file(name));
    for (const auto& [name, bytes] : old_bytes) dir.write(name, bytes);
  }

  // Readies the dialogs for a build over the old project: Yes to the
  // overwrite question, room for the messages to come.
  void ready_dialogs() {
    dialogs.calls.clear();
    dialogs.calls.reserve(8);
    dialogs.answers = {kResultYes};
  }

  // The messages the build showed besides the question.
  std::vector<std::string> messages() const {
    std::vector<std::string> shown = dialogs.texts();
    std::erase(shown, std::string(kOverwriteQuestion));
    for (std::string& text : shown) text = without_list_time(text);
    return shown;
  }

  // What a build that ran out of memory may say: the memory message, or a
  // file (or the commit's journal) that could not be written for want of
  // memory.
  std::vector<std::vector<std::string>> memory_outcomes() const {
    std::vector<std::vector<std::string>> outcomes{{localize.Translate(kMemoryFailedText)}};
    const std::pair<std::string_view, const std::string*> files[] = {{kCtmWriteFailedText, &input.output.ctm},
                                                                      {kSysWriteFailedText, &input.output.sys},
                                                                      {kSetWriteFailedText, &input.output.set},
                                                                      {kPaiWriteFailedText, &input.output.pai}};
    for (const auto& [text, path] : files)
      outcomes.push_back({localize.Translate(text) + "\n" + with_system_reason(*path, ENOMEM, localize)});
    // The commit's journal, written under a temporary name first.
    for (const std::string& journal : {file_group_journal(input.output.sys), dir.file(".proj.sys.qv~XXXXXX")})
      outcomes.push_back(
          {localize.Translate(kProjectWriteFailedText) + "\n" + with_system_reason(journal, ENOMEM, localize)});
    return outcomes;
  }

  std::map<std::string, std::string> old_bytes;
};

// The build's view: memory fails from the moment `failing` is made until
// the build shows progress `until`. Like a window's repaint, each step
// shown takes memory.
struct SweepView : StackBuildView {
  void show_progress(int percent) override {
    shown.push_back(percent);
    if (percent >= until) stop_failing();
  }
  void size_found(int32_t, int32_t) override {}
  void stop_failing() {
    if (failing) failed = failing->failed();
    failing.reset();
  }
  std::list<int> shown;
  int until = 101;
  std::optional<FailingAllocations> failing;
  bool failed = false;
};

TEST_F(BuildMemorySweep, EachAllocationFailingInTurnEndsInTheNewProjectOrTheOldOneWithTheReason) {
  input.median = true;
  input.patient_name = "山田 Taro";  // converted to CP932
  // The TIFF stack's build is swept up to its settings: from there on it
  // takes the way the other stack's takes.
  const struct {
    std::vector<std::string> images;
    int until;  // progress
  } stacks[] = {{{"img0.bmp", "img1.jpg", "img2.bmp"}, 101}, {{"img0.tif", "img1.tif", "img2.tif"}, 90}};
  for (const auto& stack : stacks) {
    SCOPED_TRACE(stack.images[0]);
    for (const std::string& image : input.images) std::filesystem::remove(image);
    list_stack(stack.images);
    const Files old_state = files();
    ready_dialogs();
    ASSERT_TRUE(build(1)) << "with memory to spare";
    ASSERT_EQ(messages(), std::vector<std::string>{});
    const Files new_state = files();
    restore_old_project();
    const std::vector<std::vector<std::string>> refusals = memory_outcomes();

    int64_t refused = 0;
    for (int64_t n = 1;; ++n) {
      SCOPED_TRACE("allocation " + std::to_string(n));
      const std::size_t descriptors = open_descriptors();
      ready_dialogs();
      SweepView sweep;
      sweep.until = stack.until;
      bool done = false;
      sweep.failing.emplace(n);
      EXPECT_NO_THROW(done = build_stack_project(input, dialogs, localize, sweep, 1));
      sweep.stop_failing();
      const std::vector<std::string> shown = messages();
      if (done) {
        EXPECT_EQ(shown, std::vector<std::string>{});
        EXPECT_EQ(without_hidden(files()), new_state);
      } else {
        ++refused;
        EXPECT_NE(std::find(refusals.begin(), refusals.end(), shown), refusals.end())
            << (shown.empty() ? std::string("no message") : shown[0]);
        EXPECT_EQ(without_hidden(files()), old_state);
      }
      EXPECT_EQ(open_descriptors(), descriptors);
      EXPECT_EQ(tidy_file_group(input.output.sys), 1) << last_error();
      EXPECT_EQ(files(), done ? new_state : old_state) << "after a tidy";
      restore_old_project();
      if (!sweep.failed) {
        EXPECT_TRUE(done) << "past the last allocation";
        break;
      }
    }
    EXPECT_GT(refused, 0);
  }
}

// The same on 2 and 8 work threads, for a stack of TIFFs half of which the
// reader refuses, each build in a process of its own: an allocation that
// fails on a work thread, where the refusal's reason is kept (the first
// time that thread keeps one among them), must end the build as any other
// does, never the process. Once the project is in place, memory running out
// as the passed-over images are told still says that there are some.
TEST_F(BuildMemorySweep, EachAllocationFailingInTurnOnTheWorkThreadsEndsTheBuildNotTheProcess) {
  enum Outcome { kNewProject, kNewProjectUnlisted, kOldProject, kOtherMessages, kPastTheLastAllocation = 8 };
  const auto without_list = [](Files files) {
    std::erase_if(files, [](const auto& file) { return file.first.find("_passed_over_") != std::string::npos; });
    return files;
  };
  std::vector<std::string> names;
  for (int k = 0; k < 9; ++k) names.push_back((k % 2 ? "refused" : "img") + std::to_string(k) + ".tif");
  list_stack(names);
  const Files old_state = files();
  const std::vector<std::vector<std::string>> refusals = memory_outcomes();
  for (int threads : {2, 8}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    ready_dialogs();
    ASSERT_TRUE(build(threads)) << "with memory to spare";
    const std::vector<std::string> passed_over = messages();
    ASSERT_EQ(passed_over.size(), 1u) << "the refused images are named";
    // The same box when memory runs out for the list's file.
    const std::string listed_in = "\n" + localize.Translate(kPassedOverListText) + "\n";
    const std::size_t summary_end = passed_over[0].find(listed_in);
    ASSERT_NE(summary_end, std::string::npos);
    const std::vector<std::string> list_not_written{
        passed_over[0].substr(0, summary_end) + "\n" + localize.Translate(kPassedOverListNotWrittenText) + "\n" +
        with_system_reason(passed_over[0].substr(summary_end + listed_in.size()), ENOMEM, localize)};
    const Files new_state = without_hidden_or_list_time(files());
    restore_old_project();

    int64_t refused = 0;
    for (int64_t n = 1;; ++n) {
      SCOPED_TRACE("allocation " + std::to_string(n));
      const int status = run_in_child([&] {
        ready_dialogs();
        SweepView sweep;
        // On to the passed-over images told; past the ".ctm" written, the
        // work threads long over, the build takes one way whatever their
        // number, swept once.
        sweep.until = threads == 2 ? 101 : 80;
        sweep.failing.emplace(n);
        const bool done = build_stack_project(input, dialogs, localize, sweep, threads);
        sweep.stop_failing();
        const std::vector<std::string> shown = messages();
        int outcome = kOtherMessages;
        if (done && shown == passed_over) outcome = kNewProject;
        if (done && (shown == std::vector<std::string>{localize.Translate(kPassedOverNotToldText)} ||
                     shown == list_not_written))
          outcome = kNewProjectUnlisted;
        if (!done && std::find(refusals.begin(), refusals.end(), shown) != refusals.end()) outcome = kOldProject;
        if (outcome == kOtherMessages) {
          std::fprintf(stderr, "%s, %zu messages\n", done ? "built" : "not built", shown.size());
          for (const std::string& text : shown) std::fprintf(stderr, "%s\n", text.c_str());
        }
        return outcome + (sweep.failed ? 0 : kPastTheLastAllocation);
      });
      ASSERT_TRUE(WIFEXITED(status)) << "the build ended the process (wait status " << status << ")";
      const int code = WEXITSTATUS(status);
      const int outcome = code % kPastTheLastAllocation;
      ASSERT_NE(outcome, kOtherMessages);
      if (outcome == kOldProject) ++refused;
      if (outcome == kNewProjectUnlisted)
        EXPECT_EQ(without_list(without_hidden(files())), without_list(new_state));
      else
        EXPECT_EQ(without_hidden_or_list_time(files()), outcome == kNewProject ? new_state : old_state);
      EXPECT_EQ(tidy_file_group(input.output.sys), 1) << last_error();
      restore_old_project();
      if (code >= kPastTheLastAllocation) {
        EXPECT_EQ(outcome, kNewProject) << "past the last allocation";
        break;
      }
    }
    EXPECT_GT(refused, 0);
  }
}

}  // namespace
}  // namespace qv::test
