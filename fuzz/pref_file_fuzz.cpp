// Any bytes as "pref.ini": an open file always reads (1), a folder read is
// never longer than the path buffers, and the record written again reads
// back as it was (the mesher lines are written only for a mesher folder of
// two characters or more).
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "common/pref_file.h"
#include "fuzz_input_file.h"
#include "platform/files/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = qv::fuzz::write_input_file(data, size, ".ini");
  qv::PrefData pref;
  if (qv::read_pref_file(path, pref) != 1) std::abort();
  for (const std::string* folder : {&pref.dicom_dir, &pref.project_dir, &pref.temp_dir, &pref.batchtemp_dir,
                                    &pref.mesh_dir})
    if (folder->size() > qv::kMaxPathBytes) std::abort();

  const std::string again = path + ".again";
  if (qv::write_pref_file(again, pref) == 1) {
    qv::PrefData back;
    if (qv::read_pref_file(again, back) != 1) std::abort();
    if (pref.mesh_dir.size() <= 1) {
      pref.mesh_dir = back.mesh_dir;
      pref.icem_vers = back.icem_vers;
    }
    if (!(back == pref)) std::abort();
  }
  std::remove(again.c_str());
  return 0;
}
