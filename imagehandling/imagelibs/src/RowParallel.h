#ifndef VYX_IMAGELIBS_ROW_PARALLEL_H
#define VYX_IMAGELIBS_ROW_PARALLEL_H

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

namespace vyx {
namespace detail {

// Calls work(first_row, end_row) over [0, rows) in contiguous blocks, on up to eight threads when
// the job (rows x row_length elements) is large enough to pay for them. work must be safe to run
// on disjoint row blocks at once.
template <typename Work>
void ForEachRowBlock(int64_t rows, int64_t row_length, Work&& work) {
  const int64_t MIN_ELEMENTS_PER_THREAD = int64_t(1) << 19;
  const int64_t MAX_THREADS = 8;
  if (rows <= 0) return;
  const int64_t elements = rows * std::max<int64_t>(row_length, 1);
  const int64_t cores = std::max<int64_t>(std::thread::hardware_concurrency(), 1);
  const int64_t threads = std::min({cores, MAX_THREADS, rows, elements / MIN_ELEMENTS_PER_THREAD + 1});
  if (threads <= 1) {
    work(int64_t(0), rows);
    return;
  }
  const int64_t block = (rows + threads - 1) / threads;
  std::vector<std::thread> pool;
  pool.reserve(static_cast<std::size_t>(threads - 1));
  for (int64_t first = block; first < rows; first += block) {
    const int64_t end = std::min(rows, first + block);
    try {
      pool.emplace_back([&work, first, end] { work(first, end); });
    } catch (...) {
      work(first, end);  // no thread to be had: run the block here
    }
  }
  work(int64_t(0), std::min(rows, block));
  for (std::thread& thread : pool) thread.join();
}

}  // namespace detail
}  // namespace vyx

#endif
