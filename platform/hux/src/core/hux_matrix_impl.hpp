// Internal layout of matrices.
#ifndef HUX_MATRIX_IMPL_HPP
#define HUX_MATRIX_IMPL_HPP

#include <hux/hux_matrix.h>

#include <vector>

// Row-major storage without range checks in at(), so callers check first; with 3 columns, element
// (1, 2) is values[1 * 3 + 2] = values[5].
struct hux_matrix {
  hux_size rows = 0;
  hux_size columns = 0;
  std::vector<double> values;  // row after row

  double& at(hux_size row, hux_size column) { return values[static_cast<size_t>(row * columns + column)]; }
  double at(hux_size row, hux_size column) const { return values[static_cast<size_t>(row * columns + column)]; }
};

#endif
