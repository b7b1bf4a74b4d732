#include "common/files/file_ops.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <optional>

#include "common/files/paths.h"
#include "platform/files/atomic_file.h"
#include "platform/files/file_identity.h"
#include "platform/files/files.h"
#include "platform/last_error.h"

namespace qv {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The path as it exists on disk, whatever case another program gave it.
std::string on_disk(const std::string& path) { return path.empty() ? path : resolve_path(path); }

// Opens an existing regular file for binary reading; null (with a reason) otherwise.
FilePtr open_for_reading(const std::string& path) { return FilePtr(open_regular_file(path)); }

// Opens the source of a copy or an append; null when it cannot be read or
// when it is the target itself (writing would destroy what is being read).
FilePtr open_source(const std::string& source, const std::string& target) {
  FilePtr in = open_for_reading(source);
  if (in && same_file(source, target)) {
    set_last_error(source + " cannot be copied onto itself");
    in.reset();
  }
  return in;
}

// The copy buffer: as large as can be had, from 8,000,000 bytes down by
// halves while at least 1000.
struct TransferBuffer {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
};

TransferBuffer allocate_transfer_buffer() {
  TransferBuffer buffer;
  for (std::size_t size = 8'000'000; size >= 1000; size /= 2) {
    buffer.data.reset(new (std::nothrow) char[size]);
    if (buffer.data) {
      buffer.size = size;
      return buffer;
    }
  }
  set_last_error("out of memory for a copy buffer");
  return buffer;
}

enum class LineEnds { AsTheyAre, CrLf };

// Copies the rest of `in` to `out`, each write checked. With CrLf every CR
// is dropped and every LF is written as CR LF. False on a read or write error.
bool transfer(std::FILE* in, std::FILE* out, LineEnds line_ends) {
  TransferBuffer buffer = allocate_transfer_buffer();
  if (!buffer.data) return false;
  std::string converted;
  for (;;) {
    const std::size_t n = std::fread(buffer.data.get(), 1, buffer.size, in);
    if (n == 0) break;
    const char* bytes = buffer.data.get();
    std::size_t count = n;
    if (line_ends == LineEnds::CrLf) {
      converted.clear();
      for (std::size_t i = 0; i < n; ++i) {
        if (bytes[i] == '\r') continue;
        if (bytes[i] == '\n') converted += '\r';
        converted += bytes[i];
      }
      bytes = converted.data();
      count = converted.size();
    }
    if (std::fwrite(bytes, 1, count, out) != count) {
      set_last_error_from_errno("write failed");
      return false;
    }
  }
  if (std::ferror(in)) {
    set_last_error_from_errno("read failed");
    return false;
  }
  return true;
}

// Writes `to` afresh from the file `from`, replacing it only when all went well.
int copy_through(const std::string& from, const std::string& to, LineEnds line_ends) {
  const std::string source = on_disk(from), target = on_disk(to);
  FilePtr in = open_source(source, target);
  if (!in) return -1;
  AtomicFile out(target);
  if (!out.is_open() || !transfer(in.get(), out.stream(), line_ends)) return -1;
  return out.commit() ? 1 : -1;
}

// The path of a project's component; false (with a reason) when it cannot be built.
bool component_path(const std::string& project, std::string_view ext, std::string& out) {
  if (replace_extension(project, ext, out) == 1) return true;
  if (project.empty()) set_last_error("no project path");
  return false;
}

}  // namespace

int file_exists(const std::string& path) { return open_for_reading(on_disk(path)) ? 1 : -1; }

int get_file_size(const std::string& path, float& out) {
  out = 0.0f;
  const std::string file = on_disk(path);
  if (!open_for_reading(file)) return -1;
  auto status = file_status(file);
  if (!status) return -1;
  out = static_cast<float>(status->size);
  return 1;
}

int get_file_time_text(const std::string& path, std::string& out) {
  out.clear();
  const std::string file = on_disk(path);
  if (!open_for_reading(file)) return -1;
  auto status = file_status(file);
  if (!status) return -1;
  const std::time_t modified = static_cast<std::time_t>(status->modified);
  const std::tm* local = std::localtime(&modified);
  if (!local) return -1;
  // asctime: English names whatever the user's locale, then a line feed we drop.
  std::string text = std::asctime(local);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  out = text;
  return 1;
}

int component_exists(const std::string& project, std::string_view ext) {
  std::string path;
  return component_path(project, ext, path) ? file_exists(path) : -1;
}

int copy_file(const std::string& from, const std::string& to) {
  return copy_through(from, to, LineEnds::AsTheyAre);
}

int link_or_copy_file(const std::string& from, const std::string& to) {
  return link_file(from, to) ? 1 : copy_file(from, to);
}

bool same_bytes(const std::string& a, const std::string& b) {
  if (same_file(a, b)) return true;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_a(open_regular_file(a), std::fclose);
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_b(open_regular_file(b), std::fclose);
  const std::optional<FileStatus> status_a = file_status(a), status_b = file_status(b);
  if (!file_a || !file_b || !status_a || !status_b || status_a->size != status_b->size) return false;
  char block_a[16384], block_b[16384];
  for (;;) {
    const std::size_t got = std::fread(block_a, 1, sizeof block_a, file_a.get());
    if (std::fread(block_b, 1, got, file_b.get()) != got || std::memcmp(block_a, block_b, got) != 0) return false;
    if (got < sizeof block_a) return !std::ferror(file_a.get()) && std::fgetc(file_b.get()) == EOF;
  }
}

int copy_component(const std::string& project_a, const std::string& project_b, std::string_view ext) {
  std::string a, b;
  if (!component_path(project_a, ext, a) || !component_path(project_b, ext, b)) return -1;
  return copy_file(a, b);
}

int copy_component_text(const std::string& project_a, const std::string& project_b, std::string_view ext) {
  std::string a, b;
  if (!component_path(project_a, ext, a) || !component_path(project_b, ext, b)) return -1;
  return copy_through(a, b, LineEnds::CrLf);
}

int move_file(const std::string& from, const std::string& to) {
  const std::string source = on_disk(from), target = on_disk(to);
  if (!file_status(source)) {
    set_last_error("cannot move " + from + ": no such file");
    return -1;
  }
  if (!same_file_system(source, target)) {
    // A rename cannot cross file systems: copy, then let go of the source.
    if (copy_file(source, target) != 1) return -1;
    return remove_file(source) == 1 ? 1 : -1;
  }
  return rename_replace(source, target) ? 1 : -1;
}

int move_component(const std::string& project_a, const std::string& project_b, std::string_view ext) {
  std::string a, b;
  if (!component_path(project_a, ext, a) || !component_path(project_b, ext, b)) return -1;
  return move_file(a, b);
}

int delete_file(const std::string& path) { return path.empty() ? 0 : remove_file(on_disk(path)); }

int delete_component(const std::string& project, std::string_view ext) {
  std::string path;
  return component_path(project, ext, path) ? delete_file(path) : -1;
}

int append_file(const std::string& file_a, const std::string& file_b) {
  const std::string a = on_disk(file_a), b = on_disk(file_b);
  FilePtr in = open_source(a, b);
  if (!in) return -1;
  std::FILE* out = b.empty() ? nullptr : std::fopen(b.c_str(), "ab");
  if (!out) {
    set_last_error_from_errno("cannot append to " + b);
    return -1;
  }
  bool ok = transfer(in.get(), out, LineEnds::AsTheyAre);
  if (std::fclose(out) != 0) {
    set_last_error_from_errno("cannot append to " + b);
    ok = false;
  }
  return ok ? 1 : -1;
}

int swap_files(const std::string& file_a, const std::string& file_b) {
  const std::string a = on_disk(file_a), b = on_disk(file_b);
  if (a.empty() || b.empty() || same_file(a, b)) {
    set_last_error("cannot swap " + a + " with itself");
    return -1;
  }
  const std::string third = b + ".tt";
  if (!rename_no_replace(b, third)) return -1;
  if (!rename_no_replace(a, b)) return -1;
  if (!rename_no_replace(third, a)) return -1;
  return 1;
}

}  // namespace qv
