// Matrices of doubles.
#include "hux_object_util.hpp"
#include "hux_matrix_impl.hpp"

#include <hux/hux_error.h>

#include <new>

using namespace hux::core;

namespace {

// Stores matrices of doubles in one row-after-row vector and offers them through C functions.
// Unlike mask coordinates, row and column count from 0. Single-element access passes through
// checkElement, which records the error, while the data pointers give direct access without range
// checks.
bool checkMatrix(const hux_matrix* matrix, const char* where) { return checkInput(matrix, "matrix", where); }

bool checkElement(const hux_matrix* matrix, hux_size row, hux_size column, const char* where) {
  if (!checkMatrix(matrix, where)) {
    return false;
  }
  if (row < 0 || column < 0 || row >= matrix->rows || column >= matrix->columns) {
    hux_error_set_message(where, HUX_ERROR_ACCESS_OUT_OF_RANGE, "element (%lld, %lld) of %lld x %lld", row, column,
                          matrix->rows, matrix->columns);
    return false;
  }
  return true;
}

}  // namespace

extern "C" {

hux_matrix* hux_matrix_new(hux_size rows, hux_size columns) {
  // Limits the element count to 2^31. Dividing instead of multiplying keeps the test itself from
  // overflowing, and testing rows < 1 first rules out division by zero. With 3 rows the limit is
  // 2147483648 / 3 = 715827882 columns.
  if (rows < 1 || columns < 1 || rows > (1LL << 31) || columns > (1LL << 31) / rows) {
    hux_error_set_message(__func__, HUX_ERROR_ILLEGAL_INPUT, "size %lld x %lld", rows, columns);
    return nullptr;
  }
  try {
    hux_matrix* matrix = new hux_matrix;
    matrix->rows = rows;
    matrix->columns = columns;
    try {
      // If the values cannot be allocated, the matrix object already exists and must be freed
      // before the exception moves on.
      matrix->values.assign(static_cast<size_t>(rows * columns), 0.0);
    } catch (...) {
      delete matrix;
      throw;
    }
    return matrix;
  } catch (const std::bad_alloc&) {
    hux_error_set_message(__func__, HUX_ERROR_OUT_OF_MEMORY, nullptr);
    return nullptr;
  }
}

hux_matrix* hux_matrix_duplicate(const hux_matrix* matrix) { return copyObject(matrix, "matrix", __func__); }

void hux_matrix_delete(hux_matrix* matrix) { delete matrix; }

hux_size hux_matrix_get_nrow(const hux_matrix* matrix) { return checkMatrix(matrix, __func__) ? matrix->rows : -1; }

hux_size hux_matrix_get_ncol(const hux_matrix* matrix) { return checkMatrix(matrix, __func__) ? matrix->columns : -1; }

double* hux_matrix_get_data(hux_matrix* matrix) {
  return checkMatrix(matrix, __func__) ? matrix->values.data() : nullptr;
}

const double* hux_matrix_get_data_const(const hux_matrix* matrix) {
  return checkMatrix(matrix, __func__) ? matrix->values.data() : nullptr;
}

double hux_matrix_get(const hux_matrix* matrix, hux_size row, hux_size column) {
  // 0.0 is also a legal element, so just the recorded error marks a failed read.
  return checkElement(matrix, row, column, __func__) ? matrix->at(row, column) : 0.0;
}

hux_error_code hux_matrix_set(hux_matrix* matrix, hux_size row, hux_size column, double value) {
  if (!checkElement(matrix, row, column, __func__)) {
    return hux_error_get_code();
  }
  matrix->at(row, column) = value;
  return HUX_ERROR_NONE;
}

}  // extern "C"
