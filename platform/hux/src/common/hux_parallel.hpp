// Row-parallel loops for bulk pixel work. Small jobs run on the calling thread; large ones are
// split into contiguous row blocks over a few threads.
#ifndef HUX_PARALLEL_HPP
#define HUX_PARALLEL_HPP

#include <algorithm>
#include <thread>
#include <vector>

namespace hux::detail {

// Below this many elements a job is not worth a thread.
constexpr long long kParallelMinElements = 1LL << 20;
constexpr unsigned kMaxThreads = 8;

// Calls work(firstRow, endRow) over [0, rows) in blocks; rowLength is the number of elements per
// row (used to decide whether threads pay). work must be safe to run on disjoint row blocks at once.
template <typename Work>
void forEachRowBlock(long long rows, long long rowLength, Work&& work) {
  if (rows <= 0) {
    return;
  }
  const long long elements = rows * std::max(rowLength, 1LL);
  if (elements < kParallelMinElements) {  // decided before asking for the processor count, which reads a file
    work(0LL, rows);
    return;
  }
  static const unsigned processors = std::max(std::thread::hardware_concurrency(), 1U);
  unsigned threads = std::min(processors, kMaxThreads);
  threads = static_cast<unsigned>(
      std::min<long long>({static_cast<long long>(threads), rows, elements / kParallelMinElements + 1}));
  if (threads <= 1) {
    work(0LL, rows);
    return;
  }
  const long long block = (rows + threads - 1) / threads;
  std::vector<std::thread> pool;
  pool.reserve(threads - 1);
  for (unsigned t = 1; t < threads; ++t) {
    const long long first = t * block;
    const long long end = std::min(rows, first + block);
    if (first >= end) {
      continue;
    }
    try {
      pool.emplace_back([&work, first, end] { work(first, end); });
    } catch (...) {
      work(first, end);  // no thread to be had: do the block here
    }
  }
  work(0LL, std::min(rows, block));
  for (std::thread& thread : pool) {
    thread.join();
  }
}

}  // namespace hux::detail

#endif
