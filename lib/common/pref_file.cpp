#include "common/pref_file.h"

#include <charconv>
#include <string_view>

#include "common/files/paths.h"
#include "platform/files/atomic_file.h"
#include "platform/files/files.h"
#include "platform/files/line_reader.h"
#include "platform/last_error.h"

namespace qv {
namespace {

// One setting of the file. Exactly one of the field pointers is set: a
// number on the key's line, the six unit types on it, or a folder on the
// line after the key.
struct Setting {
  std::string_view key;
  int32_t PrefData::*number = nullptr;
  std::array<int32_t, 6> PrefData::*numbers = nullptr;
  std::string PrefData::*folder = nullptr;
};

// In the order keys are matched and written.
constexpr Setting kSettings[] = {
    {"SCREEN_WIDTH", &PrefData::screen_width},
    {"SCREEN_HEIGHT", &PrefData::screen_height},
    {"CHILD_WIDTH", &PrefData::child_width},
    {"CHILD_HEIGHT", &PrefData::child_height},
    {"CHILD_SAVED", &PrefData::child_saved},
    {"VIEW_2D_RENDER", &PrefData::view_2d_render},
    {"VIEW_3D_RENDER", &PrefData::view_3d_render},
    {"VIEW_CACHE", &PrefData::view_cache},
    {"UNIT_TYPE", nullptr, &PrefData::units_setting},
    {"DEF_CORENUM", &PrefData::def_corenum},
    {"DICOM_DIR", nullptr, nullptr, &PrefData::dicom_dir},
    {"PROJECT_DIR", nullptr, nullptr, &PrefData::project_dir},
    {"TEMP_DIR", nullptr, nullptr, &PrefData::temp_dir},
    {"BATCHTEMP_DIR", nullptr, nullptr, &PrefData::batchtemp_dir},
    {"MESH_DIR", nullptr, nullptr, &PrefData::mesh_dir},
    {"ICEM_VERS", &PrefData::icem_vers},
};

// A setting line's bytes beyond this are dropped; a folder line longer than
// kMaxFolderLineBytes is no folder at all (folders are never cut).
constexpr std::size_t kMaxSettingLineBytes = 499;
constexpr std::size_t kMaxFolderLineBytes = 4095;
// No key is this long: a longer first word makes the line no setting.
constexpr std::size_t kMaxWordBytes = 127;
// Lines shorter than this, counting the line feed, are passed over.
constexpr std::size_t kMinLineBytes = 5;
// Width of the key column of a number line as written.
constexpr std::size_t kKeyColumn = 15;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view skip_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  return text;
}

// Reads a decimal int32 after optional blanks from the front of `text`, in
// the C locale. False, and `text` unchanged, when none stands there or it
// does not fit.
bool take_number(std::string_view& text, int32_t& value) {
  std::string_view rest = skip_blanks(text);
  if (rest.size() > 1 && rest[0] == '+' && rest[1] >= '0' && rest[1] <= '9') rest.remove_prefix(1);
  int32_t parsed = 0;
  auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), parsed);
  if (error != std::errc()) return false;
  value = parsed;
  text = rest.substr(static_cast<std::size_t>(end - rest.data()));
  return true;
}

// The setting whose key begins the line's first word, or null.
const Setting* find_setting(std::string_view line, std::string_view& after_word) {
  std::string_view rest = skip_blanks(line);
  std::size_t length = 0;
  while (length < rest.size() && !is_blank(rest[length])) ++length;
  if (length > kMaxWordBytes) return nullptr;
  std::string_view word = rest.substr(0, length);
  after_word = rest.substr(length);
  for (const Setting& setting : kSettings)
    if (word.starts_with(setting.key)) return &setting;
  return nullptr;
}

// Takes the folder from the line after a folder key. A blank or overlong
// folder, or no next line, leaves the field as it was.
void read_folder(LineReader& in, std::string& field) {
  std::string line;
  if (in.next(line, kMaxFolderLineBytes) != LineRead::Line) return;
  if (skip_blanks(line).empty()) return;
  std::string folder = normalize_folder_path(line);
  if (folder.empty() || folder.size() > kMaxPathBytes) return;
  field = std::move(folder);
}

void append_number(std::string& out, int32_t value) {
  char digits[16];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  (void)error;  // an int32 always fits
  out.append(digits, end);
}

// The file's text, or false when a folder cannot be written as one line.
bool format_pref_file(const PrefData& pref, std::string& out) {
  out = "# Application Preferences File\n#\n";
  bool with_mesh = pref.mesh_dir.size() > 1;
  for (const Setting& setting : kSettings) {
    if (!with_mesh && (setting.folder == &PrefData::mesh_dir || setting.number == &PrefData::icem_vers)) continue;
    out += setting.key;
    if (setting.folder) {
      const std::string& folder = pref.*setting.folder;
      if (folder.size() > kMaxPathBytes || folder.find_first_of("\r\n") != std::string::npos) {
        set_last_error(std::string(setting.key) + " holds a folder that cannot be written");
        return false;
      }
      out += '\n';
      out += folder;
    } else {
      out.append(kKeyColumn - setting.key.size(), ' ');
      if (setting.number) {
        append_number(out, pref.*setting.number);
      } else {
        const char* separator = "";
        for (int32_t value : pref.*setting.numbers) {
          out += separator;
          append_number(out, value);
          separator = " ";
        }
      }
    }
    out += '\n';
  }
  out += "#\n";
  return true;
}

}  // namespace

int read_pref_file(const std::string& path, PrefData& pref) {
  pref = PrefData{};
  LineReader in(path);
  if (!in.is_open()) return 0;
  std::string line;
  while (in.next(line, kMaxSettingLineBytes) != LineRead::End) {
    if (line.size() + 1 < kMinLineBytes || line.front() == '#') continue;
    std::string_view rest;
    const Setting* setting = find_setting(line, rest);
    if (!setting) continue;
    if (setting->folder) {
      read_folder(in, pref.*setting->folder);
    } else if (setting->number) {
      take_number(rest, pref.*setting->number);
    } else {
      for (int32_t& value : pref.*setting->numbers)
        if (!take_number(rest, value)) break;
    }
  }
  // A file that breaks off in a read error is one that could not be read:
  // its half-read settings are not used.
  if (in.failed()) {
    pref = PrefData{};
    return 0;
  }
  return 1;
}

int write_pref_file(const std::string& path, const PrefData& pref) {
  std::string text;
  if (!format_pref_file(pref, text)) return 0;
  bool written = replace_file(path, [&](std::FILE* f) { return std::fwrite(text.data(), 1, text.size(), f) == text.size(); });
  return written ? 1 : 0;
}

}  // namespace qv
