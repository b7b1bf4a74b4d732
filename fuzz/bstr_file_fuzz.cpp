// Any bytes as a ".Bstr" beside a fixed ".prop" (two solids, one shell) and
// ".set": the probe, the counter, the step list and the step reader must
// refuse or read without a crash, a hang or a leak, agree on the version and
// the steps, and keep every percentage within 0 to 100.
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "common/files/paths.h"
#include "fuzz_input_file.h"
#include "project/results/bstr_file.h"
#include "project/set_file.h"

namespace {

// The element counts written into the prop file; each successful step read must report them back.
constexpr int32_t kSolids = 2;
constexpr int32_t kShells = 1;

// Each overload appends the value's four bytes in the host's byte order.
void put(std::string& out, int32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }
void put(std::string& out, float v) { out.append(reinterpret_cast<const char*>(&v), 4); }

// A ".prop" holding the element part only; references A 10 and B 20.
std::string prop_bytes() {
  // The length 8 keeps the two trailing zero bytes after the six-character magic.
  std::string out("PRP100\0\0", 8);
  // There are seven counts; only the first (solids) and third (shells) are non-zero.
  for (int32_t count : {kSolids, 0, kShells, 0, 0, 0, 0}) put(out, count);
  out.append(kSolids, '\0');
  // Six float arrays are written per solid and seven per shell. Each array's third entry is 10 and
  // its fourth is 20, matching the references A and B; the rest are 0. The whole file is 8 + 28 +
  // 2 + 48 + 28 + 72 = 186 bytes.
  for (int array = 0; array < 6; ++array)
    for (int e = 0; e < kSolids; ++e) put(out, array == 2 ? 10.0f : array == 3 ? 20.0f : 0.0f);
  for (int array = 0; array < 7; ++array)
    for (int e = 0; e < kShells; ++e) put(out, array == 2 ? 10.0f : array == 3 ? 20.0f : 0.0f);
  out.append(24 * (kSolids + kShells), '\0');
  return out;
}

void write_companions(const std::string& path) {
  std::string prop_path;
  std::string set_path;
  if (qv::replace_extension(path, ".prop", prop_path) != 1 || qv::replace_extension(path, ".set", set_path) != 1)
    std::abort();
  std::ofstream(prop_path, std::ios::binary | std::ios::trunc) << prop_bytes();
  if (qv::write_set_file(set_path, qv::new_project_set_data()) != 1) std::abort();
}

bool percent_ok(const float* values, int64_t n) {
  for (int64_t i = 0; i < n; ++i)
    if (!(values[i] >= 0.0f && values[i] <= 100.0f)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = qv::fuzz::write_input_file(data, size, ".Bstr");
  // As a static, the companions are written only on the first call, beside that call's path.
  static const bool companions = (write_companions(path), true);
  (void)companions;
  std::string set_path;
  qv::replace_extension(path, ".set", set_path);

  int32_t version = -1;
  const int probed = qv::probe_bstr_version(path, version);
  int32_t count = -1;
  const int counted = qv::count_bstr_steps(path, count);
  // A count the probe did not back, or any negative count, aborts.
  if ((counted == 1 && probed != 1) || count < 0) std::abort();

  qv::BstrListData list;
  int32_t solids = -1, form2 = -1, shells = -1, steps = -1;
  std::vector<uint32_t> ids_a, ids_b;
  // An accepted list must match the probed version and hold between 1 and the smaller of count and
  // kBstrMaxListedSteps steps, each with one id per list.
  if (qv::list_bstr_steps(path, set_path, list, solids, form2, shells, steps, ids_a, ids_b) == 1) {
    if (list.version != version || steps < 1 || steps > count || steps > qv::kBstrMaxListedSteps ||
        ids_a.size() != static_cast<size_t>(steps) || ids_b.size() != ids_a.size())
      std::abort();
  } else if (steps != 0 || !ids_a.empty()) {
    std::abort();
  }

  // These probe the first step, the last counted one and the one past the end. When count is 0, k
  // = -1 and k = 0 must both be refused.
  for (int32_t k : {0, count - 1, count}) {
    qv::BstrStep step;
    qv::BstrExtraData extra;
    if (qv::read_bstr_step(path, k, step, &extra) == 1) {
      // The step's version must be one below the probed version. Shells may be absent, and the
      // shells' first percentages span three values per shell.
      if (k < 0 || k >= count || step.version != version - 1 || step.solid_count != kSolids ||
          (step.shell_count != 0 && step.shell_count != kShells) || !extra.solid_extra ||
          !percent_ok(step.solid_percent_a, kSolids) || !percent_ok(step.solid_percent_b, kSolids) ||
          (step.shell_count && !percent_ok(step.shell_percent_a, 3 * kShells)))
        std::abort();
    } else if (step.solid_codes || step.shell_codes || extra.solid_extra || extra.shell_extra) {
      std::abort();
    }
    // Both records are freed after every read, accepted or refused.
    qv::free_bstr_step(step);
    qv::free_bstr_extra(extra);
  }
  return 0;
}
