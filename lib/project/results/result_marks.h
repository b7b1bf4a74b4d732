// Whether a file handed over as one of a project's results is one of its
// kind: the displacements, the stresses and the restart file begin with one
// of their format's magics, as their readers check; the other results have
// no mark. A stray message read as a result never passes.
#pragma once

#include <string>
#include <string_view>

namespace qv {

// True when the file `path`, handed over as the project's result of
// `extension` (".Bdsp", ".Bstr", ".rst", ".sol", ".shl", ".log"), begins
// with a magic of that kind, or the kind has no mark.
bool carries_result_mark(std::string_view extension, const std::string& path);

}  // namespace qv
