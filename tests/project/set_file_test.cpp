/*
 * Tests the reader and writer of the fixed 1680-byte set file. Every field's offset is written out
 * by hand and checked against the library's layout table. The record is then filled with values
 * derived from those offsets, written, and checked byte by byte at each offset and after reading
 * it back. A hand-built byte image of the new-project defaults is compared with what
 * write_set_file makes of new_project_set_data. The same image is the input for the magic, size,
 * truncation, file-name case and failed-write cases. Across these tests a result of 1 means
 * success, 0 means the file is missing or cannot be created, and -1 means a malformed or short
 * file or a write that stopped part-way.
 */
#include "project/set_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "project/set_layout.h"
#include "support/file_size_limit.h"
#include "support/fixture_builder.h"
#include "support/temp_folder.h"
#include "support/truncation_sweep.h"

namespace qv {
namespace {

using test::FixtureBuilder;
using test::read_bytes;
using test::TempFolder;

// Fills a field with values derived from its file offset, so that a field
// written at the wrong place shows up as the wrong bytes there.
void fill_from_offset(int32_t& v, int offset, int element = 0) { v = offset * 1000 + element + 1; }
// For doubles the fraction (element + 1) / 64 is exact in binary, so offset 48, element 2 gives
// 48.046875 and compares bit for bit. The int form above gives 16001 for offset 16, element 0.
void fill_from_offset(double& v, int offset, int element = 0) { v = offset + (element + 1) / 64.0; }
// The array form passes each element's index, so neighbouring elements differ and a shift inside
// an array shows too.
template <typename T, std::size_t N>
void fill_from_offset(T (&array)[N], int offset) {
  for (std::size_t i = 0; i < N; ++i) fill_from_offset(array[i], offset, static_cast<int>(i));
}

// The file offset of every field, written down independently of the
// library's layout table, in the record's memory order.
struct ExpectedField {
  const char* name;
  int offset;
  // The member's size in the record, compared with the layout table's bytes() and used as the
  // length to compare in the file.
  std::size_t bytes;
  // Writes the offset-derived values into the member, so each field carries bytes that belong to
  // its own offset.
  std::function<void(SetData&)> fill;
  std::function<std::string(const SetData&)> raw;  // the member's bytes
};

// The member name is stringized so that it matches the layout table's field names. The offset
// literal is baked into the fill lambda, so the filled values come from the offset listed here and
// not from the library's table.
#define EXPECTED(member, offset)                                         \
  ExpectedField {                                                        \
    #member, offset, sizeof(SetData::member),                            \
        [](SetData& s) { fill_from_offset(s.member, offset); },          \
        [](const SetData& s) {                                           \
          return std::string(reinterpret_cast<const char*>(&s.member),   \
                             sizeof s.member);                           \
        }                                                                \
  }

// Built once, on the first call. The entries follow the record's member order, which is not file
// order: material_a_real_a (628) comes before material_a_real_b (620), and solver_int_i (1604)
// sits between solver_real_c (1412) and solver_int_j (1420).
const std::vector<ExpectedField>& expected_fields() {
  static const std::vector<ExpectedField> fields = {
    EXPECTED(head_int_a, 8),
    EXPECTED(head_int_b, 12),
    EXPECTED(table_int_a, 16),
    EXPECTED(table_real_a, 48),
    EXPECTED(table_int_b, 112),
    EXPECTED(table_int_c, 144),
    EXPECTED(table_real_b, 176),
    EXPECTED(intersect_mode, 240),
    EXPECTED(mesh_gref, 244),
    EXPECTED(mesh_gnat, 252),
    EXPECTED(mesh_gmax, 260),
    EXPECTED(region_curve_flags, 268),
    EXPECTED(region_scale_factors, 324),
    EXPECTED(region_box_sizes, 436),
    EXPECTED(region_box_flags, 548),
    EXPECTED(edge_factor, 604),
    EXPECTED(processor_count, 612),
    EXPECTED(material_a_int_a, 616),
    EXPECTED(material_a_real_a, 628),
    EXPECTED(material_a_real_b, 620),
    EXPECTED(material_a_real_c, 644),
    EXPECTED(material_a_real_d, 652),
    EXPECTED(material_a_real_e, 660),
    EXPECTED(material_a_real_f, 636),
    EXPECTED(material_a_int_b, 672),
    EXPECTED(material_a_int_c, 668),
    EXPECTED(material_a_int_d, 680),
    EXPECTED(material_a_int_e, 684),
    EXPECTED(material_a_int_f, 688),
    EXPECTED(material_a_int_g, 676),
    EXPECTED(material_a_real_g, 692),
    EXPECTED(material_a_real_h, 700),
    EXPECTED(material_a_int_h, 708),
    EXPECTED(material_a_real_i, 712),
    EXPECTED(material_a_int_i, 720),
    EXPECTED(material_a_real_j, 724),
    EXPECTED(material_a_int_j, 732),
    EXPECTED(material_a_real_k, 736),
    EXPECTED(material_a_int_k, 744),
    EXPECTED(material_a_real_l, 748),
    EXPECTED(material_a_int_l, 756),
    EXPECTED(material_a_int_m, 760),
    EXPECTED(material_a_real_m, 764),
    EXPECTED(material_a_real_n, 772),
    EXPECTED(material_a_real_o, 780),
    EXPECTED(material_a_real_p, 788),
    EXPECTED(material_a_real_q, 796),
    EXPECTED(material_a_real_r, 804),
    EXPECTED(material_a_int_n, 812),
    EXPECTED(material_a_real_s, 816),
    EXPECTED(material_b_real_a, 832),
    EXPECTED(material_b_real_b, 824),
    EXPECTED(material_b_real_c, 848),
    EXPECTED(material_b_real_d, 856),
    EXPECTED(material_b_real_e, 864),
    EXPECTED(material_b_real_f, 840),
    EXPECTED(material_b_int_a, 872),
    EXPECTED(material_b_real_g, 876),
    EXPECTED(material_b_int_b, 884),
    EXPECTED(material_b_real_h, 888),
    EXPECTED(material_b_int_c, 896),
    EXPECTED(material_b_real_i, 900),
    EXPECTED(material_b_int_d, 908),
    EXPECTED(material_b_real_j, 912),
    EXPECTED(material_b_int_e, 920),
    EXPECTED(material_b_real_k, 924),
    EXPECTED(material_b_real_l, 932),
    EXPECTED(material_b_real_m, 940),
    EXPECTED(material_b_real_n, 948),
    EXPECTED(material_b_real_o, 956),
    EXPECTED(material_b_int_f, 964),
    EXPECTED(material_c_real_a, 976),
    EXPECTED(material_c_real_b, 968),
    EXPECTED(material_c_real_c, 992),
    EXPECTED(material_c_real_d, 1000),
    EXPECTED(material_c_real_e, 1008),
    EXPECTED(material_c_real_f, 984),
    EXPECTED(material_c_int_a, 1016),
    EXPECTED(material_c_real_g, 1020),
    EXPECTED(material_c_real_h, 1028),
    EXPECTED(material_c_real_i, 1036),
    EXPECTED(material_c_real_j, 1044),
    EXPECTED(material_c_real_k, 1052),
    EXPECTED(material_c_real_l, 1060),
    EXPECTED(material_c_int_b, 1068),
    EXPECTED(material_d_real_a, 1080),
    EXPECTED(material_d_real_b, 1072),
    EXPECTED(material_d_real_c, 1096),
    EXPECTED(material_d_real_d, 1104),
    EXPECTED(material_d_real_e, 1112),
    EXPECTED(material_d_real_f, 1088),
    EXPECTED(material_d_int_a, 1120),
    EXPECTED(material_d_real_g, 1124),
    EXPECTED(material_d_real_h, 1132),
    EXPECTED(material_d_real_i, 1140),
    EXPECTED(material_d_real_j, 1148),
    EXPECTED(material_d_real_k, 1156),
    EXPECTED(material_d_real_l, 1164),
    EXPECTED(material_d_int_b, 1172),
    EXPECTED(material_d_real_m, 1176),
    EXPECTED(material_d_real_n, 1184),
    EXPECTED(material_d_int_c, 1192),
    EXPECTED(material_d_real_o, 1196),
    EXPECTED(material_d_real_p, 1204),
    EXPECTED(material_d_real_q, 1212),
    EXPECTED(material_d_real_r, 1220),
    EXPECTED(material_d_real_s, 1228),
    EXPECTED(material_d_real_t, 1236),
    EXPECTED(block_ints_20, 1244),
    EXPECTED(block_ints_5, 1324),
    EXPECTED(solver_int_a, 1344),
    EXPECTED(solver_kind, 1348),
    EXPECTED(solver_int_b, 1352),
    EXPECTED(solver_int_c, 1356),
    EXPECTED(solver_flags, 1360),
    EXPECTED(solver_real_a, 1372),
    EXPECTED(solver_int_d, 1380),
    EXPECTED(iteration_limit, 1384),
    EXPECTED(solver_real_b, 1388),
    EXPECTED(solver_int_e, 1396),
    EXPECTED(solver_int_f, 1400),
    EXPECTED(solver_int_g, 1404),
    EXPECTED(solver_int_h, 1408),
    EXPECTED(solver_real_c, 1412),
    EXPECTED(solver_int_i, 1604),
    EXPECTED(solver_int_j, 1420),
    EXPECTED(solver_int_k, 1424),
    EXPECTED(solution_method, 1428),
    EXPECTED(solution_param, 1432),
    EXPECTED(solver_int_l, 1436),
    EXPECTED(solver_int_m, 1440),
    EXPECTED(crush_strain_default, 1444),
    EXPECTED(preconditioner, 1452),
    EXPECTED(preconditioner_kind1, 1456),
    EXPECTED(unbalanced_force_factor, 1460),
    EXPECTED(yield_alpha, 1468),
    EXPECTED(arc_length, 1476),
    EXPECTED(arc_start_step, 1484),
    EXPECTED(solver_int_n, 1488),
    EXPECTED(solver_int_o, 1492),
    EXPECTED(solver_int_p, 1496),
    EXPECTED(solver_int_q, 1500),
    EXPECTED(density_floor_on, 1504),
    EXPECTED(density_floor_ratio, 1508),
    EXPECTED(density_floor_done, 1516),
    EXPECTED(floor_result_ints, 1520),
    EXPECTED(floor_result_a, 1528),
    EXPECTED(floor_result_b, 1544),
    EXPECTED(floor_result_c, 1560),
    EXPECTED(extra_ints_on, 1576),
    EXPECTED(extra_ints_a, 1580),
    EXPECTED(extra_ints_b, 1592),
    EXPECTED(flag_set_on, 1608),
    EXPECTED(flag_set_a, 1612),
    EXPECTED(flag_set_b, 1628),
    EXPECTED(keep_restart, 1664),
    EXPECTED(restart_input, 1668),
    EXPECTED(ready_flag, 1672),
    EXPECTED(partial_result, 1676),
  };
  return fields;
}

#undef EXPECTED

// Equal sizes, together with every expected name being found, mean the table has exactly the
// expected set of names. A duplicated name in the table collapses in the map and makes the sizes
// differ.
TEST(SetLayout, TableAgreesWithIndependentOffsets) {
  std::map<std::string, const SetField*> by_name;
  for (const SetField& f : set_file_layout()) by_name[f.name] = &f;
  ASSERT_EQ(by_name.size(), expected_fields().size());
  for (const ExpectedField& e : expected_fields()) {
    ASSERT_TRUE(by_name.count(e.name)) << e.name;
    EXPECT_EQ(by_name[e.name]->offset, e.offset) << e.name;
    // bytes() is cast so that it compares with sizeof as the same unsigned type.
    EXPECT_EQ(static_cast<std::size_t>(by_name[e.name]->bytes()), e.bytes) << e.name;
  }
}

// The magic has no entry in expected_fields, so it is set by hand. Every other field gets distinct
// offset-derived values, so a field written at the wrong place or overlapping another shows up as
// the wrong bytes.
TEST(SetFile, EveryFieldLandsAtItsOffsetAndReadsBackBitForBit) {
  SetData data{};
  std::memcpy(data.magic, "SET100\0\0", 8);
  for (const ExpectedField& e : expected_fields()) e.fill(data);

  TempFolder dir;
  std::string path = dir.file("p.set");
  ASSERT_EQ(write_set_file(path, data), 1);
  std::string file = read_bytes(path);
  // The last field, partial_result, is at 1676 and is 4 bytes long, so the file ends at 1680.
  ASSERT_EQ(file.size(), 1680u);
  EXPECT_EQ(file.substr(0, 8), std::string("SET100\0\0", 8));
  // Each field's bytes in the file must equal the member's bytes in memory, so the file holds the
  // in-memory representation of every field.
  for (const ExpectedField& e : expected_fields())
    EXPECT_EQ(file.substr(e.offset, e.bytes), e.raw(data)) << e.name << " at " << e.offset;

  SetData back{};
  ASSERT_EQ(read_set_file(path, back), 1);
  // Raw bytes are compared rather than values, so the read must restore every bit.
  for (const ExpectedField& e : expected_fields()) EXPECT_EQ(e.raw(back), e.raw(data)) << e.name;
}

// The new-project file, every field in file order with its offset.
std::string new_project_file() {
  // The builder appends in call order. Each trailing offset follows from the sizes: magic 8 bytes,
  // i32 4, f64 8, and i32s or f64s repeating their value n times.
  FixtureBuilder b;
  b.magic("SET100");      //    0 magic
  b.i32(0);               //    8 head_int_a
  b.i32(1);               //   12 head_int_b
  b.i32s(0, 8);           //   16 table_int_a
  b.f64s(5.0, 8);         //   48 table_real_a
  b.i32s(4, 8);           //  112 table_int_b
  b.i32s(3, 8);           //  144 table_int_c
  b.f64s(0.5, 8);         //  176 table_real_b
  b.i32(0);               //  240 intersect_mode
  b.f64(1.0);             //  244 mesh_gref
  b.f64(2.0);             //  252 mesh_gnat
  b.f64(4.0);             //  260 mesh_gmax
  b.i32s(0, 14);          //  268 region_curve_flags
  b.f64s(1.0, 14);        //  324 region_scale_factors
  b.f64s(3.0, 14);        //  436 region_box_sizes
  b.i32s(0, 14);          //  548 region_box_flags
  b.f64(0.2);             //  604 edge_factor
  b.i32(1);               //  612 processor_count
  b.i32(1);               //  616 material_a_int_a
  // From here the file order departs from the member order: material_a_real_b at 620 comes before
  // material_a_real_a at 628.
  b.f64(0.167);           //  620 material_a_real_b
  b.f64(2100.0);          //  628 material_a_real_a
  b.f64(2.4e-6);          //  636 material_a_real_f
  b.f64(2.1);             //  644 material_a_real_c
  b.f64(2.1);             //  652 material_a_real_d
  b.f64(0.1);             //  660 material_a_real_e
  // material_a_int_c (668) precedes material_a_int_b (672), again following file order rather than
  // member order.
  b.i32(3);               //  668 material_a_int_c
  b.i32(1);               //  672 material_a_int_b
  b.i32(0);               //  676 material_a_int_g
  b.i32(3);               //  680 material_a_int_d
  b.i32(1);               //  684 material_a_int_e
  b.i32(2);               //  688 material_a_int_f
  b.f64(0.945);           //  692 material_a_real_g
  b.f64(0.0);             //  700 material_a_real_h
  b.i32(0);               //  708 material_a_int_h
  b.f64(3e-8);            //  712 material_a_real_i
  b.i32(0);               //  720 material_a_int_i
  b.f64(2e-6);            //  724 material_a_real_j
  b.i32(0);               //  732 material_a_int_j
  b.f64(1.5);             //  736 material_a_real_k
  b.i32(0);               //  744 material_a_int_k
  b.f64(5000.0);          //  748 material_a_real_l
  b.i32(1);               //  756 material_a_int_l
  b.i32(2);               //  760 material_a_int_m
  b.f64(1.0);             //  764 material_a_real_m
  b.f64(1.0);             //  772 material_a_real_n
  b.f64(3000.0);          //  780 material_a_real_o
  b.f64(0.0);             //  788 material_a_real_p
  b.f64(0.0);             //  796 material_a_real_q
  b.f64(0.3);             //  804 material_a_real_r
  b.i32(0);               //  812 material_a_int_n
  b.f64(1500.0);          //  816 material_a_real_s
  b.f64(0.167);           //  824 material_b_real_b
  b.f64(2100.0);          //  832 material_b_real_a
  b.f64(2.4e-6);          //  840 material_b_real_f
  b.f64(2.1);             //  848 material_b_real_c
  b.f64(2.1);             //  856 material_b_real_d
  b.f64(0.1);             //  864 material_b_real_e
  b.i32(0);               //  872 material_b_int_a
  b.f64(3e-8);            //  876 material_b_real_g
  b.i32(0);               //  884 material_b_int_b
  b.f64(2e-6);            //  888 material_b_real_h
  b.i32(0);               //  896 material_b_int_c
  b.f64(1.5);             //  900 material_b_real_i
  b.i32(0);               //  908 material_b_int_d
  b.f64(5000.0);          //  912 material_b_real_j
  b.i32(2);               //  920 material_b_int_e
  b.f64(1.0);             //  924 material_b_real_k
  b.f64(1.0);             //  932 material_b_real_l
  b.f64(3000.0);          //  940 material_b_real_m
  b.f64(0.0);             //  948 material_b_real_n
  b.f64(0.0);             //  956 material_b_real_o
  b.i32(0);               //  964 material_b_int_f
  b.f64(0.167);           //  968 material_c_real_b
  b.f64(2100.0);          //  976 material_c_real_a
  b.f64(2.4e-6);          //  984 material_c_real_f
  b.f64(2.1);             //  992 material_c_real_c
  b.f64(2.1);             // 1000 material_c_real_d
  b.f64(0.1);             // 1008 material_c_real_e
  b.i32(2);               // 1016 material_c_int_a
  b.f64(1.0);             // 1020 material_c_real_g
  b.f64(1.0);             // 1028 material_c_real_h
  b.f64(3000.0);          // 1036 material_c_real_i
  b.f64(0.0);             // 1044 material_c_real_j
  b.f64(0.0);             // 1052 material_c_real_k
  b.f64(0.3);             // 1060 material_c_real_l
  b.i32(0);               // 1068 material_c_int_b
  b.f64(0.167);           // 1072 material_d_real_b
  b.f64(2100.0);          // 1080 material_d_real_a
  b.f64(2.4e-6);          // 1088 material_d_real_f
  b.f64(2.1);             // 1096 material_d_real_c
  b.f64(2.1);             // 1104 material_d_real_d
  b.f64(0.1);             // 1112 material_d_real_e
  b.i32(2);               // 1120 material_d_int_a
  b.f64(1.0);             // 1124 material_d_real_g
  b.f64(1.0);             // 1132 material_d_real_h
  b.f64(3000.0);          // 1140 material_d_real_i
  b.f64(0.0);             // 1148 material_d_real_j
  b.f64(0.0);             // 1156 material_d_real_k
  b.f64(0.0);             // 1164 material_d_real_l
  b.i32(1);               // 1172 material_d_int_b
  b.f64(0.3);             // 1176 material_d_real_m
  b.f64(0.3);             // 1184 material_d_real_n
  b.i32(0);               // 1192 material_d_int_c
  b.f64(1.0);             // 1196 material_d_real_o
  b.f64(1.0);             // 1204 material_d_real_p
  b.f64(100.0);           // 1212 material_d_real_q
  b.f64(1e-7);            // 1220 material_d_real_r
  b.f64(0.0);             // 1228 material_d_real_s
  b.f64(0.0);             // 1236 material_d_real_t
  b.i32s(0, 20);          // 1244 block_ints_20
  b.i32s(0, 5);           // 1324 block_ints_5
  b.i32(0);               // 1344 solver_int_a
  b.i32(1);               // 1348 solver_kind
  b.i32(0);               // 1352 solver_int_b
  b.i32(0);               // 1356 solver_int_c
  b.i32s(0, 3);           // 1360 solver_flags
  b.f64(1.0);             // 1372 solver_real_a
  b.i32(1);               // 1380 solver_int_d
  b.i32(7);               // 1384 iteration_limit
  b.f64(0.001);           // 1388 solver_real_b
  b.i32(5);               // 1396 solver_int_e
  b.i32(1);               // 1400 solver_int_f
  b.i32(0);               // 1404 solver_int_g
  b.i32(1);               // 1408 solver_int_h
  b.f64(1.0);             // 1412 solver_real_c
  b.i32(0);               // 1420 solver_int_j
  b.i32(0);               // 1424 solver_int_k
  b.i32(1);               // 1428 solution_method
  b.i32(-1);              // 1432 solution_param
  b.i32(1);               // 1436 solver_int_l
  b.i32(256);             // 1440 solver_int_m
  b.f64(3000.0);          // 1444 crush_strain_default
  b.i32(1);               // 1452 preconditioner
  b.i32(1);               // 1456 preconditioner_kind1
  b.f64(1.0);             // 1460 unbalanced_force_factor
  b.f64(0.07);            // 1468 yield_alpha
  b.f64(0.0);             // 1476 arc_length
  b.i32(0);               // 1484 arc_start_step
  b.i32(7);               // 1488 solver_int_n
  b.i32(20);              // 1492 solver_int_o
  b.i32(1);               // 1496 solver_int_p
  b.i32(0);               // 1500 solver_int_q
  b.i32(1);               // 1504 density_floor_on
  b.f64(0.001);           // 1508 density_floor_ratio
  b.i32(0);               // 1516 density_floor_done
  b.i32s(0, 2);           // 1520 floor_result_ints
  b.f64s(0.0, 2);         // 1528 floor_result_a
  b.f64s(0.0, 2);         // 1544 floor_result_b
  b.f64s(0.0, 2);         // 1560 floor_result_c
  b.i32(0);               // 1576 extra_ints_on
  b.i32s(0, 3);           // 1580 extra_ints_a
  b.i32s(0, 3);           // 1592 extra_ints_b
  // solver_int_i follows extra_ints_b: 1592 + 3 * 4 = 1604.
  b.i32(0);               // 1604 solver_int_i
  b.i32(0);               // 1608 flag_set_on
  b.i32s(0, 4);           // 1612 flag_set_a
  b.i32s(0, 9);           // 1628 flag_set_b
  b.i32(0);               // 1664 keep_restart
  b.i32(0);               // 1668 restart_input
  b.i32(0);               // 1672 ready_flag
  b.i32(0);               // 1676 partial_result
  return b.str();
}

// The library's defaults must produce this byte image exactly, with no field in a different place
// or with a different value.
TEST(SetFile, NewProjectDefaultsGiveTheExpectedFile) {
  std::string expected = new_project_file();
  ASSERT_EQ(expected.size(), 1680u);
  TempFolder dir;
  ASSERT_EQ(write_set_file(dir.file("p.set"), new_project_set_data()), 1);
  EXPECT_EQ(read_bytes(dir.file("p.set")), expected);
}

// Only the first six magic characters are checked, so a changed sixth character is refused while a
// changed seventh byte reads as 1. Bytes past 1680 are ignored, and the .sys header's magic is
// refused.
TEST(SetFile, MagicAndSizeRules) {
  const std::string good = new_project_file();
  std::string sixth = good;
  sixth[5] = '1';  // "SET101"
  std::string seventh = good;
  seventh[6] = 'x';
  struct Case {
    const char* what;
    std::string bytes;
    int result;
  } cases[] = {
      {"sixth character differs", sixth, -1},
      {"seventh byte not NUL", seventh, 1},
      {"bytes after 1680 ignored", good + "tail", 1},
      {"header magic of another file", "SYS100" + good.substr(6), -1},
  };
  // Each case gets its own folder, so no earlier file is read by mistake.
  for (const Case& c : cases) {
    TempFolder dir;
    SetData data{};
    EXPECT_EQ(read_set_file(dir.write("p.set", c.bytes), data), c.result) << c.what;
  }
}

// A missing file gives 0, which sets it apart from the -1 of a file that exists but is malformed.
TEST(SetFile, MissingFileIsZero) {
  TempFolder dir;
  SetData data{};
  EXPECT_EQ(read_set_file(dir.file("none.set"), data), 0);
}

TEST(SetFile, EveryPrefixIsRefused) {
  // Every shorter prefix of the full image must fail to read as a complete file.
  test::expect_every_prefix_refused(new_project_file(), [](const std::string& path) {
    SetData data{};
    return read_set_file(path, data);
  });
}

TEST(SetFile, ShortFileKeepsWhatWasRead) {
  TempFolder dir;
  SetData data{};
  // Up to and including mesh_gref (offset 244, 8 bytes).
  ASSERT_EQ(read_set_file(dir.write("p.set", new_project_file().substr(0, 252)), data), -1);
  EXPECT_EQ(data.head_int_b, 1);
  EXPECT_EQ(data.mesh_gref, 1.0);
  EXPECT_EQ(data.mesh_gnat, 0.0);

  // Cut inside table_real_a (offset 48, 8 doubles) after three whole
  // elements and five bytes of the fourth: the three stay.
  SetData cut{};
  // 48 + 3 * 8 + 5 = 77 bytes. Array elements are taken one at a time, so the three whole doubles
  // are kept and the partial fourth is not. table_int_b, which lies beyond the cut, stays zero.
  ASSERT_EQ(read_set_file(dir.write("c.set", new_project_file().substr(0, 48 + 3 * 8 + 5)), cut), -1);
  EXPECT_EQ(cut.table_int_a[7], 0);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(cut.table_real_a[k], k < 3 ? 5.0 : 0.0) << k;
  EXPECT_EQ(cut.table_int_b[0], 0);
}

// Another program may have written the file as "P.SET": it is read under that
// name and rewritten in place, never doubled.
TEST(SetFile, FoundAndRewrittenWithoutRegardToCase) {
  TempFolder dir;
  dir.write("P.SET", new_project_file());
  SetData data{};
  // The lower-case name finds the upper-case file, so the lookup of an existing file ignores case.
  ASSERT_EQ(read_set_file(dir.file("p.set"), data), 1);
  data.ready_flag = 1;
  ASSERT_EQ(write_set_file(dir.file("p.set"), data), 1);
  // Only the one file remains after the write, under the name it already had.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"P.SET"});
  // ready_flag at 1672 is stored as a little-endian 4-byte int.
  EXPECT_EQ(read_bytes(dir.file("P.SET")).substr(1672, 4), std::string("\1\0\0\0", 4));
}

// A write stopped part-way (as on a full disk) is -1 and leaves the old file
// byte for byte, with no temporary file beside it.
TEST(SetFile, FailedWriteKeepsTheOldFile) {
  TempFolder dir;
  std::string old_file = new_project_file();
  std::string path = dir.write("p.set", old_file);
  SetData data = new_project_set_data();
  data.ready_flag = 1;
  {
    // The size limit holds only inside these braces, so the 1680-byte write is cut off at 1000
    // bytes and the later reads are not limited.
    test::FileSizeLimit limit(1000);
    EXPECT_EQ(write_set_file(path, data), -1);
  }
  EXPECT_EQ(read_bytes(path), old_file);
  // The folder still holds just the original file, so no partial or temporary file is left behind.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"p.set"});
}

TEST(SetFile, UncreatableFileIsZero) {
  TempFolder dir;
  // A path whose folders do not exist gives 0, the same code a missing file gives on read.
  EXPECT_EQ(write_set_file(dir.file("no/such/folder/p.set"), new_project_set_data()), 0);
}

// write_partial_result_flag changes only partial_result and reports success as a bool. ready_flag
// is set first, so the test can show that the rest of the record is left untouched.
TEST(SetFile, PartialResultFlagIsWrittenAlone) {
  TempFolder dir;
  SetData data = new_project_set_data();
  data.ready_flag = 1;
  const std::string path = dir.file("p.set");
  ASSERT_EQ(write_set_file(path, data), 1);
  ASSERT_TRUE(write_partial_result_flag(path, 1));
  SetData read{};
  ASSERT_EQ(read_set_file(path, read), 1);
  EXPECT_EQ(read.partial_result, 1);
  EXPECT_EQ(read.ready_flag, 1);  // the rest stays
  ASSERT_TRUE(write_partial_result_flag(path, 0));
  ASSERT_EQ(read_set_file(path, read), 1);
  EXPECT_EQ(read.partial_result, 0);

  // A missing file is refused.
  EXPECT_FALSE(write_partial_result_flag(dir.file("missing.set"), 1));
  // p.set is overwritten with a 5-byte file. Setting the flag on it is refused and leaves those
  // bytes unchanged.
  dir.write("p.set", "short");
  EXPECT_FALSE(write_partial_result_flag(path, 1));
  EXPECT_EQ(read_bytes(path), "short");
}

}  // namespace
}  // namespace qv
