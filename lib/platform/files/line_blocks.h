// Reads a text file in large blocks of whole lines, for the big mesh
// exchange files whose lines are parsed side by side on several threads.
// Lines are those of LineReader (line_reader.h): "\n" ends a line, one "\r"
// before the end (or at the end of a last line without one) is not part of
// it, and a last line without an end is still a line. Only a regular file
// is opened, and opening never waits. A read error, or a line that no
// memory can hold, ends the lines like the end of the file; failed() then
// tells the two apart. Nothing here throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qv {

// Takes the first line off `text` (a block of whole lines, as next_lines
// gives it) and returns it without its end. `text` must not be empty.
std::string_view take_line(std::string_view& text);

// Calls parse(k, line) for every line k (0-based) of `block` (whole lines,
// as next_lines gives them), in pieces of whole lines side by side on the
// work threads (work_threads.h); each call must touch only what belongs to
// its line. True when every call returned true; a piece stops at its first
// false.
bool parse_lines_side_by_side(std::string_view block,
                              const std::function<bool(int64_t line_index, std::string_view line)>& parse);

class LineBlockReader {
 public:
  // A block this large holds some hundred thousand mesh lines: enough work
  // to share between threads, and few reads.
  static constexpr std::size_t kBlockBytes = std::size_t{16} << 20;

  // Opens `path` for reading (open_regular_file); is_open() tells whether
  // that worked. Reads up to `block_bytes` at a time (more for a longer
  // line), starting smaller so that a small file costs little.
  explicit LineBlockReader(const std::string& path, std::size_t block_bytes = kBlockBytes);
  ~LineBlockReader();
  LineBlockReader(const LineBlockReader&) = delete;
  LineBlockReader& operator=(const LineBlockReader&) = delete;

  bool is_open() const { return stream_ != nullptr; }

  // The next line into `line`, which views the reader's block and stays
  // valid until the next call. False at the end of the file or on a read
  // error.
  bool next(std::string_view& line);

  // Up to `count` of the next lines at once, as one view `block` of whole
  // lines with their ends (take_line splits it), valid until the next
  // call: as many as the block read holds, at least one unless the file
  // ends first. Returns how many lines `block` holds; 0 at the end of the
  // file or on a read error.
  int64_t next_lines(int64_t count, std::string_view& block);

  // True after a read error (or a line that no memory could hold).
  bool failed() const { return failed_; }

 private:
  // Reads more of the file behind the unread bytes, making room first
  // (moving them to the front, or a larger block when they fill it). False
  // when nothing more came: the end of the file, or failed_ set.
  bool fill();

  std::FILE* stream_ = nullptr;
  std::size_t block_bytes_;
  std::unique_ptr<char[]> block_;
  std::size_t capacity_ = 0;
  std::size_t begin_ = 0;  // the unread bytes are block_[begin_, end_)
  std::size_t end_ = 0;
  bool at_end_ = false;
  bool failed_ = false;
};

}  // namespace qv
