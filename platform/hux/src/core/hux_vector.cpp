// Vectors of doubles.
#include "hux_object_util.hpp"
#include "hux_fitsfile.hpp"
#include "hux_image_impl.hpp"

#include <hux/hux_vector.h>

#include <algorithm>
#include <new>

using namespace hux::core;

// Implements a resizable array of doubles behind a C interface. newVector bounds the size to
// 1..HUX_IMAGE_MAX_PIXELS, and hux_vector_set_size applies the same bounds, so neither leaves a
// vector empty. Image rows, image columns and FITS data are copied into vectors obtained from
// newVector. Element indices count from 0, whereas image rows and columns count from 1. Failures
// are recorded in the hux error state and signalled by null, -1, 0.0 or an error code.
struct hux_vector {
  std::vector<double> values;
};

namespace {

bool checkVector(const hux_vector* vector, const char* where) { return checkInput(vector, "vector", where); }

bool checkIndex(const hux_vector* vector, hux_size i, const char* where) {
  if (!checkVector(vector, where)) {
    return false;
  }
  // The size is cast to the signed hux_size so that a negative i is not converted to a huge
  // unsigned number.
  if (i < 0 || i >= static_cast<hux_size>(vector->values.size())) {
    hux_error_set_message(where, HUX_ERROR_ACCESS_OUT_OF_RANGE, "index %lld of %zu", i, vector->values.size());
    return false;
  }
  return true;
}

hux_vector* newVector(hux_size n, const char* where) {
  if (n < 1 || n > HUX_IMAGE_MAX_PIXELS) {
    hux_error_set_message(where, HUX_ERROR_ILLEGAL_INPUT, "size %lld", n);
    return nullptr;
  }
  try {
    hux_vector* vector = new hux_vector;
    try {
      // If this allocation throws, the struct already exists and no caller has its address yet, so
      // it is deleted here before the outer handler turns the exception into an error.
      vector->values.assign(static_cast<size_t>(n), 0.0);
    } catch (...) {
      delete vector;
      throw;
    }
    return vector;
  } catch (const std::bad_alloc&) {
    hux_error_set_message(where, HUX_ERROR_OUT_OF_MEMORY, "vector of %lld", n);
    return nullptr;
  }
}

// Copies n pixels of image, starting at index first and stepping by stride, into a new vector.
hux_vector* vectorFromPixels(const hux_image* image, hux_size first, hux_size stride, hux_size n, const char* where) {
  hux_vector* vector = newVector(n, where);
  if (vector == nullptr) {
    return nullptr;
  }
  withPixelType(image->type, [&](auto tag) {
    // In a 4 by 3 image, column 2 has first 1, stride 4 and n 3, so pixels 1, 5 and 9 are read;
    // row 2 has first 4, stride 1 and n 4, giving pixels 4 to 7.
    const auto* pixels = pixelsOf<decltype(tag)>(image) + first;
    for (hux_size i = 0; i < n; ++i) {
      vector->values[static_cast<size_t>(i)] = static_cast<double>(pixels[i * stride]);
    }
  });
  return vector;
}

}  // namespace

extern "C" {

hux_vector* hux_vector_new(hux_size n) { return newVector(n, __func__); }

hux_vector* hux_vector_duplicate(const hux_vector* vector) { return copyObject(vector, "vector", __func__); }

void hux_vector_delete(hux_vector* vector) { delete vector; }

hux_size hux_vector_get_size(const hux_vector* vector) {
  return checkVector(vector, __func__) ? static_cast<hux_size>(vector->values.size()) : -1;
}

// The pointer stays owned by the vector, and a later hux_vector_set_size may reallocate the
// storage and leave it dangling.
double* hux_vector_get_data(hux_vector* vector) {
  return checkVector(vector, __func__) ? vector->values.data() : nullptr;
}

const double* hux_vector_get_data_const(const hux_vector* vector) {
  return checkVector(vector, __func__) ? vector->values.data() : nullptr;
}

double hux_vector_get(const hux_vector* vector, hux_size i) {
  // A stored element can also be 0.0, so only the error state tells a failed read from a real
  // zero.
  return checkIndex(vector, i, __func__) ? vector->values[static_cast<size_t>(i)] : 0.0;
}

hux_error_code hux_vector_set(hux_vector* vector, hux_size i, double value) {
  if (!checkIndex(vector, i, __func__)) {
    return hux_error_get_code();
  }
  vector->values[static_cast<size_t>(i)] = value;
  return HUX_ERROR_NONE;
}

hux_error_code hux_vector_set_size(hux_vector* vector, hux_size n) {
  if (!checkVector(vector, __func__)) {
    return hux_error_get_code();
  }
  if (n < 1 || n > HUX_IMAGE_MAX_PIXELS) {
    return hux_error_set_message(__func__, HUX_ERROR_ILLEGAL_INPUT, "size %lld", n);
  }
  try {
    // Leading elements are kept: growing {1, 2, 3} to 5 gives {1, 2, 3, 0, 0}, and shrinking drops
    // the tail. If the allocation fails, the vector keeps its old contents.
    vector->values.resize(static_cast<size_t>(n), 0.0);
  } catch (const std::bad_alloc&) {
    return hux_error_set_message(__func__, HUX_ERROR_OUT_OF_MEMORY, nullptr);
  }
  return HUX_ERROR_NONE;
}

hux_error_code hux_vector_fill(hux_vector* vector, double value) {
  if (!checkVector(vector, __func__)) {
    return hux_error_get_code();
  }
  std::fill(vector->values.begin(), vector->values.end(), value);
  return HUX_ERROR_NONE;
}

hux_vector* hux_vector_new_from_image_row(const hux_image* image, hux_size y) {
  if (!checkImage(image, __func__)) {
    return nullptr;
  }
  if (y < 1 || y > image->ny) {
    hux_error_set_message(__func__, HUX_ERROR_ACCESS_OUT_OF_RANGE, "row %lld of %lld", y, image->ny);
    return nullptr;
  }
  return vectorFromPixels(image, (y - 1) * image->nx, 1, image->nx, __func__);
}

hux_vector* hux_vector_new_from_image_column(const hux_image* image, hux_size x) {
  if (!checkImage(image, __func__)) {
    return nullptr;
  }
  if (x < 1 || x > image->nx) {
    hux_error_set_message(__func__, HUX_ERROR_ACCESS_OUT_OF_RANGE, "column %lld of %lld", x, image->nx);
    return nullptr;
  }
  return vectorFromPixels(image, x - 1, image->nx, image->ny, __func__);
}

hux_vector* hux_vector_load(const char* filename, hux_size xtnum) {
  auto file = FitsFile::open(filename, FitsFile::Mode::ReadOnly, __func__);
  if (!file || !file->moveTo(xtnum, __func__) || !file->checkDataInFile(__func__)) {
    return nullptr;
  }
  int status = 0;
  int hduType = 0;
  int naxis = 0;
  int bitpix = 0;
  long long axes[2] = {0, 0};
  // CFITSIO calls do nothing once status holds an error, so the single check after both calls
  // covers either failure.
  fits_get_hdu_type(file->get(), &hduType, &status);
  fits_get_img_paramll(file->get(), 2, &bitpix, &naxis, axes, &status);
  if (!fitsOk(status, HUX_ERROR_BAD_FILE_FORMAT, __func__)) {
    return nullptr;
  }
  // An image of 100 by 1 pixels is accepted as a vector of 100, while 100 by 2 is refused.
  if (hduType != IMAGE_HDU || !(naxis == 1 || (naxis == 2 && axes[1] == 1))) {
    hux_error_set_message(__func__, HUX_ERROR_BAD_FILE_FORMAT, "HDU %lld is not one-dimensional", xtnum);
    return nullptr;
  }
  hux_vector* vector = newVector(axes[0], __func__);
  if (vector == nullptr) {
    return nullptr;
  }
  // FITS pixel coordinates start at 1; the second entry is there for the two-axis case.
  long long first[2] = {1, 1};
  fits_read_pixll(file->get(), TDOUBLE, first, axes[0], nullptr, vector->values.data(), nullptr, &status);
  if (!fitsOk(status, HUX_ERROR_BAD_FILE_FORMAT, __func__)) {
    // The vector is held by a plain pointer, so this failure path must free it itself.
    hux_vector_delete(vector);
    return nullptr;
  }
  return vector;
}

}  // extern "C"
