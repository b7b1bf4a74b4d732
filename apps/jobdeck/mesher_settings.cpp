#include "jobdeck/mesher_settings.h"

#include <charconv>

#include "common/files/paths.h"
#include "common/programs/outside_programs.h"
#include "jobdeck/runner_setup.h"
#include "platform/files/files.h"
#include "platform/files/line_reader.h"

namespace jobdeck {
namespace {

// Longest key line kept (the rest of a longer line is dropped), and the
// shortest line, counting its line feed, that can hold a key.
constexpr std::size_t kMaxKeyLineBytes = 499;
constexpr std::size_t kMinLineBytes = 5;
// A value line is read whole up to this size, so that one longer than the
// path buffers is refused rather than cut.
constexpr std::size_t kMaxValueLineBytes = 4095;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The first blank-separated word of `line` and what follows it.
std::string_view first_word(std::string_view line, std::string_view& rest) {
  std::size_t begin = 0;
  while (begin < line.size() && is_blank(line[begin])) ++begin;
  std::size_t end = begin;
  while (end < line.size() && !is_blank(line[end])) ++end;
  rest = line.substr(end);
  return line.substr(begin, end - begin);
}

// The integer after blanks at the front of `text`, as "%d" reads it.
bool read_integer(std::string_view text, int32_t& value) {
  std::size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  if (i + 1 < text.size() && text[i] == '+' && text[i + 1] != '-') ++i;
  int32_t parsed = 0;
  auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), parsed);
  if (error != std::errc()) return false;
  value = parsed;
  return true;
}

void read_folder_value(qv::LineReader& in, MesherSettings& settings) {
  std::string value;
  if (in.next(value, kMaxValueLineBytes) != qv::LineRead::Line) return;
  if (value.find_first_not_of(" \t") == std::string::npos) return;
  std::string folder = normalize_path(value);
  if (folder.size() > qv::kMaxPathBytes) return;
  settings.icem_folder = folder;
  settings.icem_batch_path = icem_batch_program(folder);
  settings.mesh_route = MeshRoute::icem;
}

}  // namespace

std::string icem_batch_program(const std::string& icem_folder) {
  return icem_folder + "/bin/" + std::string(qv::kIcemBatchProgram);
}

std::string normalize_path(std::string_view text) { return qv::normalize_folder_path(text); }

MesherSettings read_mesher_settings(const std::string& pref_path) {
  MesherSettings defaults;
  defaults.icem_batch_path = icem_batch_program(defaults.icem_folder);
  MesherSettings settings = defaults;
  qv::LineReader in(pref_path);
  if (!in.is_open()) return defaults;
  std::string line;
  while (in.next(line, kMaxKeyLineBytes) != qv::LineRead::End) {
    if (line.size() + 1 < kMinLineBytes || line.front() == '#') continue;
    std::string_view rest;
    std::string_view word = first_word(line, rest);
    if (word.starts_with("MESH_DIR"))
      read_folder_value(in, settings);
    else if (word.starts_with("ICEM_VERS"))
      read_integer(rest, settings.icem_version);
  }
  // A file that breaks off in a read error is an unreadable one.
  return in.failed() ? defaults : settings;
}

void read_icem_settings(RunnerState& state) {
  MesherSettings settings = read_mesher_settings(pref_file_path(state.root_folder));
  state.icem_folder = settings.icem_folder;
  state.icem_batch_path = settings.icem_batch_path;
  state.icem_version = settings.icem_version;
  state.mesh_route = settings.mesh_route;
}

}  // namespace jobdeck
