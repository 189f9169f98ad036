// FITS dumps of received images.
#include <vyx/VyxEncDecImage3D.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <system_error>
#include <type_traits>

#include "SubscriberTexts.h"
#include "vyx/ImageBuffer.h"
#include "vyx/VyxLogger.h"
#include "vyx/VyxMemoryAccessorTypes.h"
#include "vyx/VyxSubscriberSimulator.h"
#include "vyx/imageIO.h"
#include "vyx/simulator/DumpFile.h"
#include "vyx/simulator/ElementType.h"
#include "vyx/HuxHandles.h"
#include "vyx/simulator/SampleShape.h"

namespace vyx {

namespace {

// The FITS element type a dump writes for a stream's element type: BITPIX as the elements,
// unsigned ones with the BZERO that FITS readers expect (32768, 2147483648).
template <class Element>
struct FitsFileType;
// FitsFileType has no general definition, so an element type without an entry here stops the build
// in FileTypeOf instead of producing a file of the wrong type. A newly supported element type
// needs its own line.
template <>
struct FitsFileType<uint8_t> : std::integral_constant<hux_type, HUX_TYPE_UCHAR> {};
template <>
struct FitsFileType<int16_t> : std::integral_constant<hux_type, HUX_TYPE_SHORT> {};
template <>
struct FitsFileType<uint16_t> : std::integral_constant<hux_type, HUX_TYPE_USHORT> {};
template <>
struct FitsFileType<int32_t> : std::integral_constant<hux_type, HUX_TYPE_INT> {};
template <>
struct FitsFileType<uint32_t> : std::integral_constant<hux_type, HUX_TYPE_UINT> {};
template <>
struct FitsFileType<float> : std::integral_constant<hux_type, HUX_TYPE_FLOAT> {};
template <>
struct FitsFileType<double> : std::integral_constant<hux_type, HUX_TYPE_DOUBLE> {};

// Only the type of the lambda's argument matters; its value is not used. The result stays
// HUX_TYPE_INVALID if the lambda is not called for this data_type.
hux_type FileTypeOf(uint32_t data_type) {
  hux_type type = HUX_TYPE_INVALID;
  simulator::WithElementType(data_type, [&type](auto element) { type = FitsFileType<decltype(element)>::value; });
  return type;
}

// "signed integer", "unsigned integer", "float" or "double".
template <class Element>
const char* ElementWords() {
  // Float has to be tested first: the next test accepts any floating-point type and calls it
  // double.
  if constexpr (std::is_same<Element, float>::value) return "float";
  if constexpr (std::is_floating_point<Element>::value) return "double";
  return std::is_signed<Element>::value ? "signed integer" : "unsigned integer";
}

}  // namespace

// Checks the shape, builds header and image, saves them and then releases the image in the way it
// was made. A sample that fails the shape check or yields no image is logged and left without a
// file.
void VyxSubscriberSimulator::DumpAsFile(DataSample* sample, VyxEncDec* decoder) {
  if (!dump_data) return;
  // The cast gives null for a decoder that is not a 3D image decoder. Width and height are then 0
  // and go into the shape check like that.
  const auto* cube = dynamic_cast<const VyxEncDecImage3D*>(decoder);
  const uint32_t bytes_per_pixel = decoder->get_bytes_per_pixel();
  const uint32_t data_type = decoder->get_data_type();
  const uint32_t width = cube != nullptr ? cube->get_number_pixels_x() : 0;
  const uint32_t height = cube != nullptr ? cube->get_number_pixels_y() : 0;
  // Has to come before the image is made, because createNewImageFromDataSample takes the sizes on
  // trust and reads the sample's bytes through a typed pointer.
  const std::string problem =
      simulator::ImageShapeProblem(bytes_per_pixel, width, height, data_type, sample->data.size());
  if (!problem.empty()) {
    Log(VyxLogger::VYX_WARN, std::string(subscriber_texts::IMAGE_MODE) + ": sample " +
                                 std::to_string(sample->sample_id) + " not dumped: " + problem);
    return;
  }
  // The smart pointer owns the list, so the early return below needs no cleanup. A missing header
  // is only logged, and SaveDump then receives null for it.
  const HuxPropertyListPtr header(loadWCSFromMetadata(decoder));
  if (!header) Log(VyxLogger::VYX_INFO, "Could not load property list");
  bool wrapped = false;
  hux_image* image = createNewImageFromDataSample(sample, static_cast<int>(bytes_per_pixel), static_cast<int>(width),
                                                  static_cast<int>(height), data_type, &wrapped);
  if (image == nullptr) {
    Log(VyxLogger::VYX_ERROR, std::string(subscriber_texts::IMAGE_MODE) + ": sample " +
                                  std::to_string(sample->sample_id) + " not dumped: no image made of its data");
    return;
  }
  SaveDump(image, header.get(), FileTypeOf(data_type), decoder->get_utc_timestamp(), sample->sample_id);
  // A wrapped image uses the buffer that sample->data still owns, so only the image around it may
  // go. An image with copied pixels owns them and is deleted whole.
  if (wrapped) {
    UnwrapHuxImage(image);
  } else {
    DeleteHuxImage(image);
  }
}

// The caller takes ownership of the returned list; null means it could not be created.
hux_propertylist* VyxSubscriberSimulator::loadWCSFromMetadata(VyxEncDec* decoder) {
  hux_propertylist* list = hux_propertylist_new();
  if (list == nullptr) return nullptr;
  const auto* cube = dynamic_cast<const VyxEncDecImage3D*>(decoder);
  const uint32_t dimensions = decoder->get_number_dimensions();
  // FITS wants SIMPLE, BITPIX, NAXIS and the NAXISn keywords first and in this order, so the WCS
  // items are appended after them.
  hux_propertylist_append_bool(list, "SIMPLE", 1);
  hux_propertylist_append_int(list, "BITPIX", ImageBuffer::bitsPerPixelFromDataType(decoder->get_data_type()));
  hux_propertylist_append_int(list, "NAXIS", static_cast<int>(dimensions));
  hux_propertylist_append_int(list, "NAXIS1", cube != nullptr ? static_cast<int>(cube->get_number_pixels_x()) : 0);
  hux_propertylist_append_int(list, "NAXIS2", cube != nullptr ? static_cast<int>(cube->get_number_pixels_y()) : 0);
  // NAXIS3 is written only if the metadata names three dimensions; a cube with 4 layers gets
  // NAXIS3 = 4, and a flat image has no such keyword.
  if (dimensions == 3 && cube != nullptr) {
    hux_propertylist_append_int(list, "NAXIS3", static_cast<int>(cube->get_number_layers()));
  }
  ImageBuffer::addWCSItemsToPropList(list, decoder);
  return list;
}

// Expects that the caller has already compared the sizes with the length of the data. It also
// reports through wrapped how the image has to be released: true for a float stream, false for a
// uint16 one.
hux_image* VyxSubscriberSimulator::createNewImageFromDataSample(DataSample* sample, int bytes_per_pixel,
                                                                int number_pixels_x, int number_pixels_y,
                                                                unsigned data_type, bool* wrapped) {
  const std::string prefix = "Create HUX image from sample data (";
  Log(VyxLogger::VYX_INFO, prefix + std::to_string(bytes_per_pixel) + " byte/pixel)");
  uint8_t* bytes = sample->data.data();
  // Remains null if no element type matches or the image cannot be created, and the caller tests
  // for that.
  hux_image* image = nullptr;
  simulator::WithElementType(data_type, [&](auto element) {
    using Element = decltype(element);
    // The first log line gives the byte count from the metadata, this one the size of the type
    // chosen by data_type.
    Log(VyxLogger::VYX_INFO, prefix + std::to_string(sizeof(Element)) + " byte/pixel " + ElementWords<Element>() + ")");
    // CreateHuxImage wraps int32, float and double data as it is; it copies the others.
    *wrapped = std::is_same<Element, int32_t>::value || std::is_floating_point<Element>::value;
    image = CreateHuxImage(number_pixels_x, number_pixels_y, reinterpret_cast<Element*>(bytes));
  });
  return image;
}

// The file name is reserved first and the image then saved under it. Both failures are logged and
// not passed on, so the caller can release the image in any case.
void VyxSubscriberSimulator::SaveDump(const hux_image* image, hux_propertylist* header, hux_type file_type,
                                      const std::string& timestamp, int32_t sample_id) {
  const std::string path = simulator::ReserveDumpFile(dump_folder, simulator::DumpFileStem(timestamp), sample_id);
  if (path.empty()) {
    Log(VyxLogger::VYX_ERROR, "VyxSubscriberSimulator: Could not create a dump file in " + dump_folder + ": " +
                                  std::error_code(errno, std::generic_category()).message());
    return;
  }
  if (!SaveHuxImageAs(image, path.c_str(), header, file_type)) {
    // Takes the reserved file away again, so that a failed save does not leave an empty or partial
    // dump behind.
    std::remove(path.c_str());
    const char* reason = hux_error_get_message();
    Log(VyxLogger::VYX_ERROR,
        "VyxSubscriberSimulator: Could not save " + path + ": " + (reason != nullptr ? reason : "unknown error"));
  }
}

}  // namespace vyx
