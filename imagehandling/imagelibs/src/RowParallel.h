#ifndef VYX_IMAGELIBS_ROW_PARALLEL_H
#define VYX_IMAGELIBS_ROW_PARALLEL_H

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace vyx {
namespace detail {

// Threads that ForEachRowBlock runs a job of rows x row_length elements on: up to eight, when the
// job is large enough to pay for them.
inline int64_t RowBlockThreads(int64_t rows, int64_t row_length) {
  const int64_t MIN_ELEMENTS_PER_THREAD = int64_t(1) << 19;
  const int64_t MAX_THREADS = 8;
  if (rows <= 0) return 0;
  const int64_t elements = rows * std::max<int64_t>(row_length, 1);
  const int64_t cores = std::max<int64_t>(std::thread::hardware_concurrency(), 1);
  return std::min({cores, MAX_THREADS, rows, elements / MIN_ELEMENTS_PER_THREAD + 1});
}

// Calls work(first_row, end_row) over [0, rows) in contiguous blocks, on RowBlockThreads threads.
// The threads take blocks one after the other (a few per thread), so a thread slowed by a busy
// core holds up no fixed share. work must be safe to run on disjoint row blocks at once.
template <typename Work>
void ForEachRowBlock(int64_t rows, int64_t row_length, Work&& work) {
  const int64_t BLOCKS_PER_THREAD = 2;
  if (rows <= 0) return;
  const int64_t threads = RowBlockThreads(rows, row_length);
  if (threads <= 1) {
    work(int64_t(0), rows);
    return;
  }
  const int64_t blocks = std::min(rows, threads * BLOCKS_PER_THREAD);
  const int64_t block = (rows + blocks - 1) / blocks;
  std::atomic<int64_t> next{0};
  const auto run = [&] {
    for (int64_t first = next.fetch_add(block); first < rows; first = next.fetch_add(block)) {
      work(first, std::min(rows, first + block));
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(static_cast<std::size_t>(threads - 1));
  for (int64_t t = 1; t < threads; ++t) {
    try {
      pool.emplace_back(run);
    } catch (...) {
      break;  // no more threads to be had: the others take the blocks
    }
  }
  run();
  for (std::thread& thread : pool) thread.join();
}

}  // namespace detail
}  // namespace vyx

#endif
