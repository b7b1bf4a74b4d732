// What the batch runner knows between events: the paths it works with, the
// mesher settings, the chosen project and the queue. The main form derives
// from it, so every step of the run works on these members by their names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/language/localize.h"
#include "common/programs/progress_line.h"
#include "common/programs/progress_line_assembler.h"
#include "jobdeck/run_note.h"
#include "platform/child_process.h"
#include "platform/files/file_group.h"
#include "project/kept/kept_results_watch.h"
#include "project/solver/analysis_records.h"

namespace jobdeck {

// How a mesh project is meshed: by the suite's own mesher or by ANSYS ICEM CFD.
enum class MeshRoute { own_mesher, icem };

// Job types, stored in each queue entry as their text.
inline constexpr std::string_view kJobOwnMesher = "type_1";
inline constexpr std::string_view kJobIcem = "type_2";
inline constexpr std::string_view kJobAnalysis = "type_3";

// Work files of the solver input that the runner itself names (the rest are
// in project/solver_work_names.h).
inline constexpr std::string_view kSolverInputName = "EXEC.BINP";  // binary input, written here
inline constexpr std::string_view kRestartCopyName = "EXEC.RST1";  // the project's restart file

// The list of the projects whose kept results are watched, in the work
// folder beside the run note.
inline constexpr std::string_view kKeptWatchListName = "jobdeck_kept.qvwatch";

struct RunnerState {
  // Folders and files; folders end in one '/'.
  std::string root_folder;             // installation root: two folders above program_folder
  std::string program_folder;          // folder of the program file
  std::string installation_info_path;  // handed to the own mesher: the installation root
  std::string language_file_path;      // root_folder + "avsenv"
  std::string work_folder;             // BATCHTEMP_DIR of the preferences, else root_folder + "temp_batch/"
  std::string mesher_path;             // program_folder + "gridcast"
  std::string icem_folder;             // ANSYS ICEM CFD folder (mesher settings)
  std::string icem_batch_path;         // icem_folder + "/bin/med_batch"
  std::string work_base_name;          // "qv_tmp": base name of the mesher work files
  std::string replay_script_path;      // work_folder + "replay.med"
  std::string fidap_file_path;         // work_folder + "qv_tmp.FDNEUT"
  std::string solver_path;             // solver of the next analysis run
  std::string solver1_path;            // program_folder + "femcalc"
  std::string solver2_path;            // program_folder + "femcalc2"
  std::string converter_path;          // program_folder + "jobprep"
  std::string solver_input_path;       // work_folder + "EXEC.BINP"
  std::string converted_input_path;    // work_folder + "EXEC.INP"
  std::string restart_copy_path;       // work_folder + "EXEC.RST1"
  std::string sol_copy_path;           // work_folder + "EXEC.SOL"
  std::string shl_copy_path;           // work_folder + "EXEC.SHL"
  std::string work_bdsp_path;          // work_folder + "EXEC.Bdsp"
  std::string work_bstr_path;          // work_folder + "EXEC.Bstr"
  std::string result_bdsp_path;        // work_folder + "qv_tmp.Bdsp"
  std::string result_bstr_path;        // work_folder + "qv_tmp.Bstr"
  std::string result_rst_path;         // work_folder + "qv_tmp.RST"
  std::string result_sol_path;         // work_folder + "qv_tmp.SOL"
  std::string result_shl_path;         // work_folder + "qv_tmp.SHL"
  std::string solver_log_path;         // work_folder + "solver.log"
  std::string run_note_path;           // work_folder + "jobdeck_run.qvrun"
  std::string complete_sound_path;     // program_folder + "wavcomplet.w"
  std::string fail_sound_path;         // program_folder + "wavfail.w"

  // Mesher settings.
  MeshRoute mesh_route = MeshRoute::own_mesher;
  int32_t icem_version = 3;

  // The chosen project and whether it passed every can-add test; when
  // components kept it out, their extensions (".roi .mesh .phan").
  std::string input_path;
  bool can_add = false;
  std::string missing_components;

  // The queue, head first: entry i is element i of each list.
  int32_t queue_count = 0;
  std::vector<std::string> queue_paths;   // ".sys" paths
  std::vector<std::string> queue_types;   // job-type texts
  std::vector<std::unique_ptr<qv::CQvfilesData>> queue_entries;  // analysis records, loaded on demand

  int32_t selection = -1;
  bool sound_on = true;
  bool running = false;    // a child of the head entry runs
  int32_t project_counter = 0;
  // The running child; it owns the read end of its output pipe (the write
  // end lives in the child only).
  std::unique_ptr<qv::ChildProcess> child_process;
  // The running child's output gathered into lines, and an outcome that
  // ended its step before the child had exited: it is taken once the child
  // is gone (a tick later at most).
  qv::ProgressLineAssembler child_lines;
  bool outcome_awaits_exit = false;
  qv::ProgressOutcome awaited_outcome;
  bool stop_requested = false;
  qv::Localize localize;
  // How the choice, the add and the results' move wait for another
  // program's write of a project; the form's pause keeps it painted.
  qv::GroupWait project_wait;
  // The projects whose results were kept beside them, to be put in place;
  // the list lives in the work folder.
  qv::KeptResultsWatch kept_results;
  // The note of the analysis started last, as written (run_note.h). When
  // its rewrite for an ended run failed, it is the one the next start takes
  // the results into custody by, in place of the older note on the disk.
  RunNote run_note;
  bool run_note_unwritten = false;
};

}  // namespace jobdeck
