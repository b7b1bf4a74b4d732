// The README's first run of the batch runner, end to end: an installation
// root laid out as scripts/start lays it out (the sample project and the
// synthetic results that sample_setup writes, the outside programs linked
// to the stand-in with the first run's scenarios), the sample chosen, added
// and run on the form, whose solver input is written for real (the density
// floor noting what it raised in the project's settings) and converted by
// the stand-in. The user gets the results in the project, marked solved,
// with no message box and no kept folder. The sample analysed is not
// taken again; once the next start has laid it out anew, it is analysed
// into its project again.
#include <gtest/gtest.h>

#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/programs/outside_programs.h"
#include "platform/child_process.h"
#include "run_cycle_fixture.h"
#include "support/kept_folders.h"

namespace jobdeck::test {
namespace {

namespace fs = std::filesystem;
using qv::test::FileBytes;

// The first run's scenario `name` as the stand-in plays it here: every line
// but the pauses, which only make the run watchable.
std::string first_run_scenario(const std::string& name) {
  std::ifstream in(std::string(QV_FIRST_RUN_SCENARIOS) + "/" + name);
  std::string line, scenario;
  while (std::getline(in, line))
    if (line.rfind("sleep ", 0) != 0) scenario += line + "\n";
  return scenario;
}

// The installation root of a first run, as scripts/start lays it out.
struct FirstRunRoot {
  qv::test::TempFolder temp;
  std::string root = temp.file("root");
  std::string program_folder = root + "/bin/jobdeck";
  std::string sample = root + "/samples/cube";
  std::string sys = sample + "/cube.sys";
  std::string standin_results = root + "/standin_results";

  FirstRunRoot() {
    fs::create_directories(root + "/temp");
    fs::create_directories(root + "/temp_batch");
    fs::create_directories(program_folder);
    speak("C");
    RunnerFixture::write(root + "/temp/pref.ini",
                         "# Application Preferences File\n#\nBATCHTEMP_DIR\n" + root + "/temp_batch\n#\n");
    lay_out_sample();
    EXPECT_EQ(sample_setup("results", standin_results), 0);
    EXPECT_TRUE(qv::standin::install_outside_programs(program_folder));
    write_scenario(program_folder, qv::kMesherProgram, first_run_scenario("mesher.scenario"));
    write_scenario(program_folder, qv::kConverterProgram, first_run_scenario("converter.scenario"));
    for (std::string_view solver : {qv::kSolver1Program, qv::kSolver2Program})
      write_scenario(program_folder, solver, first_run_scenario("solver.scenario"));
  }

  void speak(const std::string& language) const {
    RunnerFixture::write(root + "/avsenv", "XP_LANG=" + language + "\n");
  }

  // What every start does: the sample laid out afresh once it has results.
  void lay_out_sample() const { EXPECT_EQ(sample_setup("project", sample), 0); }

  static int sample_setup(const std::string& what, const std::string& folder) {
    const auto run =
        qv::ChildProcess::start({QV_SAMPLE_SETUP_BINARY, what, folder}, "", qv::ChildProcess::Output::Discard);
    return run ? run->wait(5) : -1;
  }

  // The results the stand-in solver hands back, under the sample's names.
  FileBytes results() const {
    return {{"cube.Bdsp", read_bytes(standin_results + "/result.Bdsp")},
            {"cube.Bstr", read_bytes(standin_results + "/result.Bstr")},
            {"cube.log", read_bytes(standin_results + "/result.log")}};
  }
};

// The folders in `folder`, hidden ones too.
std::vector<std::string> folders_in(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_directory()) found.push_back(entry.path().filename().string());
  return found;
}

class FirstRun : public RunCycleTest {};

TEST_F(FirstRun, TheSampleIsAnalysedIntoItsProjectAndAgainOnceLaidOutAnew) {
  const FirstRunRoot r;
  const std::pair<const char*, const char*> starts[] = {{"C", "Analysis successful."},
                                                        {"japanese", "解析・正常終了"}};
  for (const auto& [language, success] : starts) {
    SCOPED_TRACE(language);
    r.speak(language);
    r.lay_out_sample();
    ASSERT_EQ(status_of(r.sys).status[qv::COMP_BDSP], 0);
    qv::SetData before{};
    ASSERT_EQ(qv::read_set_file(component(r.sys, ".set"), before), 1);
    ASSERT_EQ(before.density_floor_done, 0);

    open_program(r.program_folder);
    dialogs.chosen_files.push_back({r.sys});
    form->InBtn->click();
    ASSERT_TRUE(form->can_add);
    form->AddBtn->click();
    form->ExecuteBtn->click();
    ASSERT_TRUE(form->running);
    run_queue();

    EXPECT_TRUE(dialogs.texts().empty()) << testing::PrintToString(dialogs.texts());
    const std::vector<std::string> lines = log_lines();
    ASSERT_EQ(lines.size(), 2u) << testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "NO.1 " + r.sys);
    EXPECT_TRUE(is_result_line(lines[1], 1, success)) << lines[1];
    EXPECT_EQ(played, std::vector<std::string>{complete_sound()});

    FileBytes placed = qv::test::regular_files_in(r.sample);
    std::erase_if(placed, [](const auto& file) {
      return !file.first.ends_with(".Bdsp") && !file.first.ends_with(".Bstr") && !file.first.ends_with(".log");
    });
    EXPECT_EQ(placed, r.results());
    const qv::SysData sys = status_of(r.sys);
    EXPECT_EQ(sys.status[qv::COMP_BDSP], 1);
    EXPECT_EQ(sys.status[qv::COMP_BSTR], 1);
    EXPECT_EQ(sys.status[qv::COMP_LOG], 1);
    // The floor raised the sample's nearly empty elements and said so in
    // the settings the results were placed with.
    qv::SetData after{};
    ASSERT_EQ(qv::read_set_file(component(r.sys, ".set"), after), 1);
    EXPECT_EQ(after.density_floor_done, 1);
    EXPECT_EQ(after.partial_result, 0);
    EXPECT_TRUE(folders_in(r.sample).empty()) << testing::PrintToString(folders_in(r.sample));
    // Analysed, the sample is not taken again until it is laid out anew.
    dialogs.chosen_files.push_back({r.sys});
    form->InBtn->click();
    EXPECT_FALSE(form->can_add);

    TearDown();
    form.reset();
    dialogs.calls.clear();
    played.clear();
  }
}

}  // namespace
}  // namespace jobdeck::test
