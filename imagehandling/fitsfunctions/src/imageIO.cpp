/*
 * Wraps the hux C library for loading, creating, saving and releasing images and for reading facts
 * from FITS headers. The CreateHuxImage overloads take one of two routes: int, float and double
 * pixels are wrapped in place, while 8-bit, 16-bit and unsigned 32-bit pixels are converted into a
 * new image with its own buffer. The route decides the lifetime: a wrapped image needs the
 * caller's buffer for as long as it is used. UnwrapHuxImage releases either kind by asking the
 * image whether it owns its pixels.
 */
#include "vyx/imageIO.h"

#include <algorithm>

namespace {

// Number of pixels of a width x height image, or -1 when a size is below 1 or the count exceeds
// the library's cap (computed in 64 bits).
long long pixelCount(int width, int height) {
  if (width < 1 || height < 1) return -1;
  // Both factors are widened before multiplying: 100000 x 100000 is 10000000000, which would
  // overflow a 32-bit int.
  const long long count = static_cast<long long>(width) * static_cast<long long>(height);
  return count <= HUX_IMAGE_MAX_PIXELS ? count : -1;
}

// The count must not be negative, since the cast would make it huge; callers test that first.
// Surplus elements are accepted and ignored. Only this failure records an error message here; a
// bad size or a null input returns null without one.
bool enoughElements(size_t elements, long long count) {
  if (static_cast<unsigned long long>(elements) < static_cast<unsigned long long>(count)) {
    hux_error_set_message("CreateHuxImage", HUX_ERROR_INCOMPATIBLE_INPUT, "%zu elements for %lld pixels", elements,
                          count);
    return false;
  }
  return true;
}

// New owned image of type whose pixel i is input[i] converted to Pixel.
template <typename Pixel, typename Input>
hux_image* convertedImage(int width, int height, const Input* input, hux_type type) {
  const long long count = pixelCount(width, height);
  if (count < 0 || input == nullptr) return nullptr;
  hux_image* image = hux_image_new(width, height, type);
  if (image == nullptr) return nullptr;
  // Pixel must be the C type that belongs to the given hux type. Nothing checks this pairing, and
  // a mismatch would write elements of the wrong size into the buffer.
  Pixel* pixels = static_cast<Pixel*>(hux_image_get_data(image));
  std::transform(input, input + count, pixels, [](Input value) { return static_cast<Pixel>(value); });
  return image;
}

// A vector knows its length, so it is checked here before the pointer overload reads from it. With
// a raw pointer the caller must guarantee width x height elements.
template <typename Pixel, typename Input>
hux_image* convertedImage(int width, int height, const std::vector<Input>* input, hux_type type) {
  const long long count = pixelCount(width, height);
  if (count < 0 || input == nullptr || !enoughElements(input->size(), count)) return nullptr;
  return convertedImage<Pixel>(width, height, input->data(), type);
}

// Image over the caller's buffer (nothing copied).
template <typename Pixel>
hux_image* wrappedImage(int width, int height, const Pixel* input, hux_type type) {
  if (pixelCount(width, height) < 0 || input == nullptr) return nullptr;
  // The const is dropped because the library takes a writable buffer, so writing to the image's
  // pixels changes the caller's data.
  return hux_image_wrap(width, height, type, const_cast<Pixel*>(input));
}

// The image points into the vector's storage. The vector must outlive the image and must not
// reallocate in the meantime, for example by growing.
template <typename Pixel>
hux_image* wrappedImage(int width, int height, std::vector<Pixel>* input, hux_type type) {
  const long long count = pixelCount(width, height);
  if (count < 0 || input == nullptr || !enoughElements(input->size(), count)) return nullptr;
  return wrappedImage(width, height, input->data(), type);
}

// Integer keyword of the header, or fallback when it is missing (no error recorded then).
int intKeyword(const hux_propertylist* header, const char* name, int fallback) {
  return hux_propertylist_has(header, name) ? hux_propertylist_get_int(header, name) : fallback;
}

// The type is tested before the value is read, so a "ZIMAGE" that is not boolean counts as not
// compressed.
bool isTileCompressed(const hux_propertylist* header) {
  return hux_propertylist_has(header, "ZIMAGE") && hux_propertylist_get_type(header, "ZIMAGE") == HUX_TYPE_BOOL &&
         hux_propertylist_get_bool(header, "ZIMAGE") != 0;
}

}  // namespace

hux_vector* LoadHuxVector(const char* file_name, long long extension_number) {
  return hux_vector_load(file_name, extension_number);
}

hux_image* LoadHuxImage(const char* file_name, long long plane_number, long long extension_number) {
  return hux_image_load(file_name, HUX_TYPE_UNSPECIFIED, plane_number, extension_number);
}

// Signed and unsigned 8-bit or 16-bit values fit an int, but the element size differs, so the
// pixels are copied and the caller may free the input afterwards.
hux_image* CreateHuxImage(int width, int height, uint8_t* image_data) {
  return convertedImage<int>(width, height, static_cast<const uint8_t*>(image_data), HUX_TYPE_INT);
}
hux_image* CreateHuxImage(int width, int height, std::vector<unsigned char>* image_data) {
  return convertedImage<int>(width, height, static_cast<const std::vector<unsigned char>*>(image_data), HUX_TYPE_INT);
}
hux_image* CreateHuxImage(int width, int height, int16_t* image_data) {
  return convertedImage<int>(width, height, static_cast<const int16_t*>(image_data), HUX_TYPE_INT);
}
hux_image* CreateHuxImage(int width, int height, std::vector<short>* image_data) {
  return convertedImage<int>(width, height, static_cast<const std::vector<short>*>(image_data), HUX_TYPE_INT);
}
// The pixels already have the image's type, so no copy is made. Release such an image with
// UnwrapHuxImage, which leaves the buffer to the caller.
hux_image* CreateHuxImage(int width, int height, const int32_t* image_data) {
  return wrappedImage(width, height, image_data, HUX_TYPE_INT);
}
hux_image* CreateHuxImage(int width, int height, std::vector<int>* image_data) {
  return wrappedImage(width, height, image_data, HUX_TYPE_INT);
}
hux_image* CreateHuxImage(int width, int height, const float* image_data) {
  return wrappedImage(width, height, image_data, HUX_TYPE_FLOAT);
}
hux_image* CreateHuxImage(int width, int height, std::vector<float>* image_data) {
  return wrappedImage(width, height, image_data, HUX_TYPE_FLOAT);
}
hux_image* CreateHuxImage(int width, int height, const double* image_data) {
  return wrappedImage(width, height, image_data, HUX_TYPE_DOUBLE);
}
hux_image* CreateHuxImage(int width, int height, std::vector<double>* image_data) {
  return wrappedImage(width, height, image_data, HUX_TYPE_DOUBLE);
}
// A float holds whole numbers exactly up to 16777216, so 65535, the largest 16-bit value, is kept
// without rounding.
hux_image* CreateHuxImage(int width, int height, const uint16_t* image_data) {
  return convertedImage<float>(width, height, image_data, HUX_TYPE_FLOAT);
}
hux_image* CreateHuxImage(int width, int height, const std::vector<unsigned short>* image_data) {
  return convertedImage<float>(width, height, image_data, HUX_TYPE_FLOAT);
}
// Values up to 4294967295 fit neither an int nor, exactly, a float; a double holds them all
// without rounding.
hux_image* CreateHuxImage(int width, int height, const uint32_t* image_data) {
  return convertedImage<double>(width, height, image_data, HUX_TYPE_DOUBLE);
}
hux_image* CreateHuxImage(int width, int height, const std::vector<unsigned int>* image_data) {
  return convertedImage<double>(width, height, image_data, HUX_TYPE_DOUBLE);
}

bool SaveHuxImage(const hux_image* image, const char* file_name, hux_propertylist* property_list) {
  return SaveHuxImageAs(image, file_name, property_list, HUX_TYPE_UNSPECIFIED);
}

bool SaveHuxImageAs(const hux_image* image, const char* file_name, hux_propertylist* property_list,
                    hux_type file_type) {
  // The library's error code is reduced to a bool, so a caller who needs the reason for a false
  // must ask the library's error state.
  return hux_image_save(image, file_name, file_type, property_list, HUX_IO_CREATE) == HUX_ERROR_NONE;
}

void DeleteHuxImage(hux_image* image) { hux_image_delete(image); }

// An image that owns its pixels hands them back when unwrapped; they are freed with it.
void UnwrapHuxImage(hux_image* image) {
  // Ownership has to be asked before the release, as the image cannot be used afterwards.
  // Converted and loaded images are deleted, wrapped ones only detached from the caller's buffer.
  if (hux_image_owns_buffer(image) != 0) {
    hux_image_delete(image);
  } else {
    hux_image_unwrap(image);
  }
}

void DeleteHuxPropertyList(const hux_propertylist* propertylist) {
  // The library's delete takes a non-const pointer. The list is gone after this call, even though
  // the parameter is const.
  hux_propertylist_delete(const_cast<hux_propertylist*>(propertylist));
}

hux_type GetHuxImageType(const hux_image* image) { return hux_image_get_type(image); }

int GetHuxImageExtensions(const char* file_name) { return static_cast<int>(hux_fits_count_extensions(file_name)); }

hux_propertylist* GetHuxImagePropertyList(const char* file_name, int position) {
  return hux_propertylist_load(file_name, position);
}

// One axis gives 0 planes, two give 1 and three give the length of the third: NAXIS = 3 with
// NAXIS3 = 5 returns 5. A null header, a missing axis count or another count gives -1. In a
// tile-compressed file NAXIS describes the table that holds the tiles, so the Z keywords are read
// for the image itself.
int GetHuxImagePlanCount(const hux_propertylist* propertylist) {
  if (propertylist == nullptr) return -1;
  const bool compressed = isTileCompressed(propertylist);
  switch (intKeyword(propertylist, compressed ? "ZNAXIS" : "NAXIS", -1)) {
    case 1:
      return 0;
    case 2:
      return 1;
    case 3:
      // If the length of the third axis is missing the result is 0, the same as for one axis, not
      // -1.
      return intKeyword(propertylist, compressed ? "ZNAXIS3" : "NAXIS3", 0);
    default:
      return -1;
  }
}

hux_wcs* GetHuxWcs(const hux_propertylist* propertylist) { return hux_wcs_new_from_propertylist(propertylist); }

int GetHuxImageBitPix(const hux_propertylist* propertylist) {
  // 0 is no valid BITPIX, so it can stand for a missing keyword. A compressed float image with
  // ZBITPIX = -32 and BITPIX = 8 returns -32, the type of the image and not of its table.
  const int zbitpix = intKeyword(propertylist, "ZBITPIX", 0);
  return zbitpix != 0 ? zbitpix : hux_propertylist_get_int(propertylist, "BITPIX");
}
