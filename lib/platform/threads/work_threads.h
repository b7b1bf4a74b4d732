// The threads that the kernel's large passes (the keyed sorts, the face
// passes, the parsing of mesh files) spread their work over. Each pass is
// written so that its outcome does not depend on the number of threads.
#pragma once

#include <cstdint>
#include <functional>

namespace qv {

// The most threads one pass uses: the count set with set_work_threads, or
// with none set (0, the default) the machine's cores, at least 2 and at
// most 8.
int work_threads();

// Sets the count that work_threads gives (1: every pass on its calling
// thread alone; 0: back to the machine's cores). For comparing counts.
void set_work_threads(int count);

// Runs `first` here and `second` on a thread of its own when `threaded` and
// a thread can be had, else one after the other. The two must touch
// disjoint memory. An exception of either is rethrown here once both are
// over (that of `first` when both threw; `second` does not start after
// `first` threw on this thread).
void run_side_by_side(bool threaded, const std::function<void()>& first, const std::function<void()>& second);

// How many chunks run_in_chunks cuts 0..count-1 into: as many as hold at
// least `min_chunk` items each, at least 1 and at most work_threads(); 0
// when count <= 0. For callers that prepare something per chunk first.
int chunk_count(int64_t count, int64_t min_chunk);

// Cuts 0..count-1 into `chunks` consecutive chunks and runs work(chunk,
// begin, end) for each, side by side (chunk 0 here; a chunk whose thread
// cannot be had also runs here). Each call must touch only what belongs to
// its chunk. Chunk c covers [count * c / chunks, count * (c + 1) / chunks).
// Every chunk runs to its end; then the exception of the lowest chunk that
// threw, if one did, is rethrown here.
void run_chunks(int64_t count, int chunks, const std::function<void(int chunk, int64_t begin, int64_t end)>& work);

// run_chunks with chunk_count(count, min_chunk) chunks; returns that count.
int run_in_chunks(int64_t count, int64_t min_chunk,
                  const std::function<void(int chunk, int64_t begin, int64_t end)>& work);

}  // namespace qv
