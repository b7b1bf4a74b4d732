/*
 * Builds, at compile time, the table that ties each field of the ".set" file to its SetData
 * member. Each entry states only a name and a file offset; make_field takes the element type and
 * count from the member's declared type through FieldShape and adds two accessor functions. Two
 * static_asserts then check the table as a whole: the offsets must run without gaps from 8 to
 * kSetFileBytes, and no member may be listed twice. Together these mean every byte after the magic
 * belongs to exactly one field. set_file_layout hands the finished table to callers as a span.
 */
#include "project/set_layout.h"

#include <array>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace qv {
namespace {

// Element type and count of a SetData member type.
template <typename T>
struct FieldShape;
// A scalar int32_t is one Int32 element, so SetField::bytes gives 4 for it.
template <>
struct FieldShape<int32_t> {
  static constexpr SetFieldType type = SetFieldType::Int32;
  static constexpr int32_t count = 1;
};
// A scalar double is one Float64 element, so SetField::bytes gives 8 for it.
template <>
struct FieldShape<double> {
  static constexpr SetFieldType type = SetFieldType::Float64;
  static constexpr int32_t count = 1;
};
// An array takes its element type from the scalar case and its extent as the count. For example,
// double[14] gives Float64 with count 14, which is 112 bytes: the step from region_scale_factors
// at 324 to region_box_sizes at 436. FieldShape<char> is never defined, so listing a member such
// as magic stops the build.
template <typename T, std::size_t N>
struct FieldShape<T[N]> {
  static constexpr SetFieldType type = FieldShape<T>::type;
  static constexpr int32_t count = static_cast<int32_t>(N);
};

// Applying `.*` to an lvalue gives a reference, and remove_cvref_t strips it, leaving the declared
// type (int32_t, double or an array of either). The lambdas capture nothing, so they convert to
// plain function pointers. That is what lets the table be constexpr and stored in SetField's at
// and at_const.
template <auto Member>
constexpr SetField make_field(const char* name, int32_t offset) {
  using T = std::remove_cvref_t<decltype(std::declval<SetData&>().*Member)>;
  // The values go in SetField's member order: name, offset, type, count, then the mutable accessor
  // and the const accessor.
  return {name,
          offset,
          FieldShape<T>::type,
          FieldShape<T>::count,
          [](SetData& s) -> void* { return &(s.*Member); },
          [](const SetData& s) -> const void* { return &(s.*Member); }};
}

// The name is produced by stringizing the member, so an entry's name cannot differ from the member
// it points to. The offset is the only value written by hand.
#define QV_SET_FIELD(member, offset) make_field<&SetData::member>(#member, offset)

// Entries follow the file order, not the SetData order. For example, material_a_real_b at 620
// comes before material_a_real_a at 628, and solver_int_i sits at 1604, after extra_ints_b. A new
// field goes in at its file position with its offset. A list shorter than kSetFieldCount leaves
// zeroed entries at the end, and their offset 0 fails the contiguity check below.
constexpr std::array<SetField, kSetFieldCount> kSetLayout = {
    QV_SET_FIELD(head_int_a, 8),
    QV_SET_FIELD(head_int_b, 12),
    QV_SET_FIELD(table_int_a, 16),
    QV_SET_FIELD(table_real_a, 48),
    QV_SET_FIELD(table_int_b, 112),
    QV_SET_FIELD(table_int_c, 144),
    QV_SET_FIELD(table_real_b, 176),
    QV_SET_FIELD(intersect_mode, 240),
    QV_SET_FIELD(mesh_gref, 244),
    QV_SET_FIELD(mesh_gnat, 252),
    QV_SET_FIELD(mesh_gmax, 260),
    QV_SET_FIELD(region_curve_flags, 268),
    QV_SET_FIELD(region_scale_factors, 324),
    QV_SET_FIELD(region_box_sizes, 436),
    QV_SET_FIELD(region_box_flags, 548),
    QV_SET_FIELD(edge_factor, 604),
    QV_SET_FIELD(processor_count, 612),
    QV_SET_FIELD(material_a_int_a, 616),
    QV_SET_FIELD(material_a_real_b, 620),
    QV_SET_FIELD(material_a_real_a, 628),
    QV_SET_FIELD(material_a_real_f, 636),
    QV_SET_FIELD(material_a_real_c, 644),
    QV_SET_FIELD(material_a_real_d, 652),
    QV_SET_FIELD(material_a_real_e, 660),
    QV_SET_FIELD(material_a_int_c, 668),
    QV_SET_FIELD(material_a_int_b, 672),
    QV_SET_FIELD(material_a_int_g, 676),
    QV_SET_FIELD(material_a_int_d, 680),
    QV_SET_FIELD(material_a_int_e, 684),
    QV_SET_FIELD(material_a_int_f, 688),
    QV_SET_FIELD(material_a_real_g, 692),
    QV_SET_FIELD(material_a_real_h, 700),
    QV_SET_FIELD(material_a_int_h, 708),
    QV_SET_FIELD(material_a_real_i, 712),
    QV_SET_FIELD(material_a_int_i, 720),
    QV_SET_FIELD(material_a_real_j, 724),
    QV_SET_FIELD(material_a_int_j, 732),
    QV_SET_FIELD(material_a_real_k, 736),
    QV_SET_FIELD(material_a_int_k, 744),
    QV_SET_FIELD(material_a_real_l, 748),
    QV_SET_FIELD(material_a_int_l, 756),
    QV_SET_FIELD(material_a_int_m, 760),
    QV_SET_FIELD(material_a_real_m, 764),
    QV_SET_FIELD(material_a_real_n, 772),
    QV_SET_FIELD(material_a_real_o, 780),
    QV_SET_FIELD(material_a_real_p, 788),
    QV_SET_FIELD(material_a_real_q, 796),
    QV_SET_FIELD(material_a_real_r, 804),
    QV_SET_FIELD(material_a_int_n, 812),
    QV_SET_FIELD(material_a_real_s, 816),
    QV_SET_FIELD(material_b_real_b, 824),
    QV_SET_FIELD(material_b_real_a, 832),
    QV_SET_FIELD(material_b_real_f, 840),
    QV_SET_FIELD(material_b_real_c, 848),
    QV_SET_FIELD(material_b_real_d, 856),
    QV_SET_FIELD(material_b_real_e, 864),
    QV_SET_FIELD(material_b_int_a, 872),
    QV_SET_FIELD(material_b_real_g, 876),
    QV_SET_FIELD(material_b_int_b, 884),
    QV_SET_FIELD(material_b_real_h, 888),
    QV_SET_FIELD(material_b_int_c, 896),
    QV_SET_FIELD(material_b_real_i, 900),
    QV_SET_FIELD(material_b_int_d, 908),
    QV_SET_FIELD(material_b_real_j, 912),
    QV_SET_FIELD(material_b_int_e, 920),
    QV_SET_FIELD(material_b_real_k, 924),
    QV_SET_FIELD(material_b_real_l, 932),
    QV_SET_FIELD(material_b_real_m, 940),
    QV_SET_FIELD(material_b_real_n, 948),
    QV_SET_FIELD(material_b_real_o, 956),
    QV_SET_FIELD(material_b_int_f, 964),
    QV_SET_FIELD(material_c_real_b, 968),
    QV_SET_FIELD(material_c_real_a, 976),
    QV_SET_FIELD(material_c_real_f, 984),
    QV_SET_FIELD(material_c_real_c, 992),
    QV_SET_FIELD(material_c_real_d, 1000),
    QV_SET_FIELD(material_c_real_e, 1008),
    QV_SET_FIELD(material_c_int_a, 1016),
    QV_SET_FIELD(material_c_real_g, 1020),
    QV_SET_FIELD(material_c_real_h, 1028),
    QV_SET_FIELD(material_c_real_i, 1036),
    QV_SET_FIELD(material_c_real_j, 1044),
    QV_SET_FIELD(material_c_real_k, 1052),
    QV_SET_FIELD(material_c_real_l, 1060),
    QV_SET_FIELD(material_c_int_b, 1068),
    QV_SET_FIELD(material_d_real_b, 1072),
    QV_SET_FIELD(material_d_real_a, 1080),
    QV_SET_FIELD(material_d_real_f, 1088),
    QV_SET_FIELD(material_d_real_c, 1096),
    QV_SET_FIELD(material_d_real_d, 1104),
    QV_SET_FIELD(material_d_real_e, 1112),
    QV_SET_FIELD(material_d_int_a, 1120),
    QV_SET_FIELD(material_d_real_g, 1124),
    QV_SET_FIELD(material_d_real_h, 1132),
    QV_SET_FIELD(material_d_real_i, 1140),
    QV_SET_FIELD(material_d_real_j, 1148),
    QV_SET_FIELD(material_d_real_k, 1156),
    QV_SET_FIELD(material_d_real_l, 1164),
    QV_SET_FIELD(material_d_int_b, 1172),
    QV_SET_FIELD(material_d_real_m, 1176),
    QV_SET_FIELD(material_d_real_n, 1184),
    QV_SET_FIELD(material_d_int_c, 1192),
    QV_SET_FIELD(material_d_real_o, 1196),
    QV_SET_FIELD(material_d_real_p, 1204),
    QV_SET_FIELD(material_d_real_q, 1212),
    QV_SET_FIELD(material_d_real_r, 1220),
    QV_SET_FIELD(material_d_real_s, 1228),
    QV_SET_FIELD(material_d_real_t, 1236),
    QV_SET_FIELD(block_ints_20, 1244),
    QV_SET_FIELD(block_ints_5, 1324),
    QV_SET_FIELD(solver_int_a, 1344),
    QV_SET_FIELD(solver_kind, 1348),
    QV_SET_FIELD(solver_int_b, 1352),
    QV_SET_FIELD(solver_int_c, 1356),
    QV_SET_FIELD(solver_flags, 1360),
    QV_SET_FIELD(solver_real_a, 1372),
    QV_SET_FIELD(solver_int_d, 1380),
    QV_SET_FIELD(iteration_limit, 1384),
    QV_SET_FIELD(solver_real_b, 1388),
    QV_SET_FIELD(solver_int_e, 1396),
    QV_SET_FIELD(solver_int_f, 1400),
    QV_SET_FIELD(solver_int_g, 1404),
    QV_SET_FIELD(solver_int_h, 1408),
    QV_SET_FIELD(solver_real_c, 1412),
    QV_SET_FIELD(solver_int_j, 1420),
    QV_SET_FIELD(solver_int_k, 1424),
    QV_SET_FIELD(solution_method, 1428),
    QV_SET_FIELD(solution_param, 1432),
    QV_SET_FIELD(solver_int_l, 1436),
    QV_SET_FIELD(solver_int_m, 1440),
    QV_SET_FIELD(crush_strain_default, 1444),
    QV_SET_FIELD(preconditioner, 1452),
    QV_SET_FIELD(preconditioner_kind1, 1456),
    QV_SET_FIELD(unbalanced_force_factor, 1460),
    QV_SET_FIELD(yield_alpha, 1468),
    QV_SET_FIELD(arc_length, 1476),
    QV_SET_FIELD(arc_start_step, 1484),
    QV_SET_FIELD(solver_int_n, 1488),
    QV_SET_FIELD(solver_int_o, 1492),
    QV_SET_FIELD(solver_int_p, 1496),
    QV_SET_FIELD(solver_int_q, 1500),
    QV_SET_FIELD(density_floor_on, 1504),
    QV_SET_FIELD(density_floor_ratio, 1508),
    QV_SET_FIELD(density_floor_done, 1516),
    QV_SET_FIELD(floor_result_ints, 1520),
    QV_SET_FIELD(floor_result_a, 1528),
    QV_SET_FIELD(floor_result_b, 1544),
    QV_SET_FIELD(floor_result_c, 1560),
    QV_SET_FIELD(extra_ints_on, 1576),
    QV_SET_FIELD(extra_ints_a, 1580),
    QV_SET_FIELD(extra_ints_b, 1592),
    QV_SET_FIELD(solver_int_i, 1604),
    QV_SET_FIELD(flag_set_on, 1608),
    QV_SET_FIELD(flag_set_a, 1612),
    QV_SET_FIELD(flag_set_b, 1628),
    QV_SET_FIELD(keep_restart, 1664),
    QV_SET_FIELD(restart_input, 1668),
    QV_SET_FIELD(ready_flag, 1672),
    QV_SET_FIELD(partial_result, 1676),
};

#undef QV_SET_FIELD

// Every field starts where the one before it ends, the first right after the
// 8-byte magic, and the last ends at the file's size.
constexpr bool offsets_are_contiguous() {
  // Counting starts at 8 because bytes 0 to 7 hold the magic, which has no entry.
  int32_t next = 8;
  for (const SetField& f : kSetLayout) {
    // Worked case: head_int_a sits at 8 and takes 4 bytes, so next becomes 12, which is
    // head_int_b's offset. Then table_int_a, with 8 ints, moves next from 16 to 48, where
    // table_real_a starts.
    if (f.offset != next) return false;
    next += f.bytes();
  }
  // The last entry, partial_result, sits at 1676 and takes 4 bytes, so next must end at exactly
  // 1680.
  return next == kSetFileBytes;
}
// The build stops here on a wrong offset, a missing or extra entry, or an array length that no
// longer matches its offsets.
static_assert(offsets_are_contiguous(), ".set layout: offsets must be contiguous and end at 1680");

// No member is listed twice, so with the contiguity above every byte of the
// file maps to exactly one field of the record.
constexpr bool members_are_distinct() {
  // The probe is a value-initialized constexpr record, so at_const can be called during constant
  // evaluation. Two entries for the same member return the same address. The loop makes 12561 pair
  // comparisons, all of them at compile time.
  constexpr SetData probe{};
  for (std::size_t i = 0; i < kSetLayout.size(); ++i)
    for (std::size_t j = i + 1; j < kSetLayout.size(); ++j)
      if (kSetLayout[i].at_const(probe) == kSetLayout[j].at_const(probe)) return false;
  return true;
}
// Contiguity alone would accept a table that lists head_int_a at both 8 and 12 and leaves out
// head_int_b, since the sizes still add up. This check catches that case.
static_assert(members_are_distinct(), ".set layout: a member is listed twice");

}  // namespace

// The span views the static array, so it stays valid for the whole program and holds the 159
// entries in file order.
std::span<const SetField> set_file_layout() { return kSetLayout; }

}  // namespace qv
