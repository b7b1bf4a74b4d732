/*
 * Builds the launch description for each child program a queued step runs: its argument vector,
 * working folder, starting progress value and state-line key. It also starts those programs. The
 * own-mesher launch reads the project's settings file to get its numeric argument, which
 * format_mesher_number writes out. The batch-mesher, solver and converter launches take their
 * paths straight from RunnerState. start_child checks every path length and that the program file
 * exists before ChildProcess starts it, and it shows a Notifier message on each refusal, so a
 * caller only sees a null pointer.
 */
#include "jobdeck/child_starts.h"

#include <charconv>

#include "common/component_names.h"
#include "common/files/paths.h"
#include "jobdeck/messages.h"
#include "platform/files/files.h"
#include "project/set_file.h"
#include "project/solver/solver_work_names.h"

namespace jobdeck {
namespace {

// Progress bar value shown when the batch mesher starts; every other launch here starts at 0.
constexpr int kIcemStartProgress = 10;

}  // namespace

std::string format_mesher_number(double value) {
  // Room for the largest double written in fixed notation.
  char text[400];
  // std::to_chars never uses the locale, so the decimal point is always '.'; 12.5 becomes
  // "12.500". On any conversion error the fixed fallback text is returned instead.
  auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3);
  if (error != std::errc()) return "0.000";
  return std::string(text, end);
}

bool own_mesher_launch(const RunnerState& s, const std::string& sys_path, const Notifier& notifier,
                       ChildLaunch& launch) {
  std::string set_path, mesh_path, geom_path;
  qv::SetData set{};
  // The settings file is read first because the mesher number comes from it. When it fails, the
  // settings-read message is shown, false is returned and `launch` is not assigned.
  if (qv::replace_extension(sys_path, qv::kExtSet, set_path) != 1 || qv::read_set_file(set_path, set) != 1) {
    notifier.show(kSetReadFailedText);
    return false;
  }
  qv::replace_extension(sys_path, qv::kExtMesh, mesh_path);
  qv::replace_extension(sys_path, qv::kExtGeom, geom_path);
  // Argument order: program, mesh, geometry, installation information, then the table value at
  // index 1 with three decimals.
  launch = {{s.mesher_path, mesh_path, geom_path, s.installation_info_path, format_mesher_number(set.table_real_a[1])},
            s.work_folder,
            0,
            kMeshingStateText};
  return true;
}

ChildLaunch icem_mesher_launch(const RunnerState& s) {
  return {{s.icem_batch_path, "-script", s.replay_script_path}, s.work_folder, kIcemStartProgress, kMeshingStateText};
}

ChildLaunch solver_launch(const RunnerState& s, bool rerun) {
  return {{s.solver_path}, s.work_folder, 0, rerun ? kAnalysisRerunStateText : kAnalysisStateText};
}

ChildLaunch converter_launch(const RunnerState& s) {
  // The two file names are bare names, so they resolve against the work folder, which is the
  // child's working folder. No state key is given.
  return {{s.converter_path, std::string(kSolverInputName), std::string(qv::kConvertedInputName)}, s.work_folder, 0, {}};
}

std::unique_ptr<qv::ChildProcess> start_child(const ChildLaunch& launch, const Notifier& notifier,
                                              qv::ChildProcess::Output output) {
  // The folder and every argument, the program path included, must fit qv::kMaxPathBytes. One text
  // over the limit refuses the whole launch before anything is checked on disk.
  bool too_long = launch.folder.size() > qv::kMaxPathBytes;
  for (const std::string& arg : launch.argv) too_long = too_long || arg.size() > qv::kMaxPathBytes;
  if (too_long) {
    notifier.show(kPathTooLongText);
    return nullptr;
  }
  // A program that is not there is the usual first-run trouble: say which
  // one and where it was looked for.
  if (!qv::is_regular_file(launch.argv[0])) {
    // The program path is split so the message can name the missing program and the folder it was
    // looked for in, each on its own line.
    const auto [folder, name] = qv::split_path(launch.argv[0]);
    notifier.show(kProcessFailedText, "\n" + notifier.localize.Translate(kProgramMissingText) + name + "\n" +
                                          notifier.localize.Translate(kFolderSearchedText) + folder);
    return nullptr;
  }
  auto child = qv::ChildProcess::start(launch.argv, launch.folder, output);
  // Null only when the start itself fails. Otherwise the caller owns the running child.
  if (!child) notifier.show(kProcessFailedText);
  return child;
}

std::string child_started_line(int32_t project_number, const std::string& sys_path) {
  // Project 3 with "/w/p.sys" gives "NO.3 /w/p.sys".
  return "NO." + std::to_string(project_number) + " " + sys_path;
}

}  // namespace jobdeck
