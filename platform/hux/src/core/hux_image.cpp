// Image records: construction, ownership, sizes, typed buffers, single pixels and rejection marks.
#include "hux_image_impl.hpp"
#include "hux_object_util.hpp"

#include <cstdlib>
#include <cstring>
#include <new>

using namespace hux::core;

namespace hux::core {

// Builds image records around a pixel buffer and gives access to pixels and their rejection marks.
// Creation ends in newImageRecord, whose owns flag later decides whether hux_image_delete frees
// the buffer: newOwnedImage allocates one, wrapPixels borrows the caller's. Access by coordinates
// goes through pixelIndex, which checks the image and turns one-based positions into an index used
// for both the buffer and the mask. The mask in bpm is made by maskOf on first need, and a null
// bpm stands for an image with nothing rejected.
hux_image* newImageRecord(hux_size nx, hux_size ny, hux_type type, void* pixels, bool owns) {
  hux_image* image = new (std::nothrow) hux_image;
  if (image == nullptr) {
    hux_error_set_message("newImageRecord", HUX_ERROR_OUT_OF_MEMORY, nullptr);
    return nullptr;
  }
  image->nx = nx;
  image->ny = ny;
  image->type = type;
  image->pixels = pixels;
  image->ownsPixels = owns;
  return image;
}

static hux_image* newOwnedImage(hux_size nx, hux_size ny, hux_type type, bool zeroed, const char* where) {
  // The type is checked before the size because pixelBytes is then asked about a valid pixel type.
  if (!isPixelType(type)) {
    hux_error_set_message(where, HUX_ERROR_INVALID_TYPE, "pixel type %d", static_cast<int>(type));
    return nullptr;
  }
  const hux_size count = pixelCount(nx, ny);
  if (count < 0) {
    hux_error_set_message(where, HUX_ERROR_ILLEGAL_INPUT, "size %lld x %lld", nx, ny);
    return nullptr;
  }
  const size_t bytes = static_cast<size_t>(count) * pixelBytes(type);
  // The malloc branch leaves the pixels unset, so users of newImageUninitialised must write a
  // pixel before reading it. calloc gives the zeroed image of hux_image_new.
  void* pixels = zeroed ? std::calloc(static_cast<size_t>(count), pixelBytes(type)) : std::malloc(bytes);
  if (pixels == nullptr) {
    hux_error_set_message(where, HUX_ERROR_OUT_OF_MEMORY, "%lld x %lld pixels", nx, ny);
    return nullptr;
  }
  hux_image* image = newImageRecord(nx, ny, type, pixels, true);
  if (image == nullptr) {
    // Without a record nothing owns the buffer yet, so it has to be freed here.
    std::free(pixels);
  }
  return image;
}

hux_image* newImageUninitialised(hux_size nx, hux_size ny, hux_type type) {
  return newOwnedImage(nx, ny, type, false, "newImageUninitialised");
}

// Creates the mask in the image's own size on first use and returns the same one afterwards. The
// result is null when the mask cannot be made, which callers have to check.
hux_mask* maskOf(hux_image* image) {
  if (image->bpm == nullptr) {
    image->bpm = hux_mask_new(image->nx, image->ny);
  }
  return image->bpm;
}

bool checkImage(const hux_image* image, const char* where) { return checkInput(image, "image", where); }

}  // namespace hux::core

namespace {

hux_image* wrapPixels(hux_size nx, hux_size ny, hux_type type, void* pixels, const char* where) {
  if (pixels == nullptr) {
    hux_error_set_message(where, HUX_ERROR_NULL_INPUT, "pixel buffer is null");
    return nullptr;
  }
  if (!isPixelType(type)) {
    hux_error_set_message(where, HUX_ERROR_INVALID_TYPE, "pixel type %d", static_cast<int>(type));
    return nullptr;
  }
  // The size is checked for validity, but the length of the buffer cannot be: the caller must
  // supply room for nx x ny pixels of the given type.
  if (pixelCount(nx, ny) < 0) {
    hux_error_set_message(where, HUX_ERROR_ILLEGAL_INPUT, "size %lld x %lld", nx, ny);
    return nullptr;
  }
  // The record borrows the buffer, so the caller must keep it alive as long as the image uses it
  // and release it afterwards.
  return newImageRecord(nx, ny, type, pixels, false);
}

// Index of pixel (x, y) in the buffer, or -1 (error recorded) when outside the image.
hux_size pixelIndex(const hux_image* image, hux_size x, hux_size y, const char* where) {
  if (!checkImage(image, where)) {
    return -1;
  }
  // Coordinates count from 1, so nx and ny themselves are valid and 0 is not.
  if (x < 1 || y < 1 || x > image->nx || y > image->ny) {
    hux_error_set_message(where, HUX_ERROR_ACCESS_OUT_OF_RANGE, "pixel (%lld, %lld) of a %lld x %lld image", x, y,
                          image->nx, image->ny);
    return -1;
  }
  // Rows lie one after another: in an image 100 pixels wide, pixel (3, 2) has index 1 x 100 + 2 =
  // 102.
  return (y - 1) * image->nx + (x - 1);
}

// No conversion takes place: a buffer of another pixel type is refused, since reading it as T
// would misread the bytes.
template <typename T>
T* typedData(hux_image* image, hux_type type, const char* where) {
  if (!checkImage(image, where)) {
    return nullptr;
  }
  if (image->type != type) {
    hux_error_set_message(where, HUX_ERROR_TYPE_MISMATCH, "image type %d", static_cast<int>(image->type));
    return nullptr;
  }
  return static_cast<T*>(image->pixels);
}

hux_error_code markPixel(hux_image* image, hux_size x, hux_size y, hux_binary value, const char* where) {
  const hux_size index = pixelIndex(image, x, y, where);
  if (index < 0) {
    return hux_error_get_code();
  }
  // Without a mask the pixel already counts as accepted, so none is allocated just to store a
  // zero.
  if (value == HUX_BINARY_0 && image->bpm == nullptr) {
    return HUX_ERROR_NONE;
  }
  hux_mask* mask = maskOf(image);
  if (mask == nullptr) {
    return hux_error_set_message(where, HUX_ERROR_OUT_OF_MEMORY, nullptr);
  }
  mask->data[static_cast<size_t>(index)] = value;
  return HUX_ERROR_NONE;
}

}  // namespace

extern "C" {

hux_image* hux_image_new(hux_size nx, hux_size ny, hux_type type) {
  return newOwnedImage(nx, ny, type, true, __func__);
}

hux_image* hux_image_wrap_int(hux_size nx, hux_size ny, int* pixels) {
  return wrapPixels(nx, ny, HUX_TYPE_INT, pixels, __func__);
}

hux_image* hux_image_wrap_float(hux_size nx, hux_size ny, float* pixels) {
  return wrapPixels(nx, ny, HUX_TYPE_FLOAT, pixels, __func__);
}

hux_image* hux_image_wrap_double(hux_size nx, hux_size ny, double* pixels) {
  return wrapPixels(nx, ny, HUX_TYPE_DOUBLE, pixels, __func__);
}

hux_image* hux_image_wrap(hux_size nx, hux_size ny, hux_type type, void* pixels) {
  return wrapPixels(nx, ny, type, pixels, __func__);
}

// Frees the pixels if the image owns them; a wrapped buffer stays with the caller. The mask
// belongs to the image in both cases.
void hux_image_delete(hux_image* image) {
  if (image == nullptr) {
    return;
  }
  if (image->ownsPixels) {
    std::free(image->pixels);
  }
  hux_mask_delete(image->bpm);
  delete image;
}

// Gives up the record and its mask but keeps the pixels, whether owned or wrapped. For an owned
// image the caller now has to release the buffer with free.
void* hux_image_unwrap(hux_image* image) {
  if (image == nullptr) {
    return nullptr;
  }
  void* pixels = image->pixels;
  hux_mask_delete(image->bpm);
  delete image;
  return pixels;
}

// A null image gives 0 without recording an error, unlike the size and type queries below.
int hux_image_owns_buffer(const hux_image* image) { return image != nullptr && image->ownsPixels ? 1 : 0; }

hux_size hux_image_get_size_x(const hux_image* image) { return checkImage(image, __func__) ? image->nx : -1; }

hux_size hux_image_get_size_y(const hux_image* image) { return checkImage(image, __func__) ? image->ny : -1; }

hux_type hux_image_get_type(const hux_image* image) {
  return checkImage(image, __func__) ? image->type : HUX_TYPE_INVALID;
}

void* hux_image_get_data(hux_image* image) { return checkImage(image, __func__) ? image->pixels : nullptr; }

const void* hux_image_get_data_const(const hux_image* image) {
  return checkImage(image, __func__) ? image->pixels : nullptr;
}

int* hux_image_get_data_int(hux_image* image) { return typedData<int>(image, HUX_TYPE_INT, __func__); }

const int* hux_image_get_data_int_const(const hux_image* image) {
  // The cast serves to share typedData with the writable version; the pointer is handed back as
  // const.
  return typedData<int>(const_cast<hux_image*>(image), HUX_TYPE_INT, __func__);
}

float* hux_image_get_data_float(hux_image* image) { return typedData<float>(image, HUX_TYPE_FLOAT, __func__); }

const float* hux_image_get_data_float_const(const hux_image* image) {
  return typedData<float>(const_cast<hux_image*>(image), HUX_TYPE_FLOAT, __func__);
}

double* hux_image_get_data_double(hux_image* image) { return typedData<double>(image, HUX_TYPE_DOUBLE, __func__); }

const double* hux_image_get_data_double_const(const hux_image* image) {
  return typedData<double>(const_cast<hux_image*>(image), HUX_TYPE_DOUBLE, __func__);
}

double hux_image_get(const hux_image* image, hux_size x, hux_size y, int* is_rejected) {
  const hux_size index = pixelIndex(image, x, y, __func__);
  // 0.0 can also be a real pixel value, so a caller tells the failure by the flag of -1 or the
  // recorded error.
  if (index < 0) {
    if (is_rejected != nullptr) {
      *is_rejected = -1;
    }
    return 0.0;
  }
  if (is_rejected != nullptr) {
    *is_rejected = image->bpm != nullptr && image->bpm->data[static_cast<size_t>(index)] != HUX_BINARY_0;
  }
  // The tag's value is unused; its type selects the buffer type to read before the conversion to
  // double. A rejected pixel still returns its stored value.
  return withPixelType(image->type,
                       [&](auto tag) { return static_cast<double>(pixelsOf<decltype(tag)>(image)[index]); });
}

hux_error_code hux_image_set(hux_image* image, hux_size x, hux_size y, double value) {
  const hux_size index = pixelIndex(image, x, y, __func__);
  if (index < 0) {
    return hux_error_get_code();
  }
  withPixelType(image->type, [&](auto tag) {
    using T = decltype(tag);
    pixelsOf<T>(image)[index] = toPixelTruncated<T>(value);
  });
  // Setting a value also accepts the pixel again, so a replaced bad pixel needs no separate call
  // to hux_image_accept.
  if (image->bpm != nullptr) {
    image->bpm->data[static_cast<size_t>(index)] = HUX_BINARY_0;
  }
  return HUX_ERROR_NONE;
}

hux_error_code hux_image_reject(hux_image* image, hux_size x, hux_size y) {
  return markPixel(image, x, y, HUX_BINARY_1, __func__);
}

hux_error_code hux_image_accept(hux_image* image, hux_size x, hux_size y) {
  return markPixel(image, x, y, HUX_BINARY_0, __func__);
}

// Three results are possible: 1 rejected, 0 accepted, -1 with the error recorded when the pixel or
// image is invalid. Testing the result as a plain truth value would take -1 for rejected.
int hux_image_is_rejected(const hux_image* image, hux_size x, hux_size y) {
  const hux_size index = pixelIndex(image, x, y, __func__);
  if (index < 0) {
    return -1;
  }
  return image->bpm != nullptr && image->bpm->data[static_cast<size_t>(index)] != HUX_BINARY_0 ? 1 : 0;
}

hux_size hux_image_count_rejected(const hux_image* image) {
  if (!checkImage(image, __func__)) {
    return -1;
  }
  // A missing mask means zero rejected pixels, and counting does not create one.
  return image->bpm == nullptr ? 0 : hux_mask_count(image->bpm);
}

// Creates the mask if there is none, so the caller can write marks into it. It remains the image's
// property and must not be deleted by the caller.
hux_mask* hux_image_get_bpm(hux_image* image) {
  if (!checkImage(image, __func__)) {
    return nullptr;
  }
  hux_mask* mask = maskOf(image);
  if (mask == nullptr) {
    hux_error_set_message(__func__, HUX_ERROR_OUT_OF_MEMORY, nullptr);
  }
  return mask;
}

// Nothing is created for a const image: null is the normal answer when it has no mask, and also
// the answer for a null image, where an error is recorded.
const hux_mask* hux_image_get_bpm_const(const hux_image* image) {
  return checkImage(image, __func__) ? image->bpm : nullptr;
}

hux_error_code hux_image_reject_from_mask(hux_image* image, const hux_mask* mask) {
  if (!checkImage(image, __func__)) {
    return hux_error_get_code();
  }
  if (mask == nullptr) {
    return hux_error_set_message(__func__, HUX_ERROR_NULL_INPUT, "mask is null");
  }
  // Both dimensions must agree, not just the pixel count: a 10 x 20 mask does not fit a 20 x 10
  // image.
  if (mask->nx != image->nx || mask->ny != image->ny) {
    return hux_error_set_message(__func__, HUX_ERROR_INCOMPATIBLE_INPUT, "mask %lld x %lld, image %lld x %lld",
                                 mask->nx, mask->ny, image->nx, image->ny);
  }
  // The marks go into the image's own mask, created here if needed, so the caller keeps ownership
  // of the one passed in.
  hux_mask* own = maskOf(image);
  if (own == nullptr) {
    return hux_error_set_message(__func__, HUX_ERROR_OUT_OF_MEMORY, nullptr);
  }
  return hux_mask_or(own, mask);
}

hux_error_code hux_image_accept_all(hux_image* image) {
  if (!checkImage(image, __func__)) {
    return hux_error_get_code();
  }
  // Dropping the mask returns the image to its state without rejections. Pointers obtained earlier
  // from hux_image_get_bpm are invalid after this, and the null stops a later delete from
  // releasing the mask twice.
  hux_mask_delete(image->bpm);
  image->bpm = nullptr;
  return HUX_ERROR_NONE;
}

}  // extern "C"
