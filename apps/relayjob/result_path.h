// Which project paths from the server's finished list the client writes
// results for. The path is text the server (or another client) controls, and
// the results land beside it, so it must name a project this client can
// vouch for.
#pragma once

#include <set>
#include <string>

namespace qv::relayjob {

// True when `path` has the shape of a project path the client would send:
// absolute, no "." or ".." segment, no control character or NUL, at most 511
// bytes.
bool result_path_well_formed(const std::string& path);

// True when results may be written for `path`: it is well formed and either
// was submitted by this client since the program started (`submitted`) or
// names an existing project that passes the can-add tests.
bool result_path_acceptable(const std::string& path, const std::set<std::string>& submitted);

}  // namespace qv::relayjob
