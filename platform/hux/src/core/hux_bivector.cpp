// Pairs of equally long vectors.
#include "hux_object_util.hpp"
#include <hux/hux_bivector.h>
#include <hux/hux_error.h>
#include <hux/hux_vector.h>

#include <new>

// Ties two vectors of equal length into one object that owns both. Creation and duplication make
// two fresh vectors and pass them through fromVectors to hux_bivector_wrap_vectors, the one place
// that builds the pair and checks its sizes. Deleting the pair deletes both vectors, so the
// pointers its getters give out are borrowed and end with it. The size is read from x alone, which
// holds only while both vectors keep the same length.
struct hux_bivector {
  hux_vector* x = nullptr;
  hux_vector* y = nullptr;
  ~hux_bivector() {
    hux_vector_delete(x);
    hux_vector_delete(y);
  }
};

using namespace hux::core;

namespace {

bool checkBivector(const hux_bivector* bivector, const char* where) { return checkInput(bivector, "bivector", where); }

// Bivector over two new vectors, which it takes over; both are freed when that fails.
hux_bivector* fromVectors(hux_vector* x, hux_vector* y) {
  // When a vector is missing the wrap is skipped, so its null-input message does not replace the
  // last error.
  hux_bivector* bivector = x != nullptr && y != nullptr ? hux_bivector_wrap_vectors(x, y) : nullptr;
  if (bivector == nullptr) {
    // A failed wrap takes nothing over, so both vectors still belong to this function. One of them
    // may be null here.
    hux_vector_delete(x);
    hux_vector_delete(y);
  }
  return bivector;
}

}  // namespace

extern "C" {

// Both vectors are made before either is looked at; if only one succeeds, fromVectors frees it.
hux_bivector* hux_bivector_new(hux_size n) { return fromVectors(hux_vector_new(n), hux_vector_new(n)); }

// Ownership passes only on success: from then on the caller must not delete x or y. After a null
// return the caller still owns both.
hux_bivector* hux_bivector_wrap_vectors(hux_vector* x, hux_vector* y) {
  if (x == nullptr || y == nullptr) {
    hux_error_set_message(__func__, HUX_ERROR_NULL_INPUT, "vector is null");
    return nullptr;
  }
  // One vector used for both halves would be deleted twice by the destructor. Sizes 3 and 4 are
  // refused as well.
  if (x == y || hux_vector_get_size(x) != hux_vector_get_size(y)) {
    hux_error_set_message(__func__, HUX_ERROR_INCOMPATIBLE_INPUT, "x and y must be two vectors of one size");
    return nullptr;
  }
  // The nothrow form gives null instead of an exception, which must not cross the C interface.
  hux_bivector* bivector = new (std::nothrow) hux_bivector;
  if (bivector == nullptr) {
    hux_error_set_message(__func__, HUX_ERROR_OUT_OF_MEMORY, nullptr);
    return nullptr;
  }
  bivector->x = x;
  bivector->y = y;
  return bivector;
}

hux_bivector* hux_bivector_duplicate(const hux_bivector* bivector) {
  if (!checkBivector(bivector, __func__)) {
    return nullptr;
  }
  return fromVectors(hux_vector_duplicate(bivector->x), hux_vector_duplicate(bivector->y));
}

void hux_bivector_delete(hux_bivector* bivector) { delete bivector; }

hux_size hux_bivector_get_size(const hux_bivector* bivector) {
  return checkBivector(bivector, __func__) ? hux_vector_get_size(bivector->x) : -1;
}

// The vector stays owned by the bivector, so the caller may change its values but must not delete
// it.
hux_vector* hux_bivector_get_x(hux_bivector* bivector) {
  return checkBivector(bivector, __func__) ? bivector->x : nullptr;
}

hux_vector* hux_bivector_get_y(hux_bivector* bivector) {
  return checkBivector(bivector, __func__) ? bivector->y : nullptr;
}

const hux_vector* hux_bivector_get_x_const(const hux_bivector* bivector) {
  return checkBivector(bivector, __func__) ? bivector->x : nullptr;
}

const hux_vector* hux_bivector_get_y_const(const hux_bivector* bivector) {
  return checkBivector(bivector, __func__) ? bivector->y : nullptr;
}

// A null bivector is reported by the inner getter, and hux_vector_get_data then receives a null
// vector.
double* hux_bivector_get_x_data(hux_bivector* bivector) { return hux_vector_get_data(hux_bivector_get_x(bivector)); }

double* hux_bivector_get_y_data(hux_bivector* bivector) { return hux_vector_get_data(hux_bivector_get_y(bivector)); }

const double* hux_bivector_get_x_data_const(const hux_bivector* bivector) {
  return hux_vector_get_data_const(hux_bivector_get_x_const(bivector));
}

const double* hux_bivector_get_y_data_const(const hux_bivector* bivector) {
  return hux_vector_get_data_const(hux_bivector_get_y_const(bivector));
}

}  // extern "C"
