#include "vyx/simulator/FitsSampleEncoding.h"

#include <vyx/MetaData.pb.h>

#include <type_traits>

#include "vyx/SaturatingConversion.h"
#include "vyx/simulator/LittleEndian.h"

namespace vyx {
namespace simulator {

namespace {

const double UNSIGNED_16_ZERO = 32768.0;
const double UNSIGNED_32_ZERO = 2147483648.0;

double KeywordOr(const hux_propertylist* header, const char* name, double fallback) {
  if (header == nullptr || hux_propertylist_has(header, name) == 0) return fallback;
  return hux_propertylist_get_double(header, name);
}

bool IsUnsignedOffset(const hux_propertylist* header, double zero) {
  return KeywordOr(header, "BSCALE", 1.0) == 1.0 && KeywordOr(header, "BZERO", 0.0) == zero;
}

// Integer pixels keep their low bytes; real pixels are clamped into an integer element's range
// (not-a-number gives 0); real elements take the value.
template <class Element, class Source>
Element ConvertPixel(Source value) {
  if constexpr (std::is_floating_point<Element>::value) {
    return static_cast<Element>(value);
  } else if constexpr (std::is_integral<Source>::value) {
    return static_cast<Element>(static_cast<uint32_t>(value));
  } else {
    return TruncSaturated<Element>(static_cast<double>(value));
  }
}

template <class Element, class Source>
void AppendAs(const Source* pixels, size_t count, std::vector<unsigned char>& out) {
  out.reserve(out.size() + count * sizeof(Element));
  for (size_t i = 0; i < count; ++i) AppendLittleEndian(out, ConvertPixel<Element>(pixels[i]));
}

template <class Source>
void AppendConverted(const Source* pixels, size_t count, uint32_t data_type, std::vector<unsigned char>& out) {
  switch (data_type) {
    case UINT8:
      AppendAs<uint8_t>(pixels, count, out);
      break;
    case SINT16:
      AppendAs<int16_t>(pixels, count, out);
      break;
    case SINT32:
      AppendAs<int32_t>(pixels, count, out);
      break;
    case FLOAT32:
      AppendAs<float>(pixels, count, out);
      break;
    case FLOAT64:
      AppendAs<double>(pixels, count, out);
      break;
    case UINT16:
      AppendAs<uint16_t>(pixels, count, out);
      break;
    case UINT32:
      AppendAs<uint32_t>(pixels, count, out);
      break;
    default:
      break;
  }
}

}  // namespace

PixelEncoding EncodingOf(const hux_propertylist* header, const hux_image* image) {
  const int bitpix = header != nullptr ? hux_propertylist_get_int(header, "BITPIX") : 0;
  switch (hux_image_get_type(image)) {
    case HUX_TYPE_INT:
      if (bitpix == 16 && IsUnsignedOffset(header, UNSIGNED_16_ZERO)) return {2, UINT16};
      if (bitpix == 8) return {1, UINT8};
      if (bitpix == 16) return {2, SINT16};
      return {4, SINT32};
    case HUX_TYPE_DOUBLE:
      if (bitpix == 32 && IsUnsignedOffset(header, UNSIGNED_32_ZERO)) return {4, UINT32};
      return {8, FLOAT64};
    default:
      return {4, FLOAT32};
  }
}

void AppendPixels(const hux_image* image, const PixelEncoding& encoding, std::vector<unsigned char>& out) {
  const hux_size width = hux_image_get_size_x(image);
  const hux_size height = hux_image_get_size_y(image);
  if (width <= 0 || height <= 0) return;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  switch (hux_image_get_type(image)) {
    case HUX_TYPE_INT:
      AppendConverted(hux_image_get_data_int_const(image), count, encoding.data_type, out);
      break;
    case HUX_TYPE_FLOAT:
      AppendConverted(hux_image_get_data_float_const(image), count, encoding.data_type, out);
      break;
    case HUX_TYPE_DOUBLE:
      AppendConverted(hux_image_get_data_double_const(image), count, encoding.data_type, out);
      break;
    default:
      break;
  }
}

}  // namespace simulator
}  // namespace vyx
