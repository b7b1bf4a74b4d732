// File and project-component operations. A component is the file of one
// extension beside a project's ".sys" path (replace_extension). Names are
// matched without regard to case, as another program may have written them:
// an existing file under another case is the one tested, read, replaced,
// moved or deleted. Results: 1 done, 0 nothing to do, -1 failure (with a
// reason in last_error()).
#pragma once

#include <string>
#include <string_view>

#include "common/component_names.h"

namespace qv {

// 1 when the path is a regular file that can be opened for reading, else -1.
int file_exists(const std::string& path);

// The size in bytes as float32 (from the 64-bit size); out is 0 first.
// 1, or -1 when the path is no readable regular file.
int get_file_size(const std::string& path, float& out);

// The last-modification time as local time in the 24-character form
// "Wed Jun 30 21:49:08 1993"; out is "" first. 1, or -1 when the path is no
// readable regular file.
int get_file_time_text(const std::string& path, std::string& out);

// 1 when the project's component of this extension exists, else -1.
int component_exists(const std::string& project, std::string_view ext);

// Copies a file. The destination is replaced only once the whole copy is
// written, so a failure leaves it as it was. 1, or -1 when the source cannot
// be read, the destination cannot be written, or both name one file.
int copy_file(const std::string& from, const std::string& to);

// Gives the new file `to` the bytes of `from`: a further name of the same
// file where the file system allows one (no bytes copied, and `from` may go
// afterwards without them), else a copy as copy_file makes. 1 or -1.
int link_or_copy_file(const std::string& from, const std::string& to);

// True when `a` and `b` hold the same bytes: one file under two names, or
// two regular files of one size whose bytes are equal. False when either
// cannot be read.
bool same_bytes(const std::string& a, const std::string& b);

// Copies project A's component of this extension to project B's. 1, or -1
// when a path cannot be built or the copy fails.
int copy_component(const std::string& project_a, const std::string& project_b, std::string_view ext);

// As copy_component, as text: carriage returns are dropped and every line
// feed is written as CR LF. 1 or -1.
int copy_component_text(const std::string& project_a, const std::string& project_b, std::string_view ext);

// Moves a file over the destination in one step: the destination is never
// lost unless the move succeeds. Across file systems the file is copied and
// the source deleted. 1 or -1.
int move_file(const std::string& from, const std::string& to);

// Moves project A's component of this extension over project B's. 1 or -1.
int move_component(const std::string& project_a, const std::string& project_b, std::string_view ext);

// 1 deleted, 0 no such file, -1 the deletion failed.
int delete_file(const std::string& path);

// Deletes the project's component of this extension: 1 deleted, 0 absent,
// -1 the path cannot be built or the deletion failed.
int delete_component(const std::string& project, std::string_view ext);

// Appends the bytes of file A to file B (created when missing); every write
// is checked. 1, or -1 when A cannot be read, B cannot be written, or both
// name one file.
int append_file(const std::string& file_a, const std::string& file_b);

// Exchanges two files through the third name "<B>.tt": B moves there, A to
// B, the third name to A. The first failing step stops with -1 and nothing is
// rolled back; the third name is never overwritten. 1 or -1.
int swap_files(const std::string& file_a, const std::string& file_b);

// Walks the project's components in the fixed order of results first and
// ".sys" last: where mask A selects a component A's is copied to B, else
// where mask B selects it B's is deleted. 1, or -1 when a counted step
// failed (the ".sol", ".shl", ".log", ".Astr" and ".Adsp" steps never count).
int copy_or_delete_components(const ComponentMask& mask_a, const std::string& project_a,
                              const ComponentMask& mask_b, const std::string& project_b);

// Copies every component of A that exists to B, in the same order; the
// restart group only when A has a ".rst". 1, or -1 when a counted copy failed.
int copy_project(const std::string& project_a, const std::string& project_b);

// Deletes every component of the project, in the same order. 1, or -1 when a
// counted deletion failed.
int delete_project(const std::string& project);

}  // namespace qv
