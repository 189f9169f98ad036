// Deterministic row-parallel reductions: the rows of a window are cut into a fixed number of
// chunks (independent of the thread count), each chunk fills its own partial result, and the
// partials are merged in chunk order.
#ifndef HUX_DRS_REDUCE_HPP
#define HUX_DRS_REDUCE_HPP

#include "hux_drs_view.hpp"
#include "hux_parallel.hpp"

#include <algorithm>
#include <vector>

namespace hux::drs {

constexpr hux_size kReduceChunks = 16;

// Row range [first, last] (inclusive) of chunk c of nChunks over the window's rows.
struct ChunkRows {
  hux_size first;
  hux_size last;
};

inline hux_size chunkCount(const Window& window) { return std::min(window.height(), kReduceChunks); }

inline ChunkRows chunkRows(const Window& window, hux_size chunk, hux_size chunks) {
  const hux_size height = window.height();
  return ChunkRows{window.lly + chunk * height / chunks, window.lly + (chunk + 1) * height / chunks - 1};
}

// Runs work(chunkIndex, firstRow, lastRow) for every chunk, several chunks at once for large
// windows. work must not throw.
template <typename Work>
void forEachChunk(const Window& window, Work&& work) {
  const hux_size chunks = chunkCount(window);
  const hux_size chunkElements = window.count() / chunks + 1;
  detail::forEachRowBlock(chunks, chunkElements, [&](long long firstChunk, long long endChunk) {
    for (long long chunk = firstChunk; chunk < endChunk; ++chunk) {
      const ChunkRows rows = chunkRows(window, chunk, chunks);
      work(chunk, rows.first, rows.last);
    }
  });
}

// Fills one Partial per chunk with accumulate(partial, firstRow, lastRow) and merges them in
// chunk order with merge(total, partial).
template <typename Partial, typename Accumulate, typename Merge>
Partial reduceRows(const Window& window, const Partial& initial, Accumulate&& accumulate, Merge&& merge) {
  std::vector<Partial> partials(static_cast<size_t>(chunkCount(window)), initial);
  forEachChunk(window, [&](hux_size chunk, hux_size first, hux_size last) {
    accumulate(partials[static_cast<size_t>(chunk)], first, last);
  });
  Partial total = initial;
  for (const Partial& partial : partials) {
    merge(total, partial);
  }
  return total;
}

}  // namespace hux::drs

#endif
