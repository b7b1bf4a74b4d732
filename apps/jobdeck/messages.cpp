/*
 * Registers the batch runner's English texts with a Localize. kMessages pairs each Japanese key
 * constant from messages.h with its English twin, one entry per key. add_jobdeck_messages hands
 * that table to the Localize first, then the shared tables for project settling and kept results,
 * then the shared adders for batch end codes, refusals and system reasons. Every later Translate
 * of a runner key depends on this call having been made on the same Localize object.
 */
#include "jobdeck/messages.h"

#include "common/files/project_settle.h"
#include "common/language/localize.h"
#include "common/language/system_reasons.h"
#include "common/programs/end_codes.h"
#include "project/kept/kept_messages.h"
#include "project/status_patterns.h"

namespace jobdeck {
namespace {

// The blanks inside the two framed lines are ideographic spaces, in both
// languages.
constexpr qv::MessagePair kMessages[] = {
    {kInputNameText, "Input Project Name :"},
    {kCanAddText, "++++　You can add it to projects list　++++"},
    {kCannotAddLineText, "----　This project cannot be add to projects list　----"},
    {kStopRunningQuestion, "Process is running. Do you stop it?"},
    {kNoSysFileText, "Project file(.sys) is not exist."},
    {kCannotAddText, "This project cannot be add."},
    {kReadFailedText, "Failed to read this project file."},
    {kOldVersionText, "This project file(.sys) is not latest version. Failed to read."},
    {kAlreadyQueuedText, "Same project is exist in list."},
    {kWrongComponentsText, "Project file component is incorrect."},
    {kKillingStateText, "State : Killing execution process."},
    {kPathTooLongText, "The path is too long."},
    {kMeshingStateText, "State : Meshing is running"},
    {kAnalysisStateText, "State : Analysis is running"},
    {kAnalysisRerunStateText,
     "State : Analysis is running (recalculate because of failed to calculate on early step of fracture "
     "beginning)"},
    {kMeshingEndStateText, "State : Meshing finish."},
    {kRebuildFailedText, "Project files reconstruction failed."},
    {kAnalysisEndStateText, "State : Analysis finish."},
    {kTidyFailedText, "Failed to delete file after analysis."},
    {kAfterRunFailedText, "Failed to process after completion of analysis."},
    {kResultsNotPlacedLogText, "Results not put into the project, kept in : "},
    {kResultsWaitInWorkFolderText,
     "The results wait in this work folder, to be taken when the program or an analysis starts next:"},
    {kRunEndNotNotedText, "The program stopped before it noted how the analysis of this project ended:"},
    {kRunOutputsLeftText, "Its outputs were left in this folder:"},
    {kMesherRunFailedText, "Meshing failed."},
    {kMesherInput1FailedText, "Mesher input file(1) generation failed."},
    {kMesherInput2FailedText, "Mesher input file(2) generation failed."},
    {kSolverInput1FailedText, "Solver input file(1) generation failed."},
    {kSolverInput2FailedText, "Solver input file(2) generation failed."},
    {kSolverRunFailedText, "Solver execution failed."},
    {kProcessFailedText, "Process creation failed."},
    {kSetReadFailedText, "Failed to read project file(.set)."},
    {kPipeFailedText, "PIPE creation failed."},
    {kHandleReceiveFailedText, "Handle receiving failed."},
    {kHandleCloseFailedText, "Handle closing failed."},
    {kProgramMissingText, "Program not found : "},
    {kFolderSearchedText, "Folder searched : "},
};

}  // namespace

// The runner's pairs and the five shared sets all go into the one `localize`, so that a single
// object answers for the queue form, the run cycle and the common project code.
void add_jobdeck_messages(qv::Localize& localize) {
  // The whole array is passed at once, so a key newly added to messages.h gets no English twin
  // from this table until its pair is also added to kMessages.
  localize.AddMessages(kMessages);
  localize.AddMessages(qv::kProjectSettleMessages);
  localize.AddMessages(qv::kKeptResultsMessages);
  // The end codes, refusals and system reasons come from calls rather than tables, so their texts
  // are added by the common code.
  qv::add_batch_end_code_messages(localize);
  qv::add_refusal_messages(localize);
  qv::add_system_reason_messages(localize);
}

}  // namespace jobdeck
