// The new project's four files replace the old project's all or nothing:
// through a failure or a kill at every rename of a build, a target that is
// a folder, and a file-size limit; a write failure names the file and the
// system's reason; an earlier write that cannot be settled stops the build.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>

#include "common/component_names.h"
#include "common/files/project_settle.h"
#include "common/language/system_reasons.h"
#include "importer/stack/stack_messages.h"
#include "old_project.h"
#include "platform/files/file_group.h"
#include "platform/files/held_files.h"
#include "platform/system.h"
#include "support/child_run.h"
#include "support/group_journal.h"
#include "support/lookalike_files.h"
#include "support/nested_project_write.h"
#include "support/other_commit.h"
#include "support/rename_fault.h"
#include "support/sync_fault.h"

namespace qv::test {
namespace {

class ProjectCommit : public OldProjectBuild {
 protected:
  void SetUp() override {
    OldProjectBuild::SetUp();
    add_images(8, 8);
    old_state = files();
    for (const std::string& name : dir.names()) old_bytes[name] = read_bytes(dir.file(name));
  }

  // Puts the old project back as SetUp left it.
  void restore_old_project() {
    for (const std::string& name : dir.names()) std::filesystem::remove_all(dir.file(name));
    for (const auto& [name, bytes] : old_bytes) dir.write(name, bytes);
  }

  // Builds, answering Yes to the overwrite question.
  bool build_over() {
    dialogs.answers.push_back(kResultYes);
    return build();
  }

  // The state a good build leaves and the renames it makes; the old project
  // is put back afterwards.
  std::pair<std::map<std::string, std::string>, int> good_build() {
    const RenameFault counter(0, RenameFault::Effect::fail);
    EXPECT_TRUE(build_over());
    std::pair<std::map<std::string, std::string>, int> made{files(), counter.renames()};
    restore_old_project();
    dialogs.calls.clear();
    return made;
  }

  // The message of a file that could not be written, in the language the
  // test's Localize has.
  std::string write_failure(std::string_view key, const std::string& path, const std::string& reason) const {
    return localize.Translate(key) + "\n" + path + ": " + reason;
  }

  std::map<std::string, std::string> old_state;
  std::map<std::string, std::string> old_bytes;
};

TEST_F(ProjectCommit, ARenameFailingAtAnyStepKeepsEveryOldFileTheHeaderAmongThem) {
  // Each staged file comes out of its own temporary file (".ctm", ".sys",
  // ".set", ".pai"); the commit renames its journal (named as what failed),
  // moves the four old
  // files and the two marked components aside (".ctm", ".set", ".pai",
  // ".sys", ".geom", ".mesh") and the new files in (".ctm", ".set", ".pai",
  // ".sys"). A marked component that cannot be moved aside is a failed
  // deletion: the build goes on and the file stays.
  struct Step {
    std::string_view message;  // "" for a component that stays
    std::string path;
  };
  const Step ctm{kCtmWriteFailedText, input.output.ctm}, sys{kSysWriteFailedText, input.output.sys},
      set{kSetWriteFailedText, input.output.set}, pai{kPaiWriteFailedText, input.output.pai},
      geom{"", "proj.geom"}, mesh{"", "proj.mesh"}, journal{kProjectWriteFailedText, file_group_journal(input.output.sys)};
  const Step steps[] = {ctm, sys, set, pai, journal, ctm, set, pai, sys, geom, mesh, ctm, set, pai, sys};
  ASSERT_EQ(good_build().second, 15);
  for (int n = 1; n <= 15; ++n) {
    SCOPED_TRACE(n);
    const Step& step = steps[n - 1];
    {
      const RenameFault fault(n, RenameFault::Effect::fail);
      EXPECT_EQ(build_over(), step.message.empty());
    }
    if (step.message.empty()) {
      EXPECT_EQ(read_bytes(dir.file(step.path)), old_bytes[step.path]);
      restore_old_project();
    } else {
      EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{std::string(kOverwriteQuestion),
                                                           write_failure(step.message, step.path,
                                                                         "入出力エラーが発生しました")}));
      EXPECT_EQ(read_bytes(dir.file("Proj.SYS")), old_bytes["Proj.SYS"]);
    }
    EXPECT_EQ(files(), old_state);
    dialogs.calls.clear();
  }
}

// Each sync of a build failing in turn (EIO): the build ends with the
// message of what did not reach the disk, naming it (a component's file,
// the journal of the commit, the project's folder), and every old file is
// as it was; or, once the new files are all in place, the build stands.
TEST_F(ProjectCommit, ASyncFailingAtAnyStepNamesWhatFailedAndKeepsEveryOldFile) {
  std::vector<std::string> synced;
  {
    const SyncFault watch;
    ASSERT_TRUE(build_over());
    synced = watch.synced();
  }
  const std::map<std::string, std::string> new_state = files();
  restore_old_project();
  dialogs.calls.clear();
  const std::string folder = std::filesystem::path(input.output.sys).parent_path().string();
  const std::string journal = file_group_journal(input.output.sys);
  int named_journal = 0, named_folder = 0;
  for (std::size_t n = 1; n <= synced.size(); ++n) {
    SCOPED_TRACE("sync " + std::to_string(n) + ": " + synced[n - 1]);
    bool built = false;
    {
      const SyncFault fault(static_cast<int>(n));
      built = build_over();
    }
    if (built) {
      EXPECT_EQ(files(), new_state);
    } else {
      const std::vector<std::string> texts = dialogs.texts();
      ASSERT_EQ(texts.size(), 2u);
      const std::string& shown = texts[1];
      const auto names = [&](std::string_view key, const std::string& path) {
        return shown == write_failure(key, path, "入出力エラーが発生しました");
      };
      const bool a_component = names(kCtmWriteFailedText, input.output.ctm) ||
                               names(kSysWriteFailedText, input.output.sys) ||
                               names(kSetWriteFailedText, input.output.set) ||
                               names(kPaiWriteFailedText, input.output.pai);
      const bool the_journal = names(kProjectWriteFailedText, journal) ||
                               (shown.rfind(localize.Translate(kProjectWriteFailedText) + "\n" + folder + "/.proj.sys.qv~", 0) == 0 &&
                                shown.ends_with(": 入出力エラーが発生しました"));
      const bool the_folder = names(kProjectWriteFailedText, folder);
      EXPECT_TRUE(a_component || the_journal || the_folder) << shown;
      named_journal += the_journal;
      named_folder += the_folder;
      EXPECT_EQ(files(), old_state);
    }
    restore_old_project();
    dialogs.calls.clear();
  }
  EXPECT_GT(named_journal, 0);
  EXPECT_GT(named_folder, 0);
}

TEST_F(ProjectCommit, AKillAfterAnyRenameIsSettledByTheNextBuild) {
  const auto [new_state, renames] = good_build();
  ASSERT_NE(new_state, old_state);
  for (int n = 1; n <= renames; ++n) {
    SCOPED_TRACE(n);
    const int status = run_in_child([&] {
      const RenameFault fault(n, RenameFault::Effect::kill);
      build_over();
      return 0;
    });
    ASSERT_TRUE(killed_by(status, SIGKILL));
    // The next build, answered No, only looks at the project: it finds it
    // whole, the new one once its last file was in place, else the old one,
    // and nothing of the killed build beside it.
    dialogs.answers.push_back(kResultNo);
    EXPECT_FALSE(build());
    EXPECT_EQ(files(), n == renames ? new_state : old_state);
    restore_old_project();
  }
  EXPECT_TRUE(build_over());
  WrittenProject p;
  EXPECT_TRUE(read_back(p));
  EXPECT_EQ(files(), new_state);
}

// An earlier write of the project that cannot be settled, or that another
// program is making now, stops the build before any work (no image is
// looked at, nothing is asked), with a message in the form's language.
TEST_F(ProjectCommit, AWriteThatCannotBeSettledStopsTheBuildBeforeAnyWork) {
  const std::string journal = dir.file(".proj.sys.qv~journal");
  // A journal the tidy can read: ".set" was moved aside for a new one.
  const std::string readable =
      group_journal_bytes({{"proj.set", ".proj.sys.qv~Ab12Cd.set", ".proj.sys.qv~Ab12Cd.old1"}});
  const auto unsettled = [&](const std::string& line, std::string_view advice) {
    return localize.Translate(kProjectWriteUnsettledText) + "\n" + line + "\n" + localize.Translate(advice);
  };
  struct Case {
    const char* what;
    std::string journal;
    std::function<std::string()> message;  // in the language of the moment
    bool held = false;                      // its committer still runs
    std::string failing_rename;             // a rename onto this fails
  };
  const Case cases[] = {
      {"the journal cannot be read", "QVGROUP1 cut", [&] { return unsettled(journal, kUnsettledJournalText); },
       false, ""},
      {"the old file cannot be put back", readable,
       [&] { return unsettled(journal + ": " + system_reason(EIO, localize), kUnsettledRetryText); }, false,
       "proj.set"},
      {"another program writes the project", readable,
       [&] { return localize.Translate(kProjectBeingWrittenText) + "\n" + input.output.sys; }, true, ""},
  };
  for (const bool english : {false, true}) {
    if (english) add_slicebuild_messages(localize);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << (english ? ", English" : ", Japanese"));
      restore_old_project();
      dir.write(".proj.sys.qv~Ab12Cd.set", "staged");
      dir.write(".proj.sys.qv~Ab12Cd.old1", "kept aside");
      dir.write(".proj.sys.qv~journal", c.journal);
      const auto before = files();
      std::optional<HeldFile> committer;
      if (c.held) committer.emplace(HeldFile::take(journal));
      wait = {50, sleep_ms};
      {
        const RenameFault fault(c.failing_rename.empty() ? "no such name" : c.failing_rename);
        dialogs.calls.clear();
        view = RecordingView{};
        EXPECT_FALSE(build());  // no answer queued: a question would fail the test
      }
      EXPECT_EQ(dialogs.texts(), std::vector<std::string>{c.message()});
      EXPECT_TRUE(view.sizes.empty());
      EXPECT_TRUE(view.progress.empty());
      EXPECT_EQ(files(), before);
    }
  }
  // Once it can be settled, the next build goes on to the overwrite
  // question.
  dialogs.calls.clear();
  dialogs.answers.push_back(kResultNo);
  EXPECT_FALSE(build());
  EXPECT_EQ(dialogs.texts(), std::vector<std::string>{localize.Translate(kOverwriteQuestion)});
  EXPECT_FALSE(std::filesystem::exists(journal));
  EXPECT_EQ(read_bytes(dir.file("proj.set")), "kept aside");
}

// Another program writing the project is waited for, whether the build
// meets it when it settles the project or when it puts its files in place;
// one that outlasts the build's wait stops the build with a message that
// says so (never the system's "busy"), the old project whole.
TEST_F(ProjectCommit, AnotherProgramsWriteMetByTheBuildIsWaitedFor) {
  const auto [new_state, renames] = good_build();
  for (const bool english : {false, true}) {
    if (english) add_slicebuild_messages(localize);
    for (const OtherCommitCase& c : kOtherCommitCases) {
      SCOPED_TRACE(testing::Message() << c.what << (english ? ", English" : ", Japanese"));
      const bool ends = c.ends();
      restore_old_project();
      dialogs.calls.clear();
      OtherCommit other(input.output.sys);
      wait = other.wait(c.limit_ms(), c.ends_at);
      if (c.before_settle) {
        ASSERT_TRUE(other.begin());
      }
      bool built = false;
      {
        // The four staged files come out of temporary files of their own;
        // the journal's rename is the fifth.
        const RenameFault meanwhile(5, [&] {
          if (!c.before_settle) other.begin();
        });
        built = build_over();
      }
      EXPECT_EQ(built, ends);
      EXPECT_GT(other.pauses(), 0);
      other.end();
      std::vector<std::string> shown = {localize.Translate(kOverwriteQuestion)};
      if (!ends) shown.push_back(localize.Translate(kProjectBeingWrittenText) + "\n" + input.output.sys);
      EXPECT_EQ(dialogs.texts(), shown);
      EXPECT_EQ(files(), ends ? new_state : old_state);
    }
  }
}

// A project named after this one's header, "." and the suite's mark with
// six letters ("proj.sys.qv~backup.sys"), whose write, killed or paused
// once its old files are all aside, left its journal and hidden files
// beside this project, all named after ".proj.sys.qv~backup" too: the build
// leaves them alone and never waits for that write. The other project's
// settle then undoes the killed write; the paused one completes.
TEST_F(ProjectCommit, ANestedProjectsWriteIsLeftAloneAndNeverWaitedFor) {
  const std::map<std::string, std::string> new_state = good_build().first;
  for (const bool killed : {true, false}) {
    SCOPED_TRACE(killed ? "killed" : "paused");
    restore_old_project();
    dialogs.calls.clear();
    NestedProjectWrite other(input.output.sys);
    ASSERT_TRUE(killed ? other.kill_midway() : other.pause_midway());
    int pauses = 0;
    wait = {10000, [&](int) { ++pauses; }};
    EXPECT_TRUE(build_over());
    EXPECT_EQ(pauses, 0);
    if (killed) {
      EXPECT_EQ(tidy_file_group(other.header()), 1);
    } else {
      EXPECT_TRUE(other.resume());
    }
    EXPECT_EQ(other.files(), killed ? other.old_files() : other.new_files());
    std::map<std::string, std::string> ours = files();
    for (const auto& [name, bytes] : other.files()) ours.erase(name);
    EXPECT_EQ(ours, new_state);
  }
}

// Hidden files the user or another program made beside the project,
// shaped like the build's own but without the suite's mark, keep their
// bytes.
TEST_F(ProjectCommit, HiddenFilesWithoutTheSuitesMarkKeepTheirBytes) {
  const std::map<std::string, std::string> others = lookalike_files("proj.sys");
  for (const auto& [name, bytes] : others) dir.write(name, bytes);
  EXPECT_TRUE(build_over());
  for (const auto& [name, bytes] : others) EXPECT_EQ(read_bytes(dir.file(name)), bytes) << name;
}

TEST_F(ProjectCommit, APaiTargetThatIsAFolderFailsWithThePaiMessageAndEveryOldFileKeepsItsBytes) {
  std::filesystem::remove(dir.file("proj.pai"));
  ASSERT_TRUE(std::filesystem::create_directory(dir.file("proj.pai")));
  const auto before = files();
  EXPECT_FALSE(build_over());
  EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{std::string(kOverwriteQuestion),
                                                       write_failure(kPaiWriteFailedText, input.output.pai,
                                                                     "ファイルではなくフォルダです")}));
  EXPECT_EQ(files(), before);
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("proj.pai")));
}

TEST_F(ProjectCommit, AWritePastTheFileSizeLimitFailsWithItsMessageInBothLanguages) {
  // In a child: the limit stays there, and without the program's start-up
  // call the signal of the limit would end it half-way.
  for (const bool english : {false, true}) {
    SCOPED_TRACE(english);
    if (english) add_slicebuild_messages(localize);
    const std::string expected = write_failure(kCtmWriteFailedText, input.output.ctm,
                                               english ? "File too large" : "ファイルサイズが大きすぎます");
    const int status = run_in_child([&] {
      ignore_file_size_signal();
      const rlimit limit{256, 256};  // the ".ctm", the first file written, is larger
      ::setrlimit(RLIMIT_FSIZE, &limit);
      const bool built = build_over();
      if (!built && dialogs.texts().back() == expected) return 0;
      std::fprintf(stderr, "built %d, shown: %s\n", built, dialogs.texts().back().c_str());
      return 1;
    });
    EXPECT_TRUE(exited_with(status, 0));
    EXPECT_EQ(files(), old_state);
  }
  EXPECT_EQ(localize.Translate(kCtmWriteFailedText), "Failed to write ctm(.ctm) file.");
}

}  // namespace
}  // namespace qv::test
