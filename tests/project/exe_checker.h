// An independent decoder of the solver input, written from its layout
// tables alone, for checking both the writer's output (the whole file must
// be consumed, no byte left over) and the library's reader (both must decode
// the same values, bit for bit).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "project/solver/exe_file_reader.h"

namespace qv::test {

// Reads a byte string front to back, copying raw bytes into each value in host byte order; any
// read that would pass the end throws, so a short file fails loudly instead of yielding garbage.
// The cursor keeps a reference to the bytes, so the string must outlive it.
class ExeCursor {
 public:
  explicit ExeCursor(const std::string& bytes) : bytes_(bytes) {}

  // Copies sizeof(T) bytes straight into an uninitialised T, which fits the plain int32_t, float
  // and double fields that the decoder reads.
  template <typename T>
  T get() {
    T v;
    take(&v, sizeof v);
    return v;
  }
  // A negative count, as a damaged file might hold, throws before anything is allocated; a count
  // of zero gives an empty vector and consumes no bytes.
  template <typename T>
  std::vector<T> list(int64_t n) {
    if (n < 0) throw std::runtime_error("negative count");
    std::vector<T> v(static_cast<std::size_t>(n));
    take(v.data(), v.size() * sizeof(T));
    return v;
  }
  // True only once every byte has been consumed; the decoder's last check relies on it to reject
  // trailing bytes.
  bool at_end() const { return at_ == bytes_.size(); }

 private:
  void take(void* out, std::size_t n) {
    // Written as n > size - at_ rather than at_ + n > size so the sum cannot wrap; at_ never
    // passes the size because each advance was checked. Example: size 10, at_ 8, n 4 gives 4 > 2,
    // which throws and reports offset 8.
    if (n > bytes_.size() - at_) throw std::runtime_error("past the end at " + std::to_string(at_));
    std::memcpy(out, bytes_.data() + at_, n);
    at_ += n;
  }
  const std::string& bytes_;
  std::size_t at_ = 0;
};

// Decodes `bytes` into `d`; throws when the file ends early, holds an
// unknown record code or has bytes left after the surface section.
inline void check_decode_exe(const std::string& bytes, ExeData& d) {
  // Sections are read in their fixed file order, and every count is read before the arrays it
  // sizes, so one misread field shifts every later read.
  ExeCursor c(bytes);
  // Eight bytes are stored, but only the first six must match the tag.
  auto magic = c.list<char>(8);
  std::memcpy(d.magic, magic.data(), 8);
  if (std::string(d.magic, 6) != "EXE100") throw std::runtime_error("magic");
  d.solver_kind = c.get<int32_t>();
  // Mesh section.
  const int32_t n = d.node_count = c.get<int32_t>(), e = d.tetra_count = c.get<int32_t>();
  d.count_c = c.get<int32_t>();
  const int32_t t = d.triangle_count = c.get<int32_t>(), a = d.set_a_count = c.get<int32_t>();
  const int32_t b = d.set_b_count = c.get<int32_t>(), g = d.group_entry_total = c.get<int32_t>();
  // The multiplications are widened to int64_t so that, for example, 3 x 800,000,000 nodes gives
  // 2.4e9 instead of wrapping past the int32 range.
  d.coords = c.list<float>(3 * int64_t{n});
  d.tetra_groups = c.list<int32_t>(e);
  d.tetra_flags = c.list<int32_t>(e);
  d.tetra_nodes = c.list<int32_t>(4 * int64_t{e});
  // The triangle, set a and set b arrays are present only when their count is positive; otherwise
  // nothing is read and those members of d keep whatever they held.
  if (t > 0) {
    d.tri_groups = c.list<int32_t>(t);
    d.tri_flags = c.list<int32_t>(t);
    d.tri_nodes = c.list<int32_t>(3 * int64_t{t});
    d.tri_shell_prop = c.list<int32_t>(t);
  }
  if (a > 0) {
    d.set_a_nodes = c.list<int32_t>(2 * int64_t{a});
    d.set_a_prop = c.list<int32_t>(a);
    d.set_a_values = c.list<int32_t>(3 * int64_t{a});
  }
  if (b > 0) {
    d.set_b_nodes = c.list<int32_t>(6 * int64_t{b});
    d.set_b_prop_a = c.list<int32_t>(b);
    d.set_b_prop_b = c.list<int32_t>(b);
  }
  // The group arrays are read even at zero entries, so a negative total throws in list.
  d.group_numbers = c.list<int32_t>(g);
  d.group_lists = c.list<int32_t>(2 * int64_t{g});
  // Settings block: 4 + 12 + 4 int32, 8, 16, 8, 12 + 4 + 4 + 4 + 4, 8, 12
  // float32, 20, 24, 4, 52, 4, 4.
  ExeSettingsData& s = d.settings;
  // This order must match the writer's layout field by field, since the block holds no tags to
  // resynchronise on.
  s.solver_int_c = c.get<int32_t>();
  for (int32_t& f : s.solver_flags) f = c.get<int32_t>();
  s.iteration_limit = c.get<int32_t>();
  s.solver_real_b = c.get<double>();
  s.solver_int_e = c.get<int32_t>(), s.solver_int_f = c.get<int32_t>();
  s.solver_int_g = c.get<int32_t>(), s.solver_int_h = c.get<int32_t>();
  s.solver_real_c = c.get<double>();
  s.solver_int_j = c.get<int32_t>(), s.solver_int_k = c.get<int32_t>();
  s.solution_method = c.get<int32_t>(), s.solution_param = c.get<int32_t>();
  s.solver_int_l = c.get<int32_t>(), s.preconditioner = c.get<int32_t>();
  s.solver_int_m = c.get<int32_t>();
  s.crush_strain_default = c.get<double>();
  s.unbalanced_force_factor = c.get<float>(), s.yield_alpha = c.get<float>(), s.arc_length = c.get<float>();
  s.arc_start_step = c.get<int32_t>();
  s.solver_int_n = c.get<int32_t>(), s.solver_int_o = c.get<int32_t>();
  s.solver_int_p = c.get<int32_t>(), s.solver_int_q = c.get<int32_t>();
  for (int32_t& x : s.extra_ints) x = c.get<int32_t>();
  s.solver_int_i = c.get<int32_t>();
  for (int32_t& x : s.flag_set) x = c.get<int32_t>();
  s.keep_restart = c.get<int32_t>(), s.restart_input = c.get<int32_t>();
  // Material section.
  for (auto& v : d.solid_arrays) v = c.list<int32_t>(e);
  if (t > 0)
    for (auto& v : d.shell_arrays) v = c.list<int32_t>(t);
  if (a > 0) {
    d.set_a_prop3 = c.list<int32_t>(3 * int64_t{a});
    d.set_a_prop_c = c.list<int32_t>(a);
  }
  // Each table's own count is read inside the list call's argument, so it is consumed before its
  // values; the table holds twice that many doubles.
  d.tables.resize(static_cast<std::size_t>(c.get<int32_t>()));
  for (auto& table : d.tables) table.pairs = c.list<double>(2 * int64_t{c.get<int32_t>()});
  // Loads and constraints section.
  d.scale = c.get<double>();
  const int32_t steps = c.get<int32_t>();
  d.step_values = c.list<double>(steps);
  d.step_divisions = c.list<int32_t>(steps);
  d.loads.resize(static_cast<std::size_t>(c.get<int32_t>()));
  // The record code decides which payload follows the point nodes; any code other than 0 to 3
  // throws.
  for (auto& r : d.loads) {
    r.code = c.get<int32_t>();
    const int32_t h = c.get<int32_t>();
    r.curve_times = c.list<double>(h);
    r.curve_values = c.list<double>(h);
    const int32_t l = r.point_count = c.get<int32_t>();
    // Only code 3 carries a case pair, read between the point count and the point nodes.
    if (r.code == 3) r.case_pair[0] = c.get<int32_t>(), r.case_pair[1] = c.get<int32_t>();
    r.point_nodes = c.list<int32_t>(l);
    if (r.code == 0 || r.code == 1)
      for (auto& v : r.components) v = c.list<float>(l);
    else if (r.code == 2)
      r.value = c.get<float>();
    else if (r.code == 3)
      r.point_values = c.list<float>(l);
    else
      throw std::runtime_error("load record code");
  }
  d.groups.resize(static_cast<std::size_t>(c.get<int32_t>()));
  for (auto& group : d.groups) {
    group.nodes = c.list<int32_t>(c.get<int32_t>());
    for (int32_t& o : group.options) o = c.get<int32_t>();
  }
  d.extras.resize(static_cast<std::size_t>(c.get<int32_t>()));
  for (auto& x : d.extras) {
    x.sequence = c.get<int32_t>(), x.count_a = c.get<int32_t>(), x.count_b = c.get<int32_t>();
    for (float& f : x.vector) f = c.get<float>();
    x.list_a = c.list<int32_t>(x.count_a);
    // list_a is always read, so a negative count_a throws, while list_b is skipped unless count_b
    // is positive.
    if (x.count_b > 0) x.list_b = c.list<int32_t>(x.count_b);
  }
  d.surface_flag = c.get<int32_t>();
  // The surface section is read only when the flag is exactly 1; any other value goes straight to
  // the end check.
  if (d.surface_flag == 1) {
    const int32_t items = c.get<int32_t>();
    // pair_numbers is read even for zero pairs, but the two property arrays only when pairs is
    // positive.
    if (items > 0) d.pair_items = c.list<int32_t>(2 * int64_t{items});
    d.surfaces.resize(static_cast<std::size_t>(c.get<int32_t>()));
    for (auto& surface : d.surfaces) {
      surface.number = c.get<int32_t>();
      surface.triangles = c.list<int32_t>(3 * int64_t{c.get<int32_t>()});
    }
    const int32_t pairs = c.get<int32_t>();
    d.pair_numbers = c.list<int32_t>(2 * int64_t{pairs});
    if (pairs > 0) {
      d.pair_prop_a = c.list<int32_t>(pairs);
      d.pair_prop_b = c.list<int32_t>(pairs);
    }
  }
  // Trailing bytes mean the layout and the file disagree, even if every field decoded.
  if (!c.at_end()) throw std::runtime_error("bytes after the surface section");
}

// The bytes of a value or an array, for comparing floats bit for bit.
template <typename T>
std::string bits_of(const std::vector<T>& v) {
  // Comparing raw bytes keeps NaN equal to an identical NaN and tells 0.0 from -0.0, which
  // operator== on floats would not.
  return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T));
}
template <typename T>
std::string bits_of(const T& v) {
  return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

// Every member of two decoded files, bit for bit.
inline void expect_same_exe(const ExeData& x, const ExeData& y) {
// The stringised member name goes into each failure message, so a mismatch names its field.
#define QV_SAME(member) EXPECT_EQ(bits_of(x.member), bits_of(y.member)) << #member
  QV_SAME(magic); QV_SAME(solver_kind); QV_SAME(node_count); QV_SAME(tetra_count); QV_SAME(count_c);
  QV_SAME(triangle_count); QV_SAME(set_a_count); QV_SAME(set_b_count); QV_SAME(group_entry_total);
  QV_SAME(coords); QV_SAME(tetra_groups); QV_SAME(tetra_flags); QV_SAME(tetra_nodes); QV_SAME(tri_groups);
  QV_SAME(tri_flags); QV_SAME(tri_nodes); QV_SAME(tri_shell_prop); QV_SAME(set_a_nodes); QV_SAME(set_a_prop);
  QV_SAME(set_a_values); QV_SAME(set_b_nodes); QV_SAME(set_b_prop_a); QV_SAME(set_b_prop_b);
  QV_SAME(group_numbers); QV_SAME(group_lists); QV_SAME(set_a_prop3); QV_SAME(set_a_prop_c); QV_SAME(scale);
  QV_SAME(step_values); QV_SAME(step_divisions); QV_SAME(surface_flag); QV_SAME(pair_items);
  QV_SAME(pair_numbers); QV_SAME(pair_prop_a); QV_SAME(pair_prop_b);
  // Both arrays of twelve are compared in the same pass.
  for (int k = 0; k < 12; ++k) {
    QV_SAME(solid_arrays[k]);
    QV_SAME(shell_arrays[k]);
  }
#undef QV_SAME
  // The settings block, field by field in its layout.
#define QV_SAME(member) EXPECT_EQ(bits_of(x.settings.member), bits_of(y.settings.member)) << #member
  QV_SAME(solver_int_c); QV_SAME(solver_flags); QV_SAME(iteration_limit); QV_SAME(solver_real_b);
  QV_SAME(solver_int_e); QV_SAME(solver_int_f); QV_SAME(solver_int_g); QV_SAME(solver_int_h);
  QV_SAME(solver_real_c); QV_SAME(solver_int_j); QV_SAME(solver_int_k); QV_SAME(solution_method);
  QV_SAME(solution_param); QV_SAME(solver_int_l); QV_SAME(preconditioner); QV_SAME(solver_int_m);
  QV_SAME(crush_strain_default); QV_SAME(unbalanced_force_factor); QV_SAME(yield_alpha); QV_SAME(arc_length);
  QV_SAME(arc_start_step); QV_SAME(solver_int_n); QV_SAME(solver_int_o); QV_SAME(solver_int_p);
  QV_SAME(solver_int_q); QV_SAME(extra_ints); QV_SAME(solver_int_i); QV_SAME(flag_set);
  QV_SAME(keep_restart); QV_SAME(restart_input);
#undef QV_SAME

  // ASSERT rather than EXPECT, so that unequal sizes stop the test before the loop indexes past
  // the shorter vector; the loads, groups, extras and surfaces below follow the same pattern.
  ASSERT_EQ(x.tables.size(), y.tables.size());
  for (std::size_t i = 0; i < x.tables.size(); ++i) EXPECT_EQ(bits_of(x.tables[i].pairs), bits_of(y.tables[i].pairs));
  ASSERT_EQ(x.loads.size(), y.loads.size());
  for (std::size_t i = 0; i < x.loads.size(); ++i) {
    const ExeLoadRecord &p = x.loads[i], &q = y.loads[i];
    EXPECT_EQ(p.code, q.code) << "load " << i;
    EXPECT_EQ(bits_of(p.curve_times), bits_of(q.curve_times)) << "load " << i;
    EXPECT_EQ(bits_of(p.curve_values), bits_of(q.curve_values)) << "load " << i;
    EXPECT_EQ(p.point_count, q.point_count);
    EXPECT_EQ(bits_of(p.case_pair), bits_of(q.case_pair));
    EXPECT_EQ(p.point_nodes, q.point_nodes);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(bits_of(p.components[k]), bits_of(q.components[k])) << "load " << i;
    EXPECT_EQ(bits_of(p.value), bits_of(q.value));
    EXPECT_EQ(bits_of(p.point_values), bits_of(q.point_values));
  }
  ASSERT_EQ(x.groups.size(), y.groups.size());
  for (std::size_t i = 0; i < x.groups.size(); ++i) {
    EXPECT_EQ(x.groups[i].nodes, y.groups[i].nodes);
    EXPECT_EQ(bits_of(x.groups[i].options), bits_of(y.groups[i].options));
  }
  ASSERT_EQ(x.extras.size(), y.extras.size());
  for (std::size_t i = 0; i < x.extras.size(); ++i) {
    const ExeExtraRecord &p = x.extras[i], &q = y.extras[i];
    EXPECT_EQ(p.sequence, q.sequence);
    EXPECT_EQ(p.count_a, q.count_a);
    EXPECT_EQ(p.count_b, q.count_b);
    EXPECT_EQ(bits_of(p.vector), bits_of(q.vector));
    EXPECT_EQ(p.list_a, q.list_a);
    EXPECT_EQ(p.list_b, q.list_b);
  }
  ASSERT_EQ(x.surfaces.size(), y.surfaces.size());
  for (std::size_t i = 0; i < x.surfaces.size(); ++i) {
    EXPECT_EQ(x.surfaces[i].number, y.surfaces[i].number);
    EXPECT_EQ(x.surfaces[i].triangles, y.surfaces[i].triangles);
  }
}

}  // namespace qv::test
