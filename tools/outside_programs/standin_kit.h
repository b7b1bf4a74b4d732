// Test side of the outside-program stand-in: installs it under the outside
// programs' names in a folder, writes the scenarios it plays and reads back
// what each run was given.
//
// A scenario "<role>.scenario" beside the installed names holds one command
// a line ("#" starts a comment line). In paths and texts "$1".."$9" stand for
// the run's arguments and "$dir" for the folder of the stand-in; texts take
// the escapes \n \r \t \\ \0 \xNN. Relative paths are taken from the
// working folder the child was given.
//   print TEXT          TEXT and a line feed on standard output, flushed
//   printraw TEXT       TEXT alone on standard output, flushed
//   write PATH TEXT     creates or replaces the file with TEXT
//   append PATH TEXT    appends TEXT to the file
//   copy FROM TO        copies a file, replacing TO
//   remove PATH         deletes a file (a missing one is no error)
//   sleep MS            waits MS milliseconds
//   hang                waits until killed
//   exit CODE           ends with CODE (the end of the scenario ends with 0)
// A failing command ends the run with code 90 and a line on standard error.
// Without a scenario the stand-in only records its run and ends with 0.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv::standin {

// What one run was given: its working folder and argument vector (argv[0]
// included).
struct RunRecord {
  std::string cwd;
  std::vector<std::string> args;
};

// Puts the stand-in into `folder` under every outside program's name
// (symlinks to the built binary). True when all are in place.
bool install_outside_programs(const std::string& folder);

// Writes the scenario that the program `role` plays in `folder`.
void write_scenario(const std::string& folder, std::string_view role, const std::string& text);

// The runs of `role` recorded in `folder`, oldest first.
std::vector<RunRecord> read_runs(const std::string& folder, std::string_view role);

}  // namespace qv::standin
