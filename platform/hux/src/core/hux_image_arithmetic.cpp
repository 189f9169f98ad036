// Pixel arithmetic between images and with scalars, in place and into new images.
#include "hux_image_impl.hpp"
#include "hux_parallel.hpp"

#include <algorithm>

using namespace hux::core;

namespace {

// Combines pixels in double precision and converts each result to the pixel type of the receiving
// image, so one loop serves any mix of int, float and double. The exported functions pick an
// Operation and pass on their own name, under which errors are recorded. Image pairs go through a
// size check to combineImages, which also merges the rejection marks; scalars go to scalarInto,
// which carries the marks over unchanged. In-place forms write into their first argument, while
// _create forms allocate the result and delete it again on failure.
enum class Operation { Add, Subtract, Multiply, Divide };

// Does not test for a zero divisor: combineRows and scalarInto handle that case before they get
// here. Divide leaves the switch so that every path ends in a return.
double apply(Operation op, double a, double b) {
  switch (op) {
    case Operation::Add:
      return a + b;
    case Operation::Subtract:
      return a - b;
    case Operation::Multiply:
      return a * b;
    case Operation::Divide:
      break;
  }
  return a / b;
}

// Rank of a pixel type: the result of a _create between two images takes the wider one.
int rank(hux_type type) { return type == HUX_TYPE_INT ? 0 : type == HUX_TYPE_FLOAT ? 1 : 2; }

// result[i] = a[i] op b[i] over whole rows. A division by a zero pixel gives 0 and is reported through
// the zero-divisor mask (1 where the divisor was 0).
template <typename R, typename A, typename B>
void combineRows(R* result, const A* a, const B* b, hux_size nx, hux_size ny, Operation op, hux_binary* zeroDivisor) {
  // Index i touches only element i of each buffer and of the mask, so the row blocks do not depend
  // on one another.
  hux::detail::forEachRowBlock(ny, nx, [&](hux_size first, hux_size end) {
    for (hux_size i = first * nx; i < end * nx; ++i) {
      // Read before result[i] is written, because result and b are the same buffer when an image
      // is combined with itself in place.
      const double divisor = static_cast<double>(b[i]);
      // The mask pointer is used only for Divide, the one operation for which combineImages makes
      // a mask. A divisor of -0.0 compares equal to 0.0 and is caught as well.
      if (op == Operation::Divide && divisor == 0.0) {
        result[i] = R{};
        zeroDivisor[i] = HUX_BINARY_1;
        continue;
      }
      // With an int result 7 / 2 gives 3 and -7 / 2 gives -3, and 2147483647 + 1 stays at
      // 2147483647 instead of wrapping.
      result[i] = toPixelTruncated<R>(apply(op, static_cast<double>(a[i]), divisor));
    }
  });
}

// result = a op b for any mix of the three pixel types; result may be a.
hux_error_code combineImages(hux_image* result, const hux_image* a, const hux_image* b, Operation op,
                             const char* where) {
  hux_mask* zeroDivisor = nullptr;
  if (op == Operation::Divide) {
    // Made before any pixel is written, so that running out of memory here leaves an in-place
    // operand unchanged.
    zeroDivisor = hux_mask_new(a->nx, a->ny);
    if (zeroDivisor == nullptr) {
      return hux_error_get_code();
    }
  }
  // The lambda arguments carry only a type; the nesting picks the combineRows instance for the
  // three pixel types, which may all differ.
  withPixelType(result->type, [&](auto r) {
    withPixelType(a->type, [&](auto x) {
      withPixelType(b->type, [&](auto y) {
        combineRows(pixelsOf<decltype(r)>(result), pixelsOf<decltype(x)>(a), pixelsOf<decltype(y)>(b), a->nx, a->ny, op,
                    zeroDivisor != nullptr ? zeroDivisor->data.data() : nullptr);
      });
    });
  });
  // Rejection marks: the union of both operands' and of the zero divisors.
  hux_error_code code = HUX_ERROR_NONE;
  const hux_mask* sources[] = {a->bpm, b->bpm, zeroDivisor};
  for (const hux_mask* marks : sources) {
    // In place, the first operand's marks already are the result's mask and need no merging. After
    // an error the remaining sources are passed over, so that control still reaches the deletion
    // of zeroDivisor.
    if (marks == nullptr || marks == result->bpm || code != HUX_ERROR_NONE) {
      continue;
    }
    // Keeps bpm null when nothing was rejected: without this test maskOf would give the result of
    // every division a mask.
    if (marks == zeroDivisor && hux_mask_count(zeroDivisor) == 0) {
      continue;
    }
    hux_mask* own = maskOf(result);
    code = own == nullptr ? hux_error_set_message(where, HUX_ERROR_OUT_OF_MEMORY, nullptr) : hux_mask_or(own, marks);
  }
  hux_mask_delete(zeroDivisor);
  return code;
}

bool checkPair(const hux_image* a, const hux_image* b, const char* where) {
  if (!checkImage(a, where) || !checkImage(b, where)) {
    return false;
  }
  if (a->nx != b->nx || a->ny != b->ny) {
    hux_error_set_message(where, HUX_ERROR_INCOMPATIBLE_INPUT, "%lld x %lld and %lld x %lld images", a->nx, a->ny,
                          b->nx, b->ny);
    return false;
  }
  return true;
}

// image1 keeps its pixel type whatever image2 has: an int pixel 1 plus a float pixel 0.75 is
// stored as 1.
hux_error_code combineInPlace(hux_image* image1, const hux_image* image2, Operation op, const char* where) {
  if (!checkPair(image1, image2, where)) {
    return hux_error_get_code();
  }
  return combineImages(image1, image1, image2, op, where);
}

hux_image* combineCreate(const hux_image* image1, const hux_image* image2, Operation op, const char* where) {
  if (!checkPair(image1, image2, where)) {
    return nullptr;
  }
  // The wider type wins, so int with float gives float and float with double gives double; two int
  // images give an int result, even for a division.
  const hux_type type = rank(image1->type) >= rank(image2->type) ? image1->type : image2->type;
  hux_image* result = newImageUninitialised(image1->nx, image1->ny, type);
  if (result != nullptr && combineImages(result, image1, image2, op, where) != HUX_ERROR_NONE) {
    hux_image_delete(result);
    return nullptr;
  }
  return result;
}

template <typename R, typename A>
void scalarRows(R* result, const A* a, hux_size nx, hux_size ny, Operation op, double scalar) {
  hux::detail::forEachRowBlock(ny, nx, [&](hux_size first, hux_size end) {
    for (hux_size i = first * nx; i < end * nx; ++i) {
      result[i] = toPixelTruncated<R>(apply(op, static_cast<double>(a[i]), scalar));
    }
  });
}

// The result must have the size and pixel type of image, since one type is used to access both
// buffers; result may be image itself.
hux_error_code scalarInto(hux_image* result, const hux_image* image, Operation op, double scalar, const char* where) {
  if (op == Operation::Divide && scalar == 0.0) {
    return hux_error_set_message(where, HUX_ERROR_DIVISION_BY_ZERO, "scalar divisor 0");
  }
  withPixelType(image->type, [&](auto t) {
    using T = decltype(t);
    scalarRows(pixelsOf<T>(result), pixelsOf<T>(image), image->nx, image->ny, op, scalar);
  });
  // A new result gets its own copy of the marks, so that the two images can be changed and deleted
  // independently. In place the mask is already there.
  if (image->bpm != nullptr && result != image) {
    result->bpm = hux_mask_duplicate(image->bpm);
    if (result->bpm == nullptr) {
      return hux_error_get_code();
    }
  }
  return HUX_ERROR_NONE;
}

hux_error_code scalarInPlace(hux_image* image, Operation op, double scalar, const char* where) {
  if (!checkImage(image, where)) {
    return hux_error_get_code();
  }
  return scalarInto(image, image, op, scalar, where);
}

hux_image* scalarCreate(const hux_image* image, Operation op, double scalar, const char* where) {
  if (!checkImage(image, where)) {
    return nullptr;
  }
  // Tested here as well as in scalarInto, so that a zero divisor is refused before an image is
  // allocated.
  if (op == Operation::Divide && scalar == 0.0) {
    hux_error_set_message(where, HUX_ERROR_DIVISION_BY_ZERO, "scalar divisor 0");
    return nullptr;
  }
  hux_image* result = newImageUninitialised(image->nx, image->ny, image->type);
  if (result != nullptr && scalarInto(result, image, op, scalar, where) != HUX_ERROR_NONE) {
    hux_image_delete(result);
    return nullptr;
  }
  return result;
}

}  // namespace

extern "C" {

hux_error_code hux_image_add(hux_image* image1, const hux_image* image2) {
  return combineInPlace(image1, image2, Operation::Add, __func__);
}
hux_error_code hux_image_subtract(hux_image* image1, const hux_image* image2) {
  return combineInPlace(image1, image2, Operation::Subtract, __func__);
}
hux_error_code hux_image_multiply(hux_image* image1, const hux_image* image2) {
  return combineInPlace(image1, image2, Operation::Multiply, __func__);
}
// Zero pixels in image2 are not an error: those pixels become 0 and are marked as rejected in
// image1.
hux_error_code hux_image_divide(hux_image* image1, const hux_image* image2) {
  return combineInPlace(image1, image2, Operation::Divide, __func__);
}

hux_image* hux_image_add_create(const hux_image* image1, const hux_image* image2) {
  return combineCreate(image1, image2, Operation::Add, __func__);
}
hux_image* hux_image_subtract_create(const hux_image* image1, const hux_image* image2) {
  return combineCreate(image1, image2, Operation::Subtract, __func__);
}
hux_image* hux_image_multiply_create(const hux_image* image1, const hux_image* image2) {
  return combineCreate(image1, image2, Operation::Multiply, __func__);
}
hux_image* hux_image_divide_create(const hux_image* image1, const hux_image* image2) {
  return combineCreate(image1, image2, Operation::Divide, __func__);
}

hux_error_code hux_image_add_scalar(hux_image* image, double scalar) {
  return scalarInPlace(image, Operation::Add, scalar, __func__);
}
hux_error_code hux_image_subtract_scalar(hux_image* image, double scalar) {
  return scalarInPlace(image, Operation::Subtract, scalar, __func__);
}
hux_error_code hux_image_multiply_scalar(hux_image* image, double scalar) {
  return scalarInPlace(image, Operation::Multiply, scalar, __func__);
}
// Unlike a zero pixel in hux_image_divide, a zero scalar is an error, and the image stays as it
// was.
hux_error_code hux_image_divide_scalar(hux_image* image, double scalar) {
  return scalarInPlace(image, Operation::Divide, scalar, __func__);
}

hux_image* hux_image_add_scalar_create(const hux_image* image, double scalar) {
  return scalarCreate(image, Operation::Add, scalar, __func__);
}
hux_image* hux_image_subtract_scalar_create(const hux_image* image, double scalar) {
  return scalarCreate(image, Operation::Subtract, scalar, __func__);
}
hux_image* hux_image_multiply_scalar_create(const hux_image* image, double scalar) {
  return scalarCreate(image, Operation::Multiply, scalar, __func__);
}
hux_image* hux_image_divide_scalar_create(const hux_image* image, double scalar) {
  return scalarCreate(image, Operation::Divide, scalar, __func__);
}

}  // extern "C"
