// The custody of an analysis's results around the run cycle: the run note
// (run_note.h) written when an analysis starts and again when its solver
// has ended with results, the results handed over from the work folder
// (result_moves.h) and what became of them said, the custody that a kill
// cut short completed by the next start, and the looks that put kept
// results into their projects while the program runs.
#pragma once

#include <string>

#include "jobdeck/result_moves.h"
#include "jobdeck/run_host.h"
#include "jobdeck/run_note.h"
#include "jobdeck/runner_state.h"

namespace jobdeck {

// Notes the start of the head's analysis with the model it is computed
// from, before its input is read from the project. False after the
// message when the note cannot be written: results that no note stands for
// could be taken for stale outputs.
bool note_analysis_start(RunnerState& state, RunHost& host);

// Notes that the solver of the noted analysis has ended with results that
// give the project `after`, before anything in the work folder moves. A
// note that cannot be written stays in memory for the next start.
void note_run_ended(RunnerState& state, const qv::AfterPlacing& after);

// The run note goes: the results it stood for are in custody, or there are
// none.
void forget_run_note(RunnerState& state);

// Hands the whole `results` of the run `note` stands for over
// (hand_over_run_results, named after the host's time); the note goes once
// they are in the project or kept.
qv::HandoverOutcome hand_over_noted_results(RunnerState& state, RunHost& host, const RunNote& note,
                                            const RunResults& results);

// Says what became of results handed over: kept, the result log's line
// (`line_head`, then that they were kept and where) and the message; not
// kept, the message of a failed step after a run with why. False when they
// were not kept.
bool report_handover(const RunnerState& state, RunHost& host, const qv::HandoverOutcome& outcome,
                     const std::string& line_head);

// Completes the custody of the results of a run that ended while the
// program was killed, as the note on the disk (or, after its rewrite
// failed, in memory) tells. The results of a run noted as ended are taken
// from the work folder, under whichever name holds each, and handed over,
// said as for a finished run (a line in the result log when placed). Those
// of a run whose end was never noted (the program stopped between the
// solver's end and the note, or while the solver ran) are left to the user
// (leave_results_to_user), said once with where; a run that left no result
// only loses its note. Nothing is deleted as stale. False after the message
// when they could be neither kept nor left: they stay where they are, with
// their note.
bool complete_run_custody(RunnerState& state, RunHost& host);

// One look at the watched projects (qv::KeptResultsWatch::place_watched,
// which never waits): a line in the result log for each set placed, a
// message for a set left or failing.
void look_at_kept_results(RunnerState& state, RunHost& host);

// What the program does once at its start: completes a custody that a kill
// cut short, then looks at every watched project.
void take_up_kept_results(RunnerState& state, RunHost& host);

}  // namespace jobdeck
