/*
 * Splits text into lines and reads a file in growing blocks of whole lines. take_line is the only
 * splitter, so count_lines, parse_lines_side_by_side and next all agree on where a line ends and
 * on the one '\r' dropped. LineBlockReader keeps its unread bytes in block_[begin_, end_).
 * next_lines hands out whole lines from them and calls fill only when none is left, so a returned
 * view lasts until fill moves or replaces the block. parse_lines_side_by_side cuts a block after
 * newlines into pieces, counts each piece's lines on the work threads, then parses every line with
 * its index in the whole block.
 */
#include "platform/files/line_blocks.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/files/files.h"
#include "platform/last_error.h"
#include "platform/threads/work_threads.h"

namespace qv {
namespace {

// The first block read.
constexpr std::size_t kFirstBlockBytes = std::size_t{64} << 10;
// The least text worth a thread of its own.
constexpr std::size_t kPieceBytes = std::size_t{1} << 18;

// Counting by taking lines makes a last line without an end count as one.
int64_t count_lines(std::string_view text) {
  int64_t lines = 0;
  for (; !text.empty(); ++lines) take_line(text);
  return lines;
}

}  // namespace

std::string_view take_line(std::string_view& text) {
  const auto* end = static_cast<const char*>(std::memchr(text.data(), '\n', text.size()));
  const std::size_t length = end ? static_cast<std::size_t>(end - text.data()) : text.size();
  std::string_view line = text.substr(0, length);
  // min keeps the removal inside text when no '\n' ended the line.
  text.remove_prefix(std::min(length + 1, text.size()));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

bool parse_lines_side_by_side(std::string_view block,
                              const std::function<bool(int64_t line_index, std::string_view line)>& parse) {
  // Pieces cut at line starts: piece p is block[starts[p], starts[p + 1]).
  const auto pieces = static_cast<int>(std::clamp<std::size_t>(block.size() / kPieceBytes, 1, work_threads()));
  // Example: a 1 MiB block with 8 work threads makes 4 pieces of about 256 KiB; a block under 256
  // KiB is one piece. The last start stays at the block's end.
  std::vector<std::size_t> starts(static_cast<std::size_t>(pieces) + 1, block.size());
  starts[0] = 0;
  for (int p = 1; p < pieces; ++p) {
    // The max keeps each cut past the previous start, so a piece is empty only once a long line
    // has carried the cuts to the end.
    const std::size_t from = std::max(block.size() * p / pieces, starts[p - 1] + 1);
    // Searching from from - 1 lets a '\n' just before the even cut end the piece exactly there; no
    // cut splits a line.
    const std::size_t end = from <= block.size() ? block.find('\n', from - 1) : std::string_view::npos;
    starts[p] = end == std::string_view::npos ? block.size() : end + 1;
  }
  auto piece = [&](int p) { return block.substr(starts[p], starts[p + 1] - starts[p]); };
  // The index of each piece's first line, then the lines themselves.
  std::vector<int64_t> first(static_cast<std::size_t>(pieces) + 1, 0);
  // Counts go into first[p + 1] so that the running sum below turns them into first indices:
  // counts 3, 5, 2 give 0, 3, 8, 10.
  run_in_chunks(pieces, 1, [&](int, int64_t begin, int64_t end) {
    for (auto p = static_cast<int>(begin); p < end; ++p) first[p + 1] = count_lines(piece(p));
  });
  for (int p = 0; p < pieces; ++p) first[p + 1] += first[p];
  // char, not bool: vector<bool> packs its elements into shared bits, so threads writing
  // neighbouring pieces would race.
  std::vector<char> parsed(static_cast<std::size_t>(pieces), 1);
  run_in_chunks(pieces, 1, [&](int, int64_t begin, int64_t end) {
    for (auto p = static_cast<int>(begin); p < end; ++p) {
      std::string_view text = piece(p);
      for (int64_t k = first[p]; !text.empty(); ++k) {
        // A false ends this piece only; the other pieces run on.
        if (!parse(k, take_line(text))) {
          parsed[p] = 0;
          break;
        }
      }
    }
  });
  return std::all_of(parsed.begin(), parsed.end(), [](char ok) { return ok != 0; });
}

// block_bytes_ is at least 1, so fill always has room to read into.
LineBlockReader::LineBlockReader(const std::string& path, std::size_t block_bytes)
    : stream_(open_regular_file(path)), block_bytes_(std::max<std::size_t>(block_bytes, 1)) {}

LineBlockReader::~LineBlockReader() {
  if (stream_) std::fclose(stream_);
}

bool LineBlockReader::fill() {
  if (!stream_ || failed_ || at_end_) return false;
  const std::size_t unread = end_ - begin_;
  // Grows on the first read, when unread bytes fill the block, or while it is still smaller than
  // block_bytes_. With 16 MiB blocks the sizes are 64 KiB, 128 KiB and so on, reaching 16 MiB on
  // the ninth read.
  if (!block_ || unread == capacity_ || capacity_ < block_bytes_) {
    // A small first block, so that a small file costs little, doubled with
    // every read up to the block size; and doubled again whenever the
    // unread bytes fill the block (one long line).
    const std::size_t larger = !block_               ? std::min(block_bytes_, kFirstBlockBytes)
                               : unread == capacity_ ? 2 * capacity_
                                                     : std::min(block_bytes_, 2 * capacity_);
    // nothrow new turns a failed allocation into failed_ instead of an exception.
    std::unique_ptr<char[]> grown(new (std::nothrow) char[larger]);
    if (!grown) {
      failed_ = true;
      set_last_error("no memory for a line of a text file");
      return false;
    }
    if (unread > 0) std::memcpy(grown.get(), block_.get() + begin_, unread);
    block_ = std::move(grown);
    capacity_ = larger;
  } else if (begin_ > 0) {
    // Otherwise the unread bytes move to the front, freeing the tail for reading.
    std::memmove(block_.get(), block_.get() + begin_, unread);
  }
  begin_ = 0;
  end_ = unread;
  const std::size_t got = std::fread(block_.get() + end_, 1, capacity_ - end_, stream_);
  end_ += got;
  // A short read is the end of the file unless ferror reports a failure.
  if (got < capacity_ - unread) {
    if (std::ferror(stream_) != 0) {
      failed_ = true;
      set_last_error("cannot read a text file to its end");
      return false;
    }
    at_end_ = true;
  }
  // A read that reached the end still returns true if it brought bytes; the next call sees at_end_
  // and returns false at once.
  return got > 0;
}

bool LineBlockReader::next(std::string_view& line) {
  std::string_view block;
  // Cleared first, so a false return leaves line empty.
  line = {};
  if (next_lines(1, block) == 0) return false;
  line = take_line(block);
  return true;
}

int64_t LineBlockReader::next_lines(int64_t count, std::string_view& block) {
  block = {};
  // After a failure no more lines come, even when whole lines remain unread.
  if (count <= 0 || failed_) return 0;
  for (;;) {
    // Whole lines among the unread bytes, up to `count`.
    const char* const start = block_.get() + begin_;
    const char* const stop = block_.get() + end_;
    const char* at = start;
    int64_t lines = 0;
    while (lines < count && at < stop) {
      const auto* end = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(stop - at)));
      if (!end) {
        // Only at the end of the file may a line lack its '\n'; taking the last byte as its end
        // makes at land on stop.
        if (!at_end_) break;  // the line goes on beyond the block
        end = stop - 1;       // the last line, without an end
      }
      at = end + 1;
      ++lines;
    }
    if (lines > 0) {
      block = std::string_view(start, static_cast<std::size_t>(at - start));
      // The bytes handed out stay in the block until the next fill, which keeps block valid until
      // then.
      begin_ += block.size();
      return lines;
    }
    // A false fill with bytes still unread means the end was just reached, so the loop runs once
    // more and hands out the last line without an end.
    if (!fill() && (failed_ || begin_ == end_)) return 0;
  }
}

}  // namespace qv
