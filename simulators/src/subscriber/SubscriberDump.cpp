// FITS dumps of received images.
#include <vyx/VyxEncDecImage3D.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "SubscriberTexts.h"
#include "vyx/ImageBuffer.h"
#include "vyx/VyxLogger.h"
#include "vyx/VyxMemoryAccessorTypes.h"
#include "vyx/VyxSubscriberSimulator.h"
#include "vyx/imageIO.h"
#include "vyx/simulator/DumpFile.h"
#include "vyx/HuxHandles.h"
#include "vyx/simulator/SampleShape.h"

namespace vyx {

namespace {

// The FITS element type of a data type: BITPIX as the stream's elements, unsigned ones with the
// BZERO that FITS readers expect (32768, 2147483648).
hux_type FileTypeOf(uint32_t data_type) {
  switch (data_type) {
    case UINT8:
      return HUX_TYPE_UCHAR;
    case SINT16:
      return HUX_TYPE_SHORT;
    case UINT16:
      return HUX_TYPE_USHORT;
    case SINT32:
      return HUX_TYPE_INT;
    case UINT32:
      return HUX_TYPE_UINT;
    case FLOAT32:
      return HUX_TYPE_FLOAT;
    default:
      return HUX_TYPE_DOUBLE;
  }
}

}  // namespace

void VyxSubscriberSimulator::DumpAsFile(DataSample* sample, VyxEncDec* decoder) {
  if (!dump_data) return;
  const auto* cube = dynamic_cast<const VyxEncDecImage3D*>(decoder);
  const uint32_t bytes_per_pixel = decoder->get_bytes_per_pixel();
  const uint32_t data_type = decoder->get_data_type();
  const uint32_t width = cube != nullptr ? cube->get_number_pixels_x() : 0;
  const uint32_t height = cube != nullptr ? cube->get_number_pixels_y() : 0;
  const std::string problem =
      simulator::ImageShapeProblem(bytes_per_pixel, width, height, data_type, sample->data.size());
  if (!problem.empty()) {
    Log(VyxLogger::VYX_WARN, std::string(subscriber_texts::IMAGE_MODE) + ": sample " +
                                 std::to_string(sample->sample_id) + " not dumped: " + problem);
    return;
  }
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
  if (wrapped) {
    UnwrapHuxImage(image);
  } else {
    DeleteHuxImage(image);
  }
}

hux_propertylist* VyxSubscriberSimulator::loadWCSFromMetadata(VyxEncDec* decoder) {
  hux_propertylist* list = hux_propertylist_new();
  if (list == nullptr) return nullptr;
  const auto* cube = dynamic_cast<const VyxEncDecImage3D*>(decoder);
  const uint32_t dimensions = decoder->get_number_dimensions();
  hux_propertylist_append_bool(list, "SIMPLE", 1);
  hux_propertylist_append_int(list, "BITPIX", ImageBuffer::bitsPerPixelFromDataType(decoder->get_data_type()));
  hux_propertylist_append_int(list, "NAXIS", static_cast<int>(dimensions));
  hux_propertylist_append_int(list, "NAXIS1", cube != nullptr ? static_cast<int>(cube->get_number_pixels_x()) : 0);
  hux_propertylist_append_int(list, "NAXIS2", cube != nullptr ? static_cast<int>(cube->get_number_pixels_y()) : 0);
  if (dimensions == 3 && cube != nullptr) {
    hux_propertylist_append_int(list, "NAXIS3", static_cast<int>(cube->get_number_layers()));
  }
  ImageBuffer::addWCSItemsToPropList(list, decoder);
  return list;
}

hux_image* VyxSubscriberSimulator::createNewImageFromDataSample(DataSample* sample, int bytes_per_pixel,
                                                                int number_pixels_x, int number_pixels_y,
                                                                unsigned data_type, bool* wrapped) {
  const std::string prefix = "Create HUX image from sample data (";
  Log(VyxLogger::VYX_INFO, prefix + std::to_string(bytes_per_pixel) + " byte/pixel)");
  uint8_t* bytes = sample->data.data();
  *wrapped = data_type == SINT32 || data_type == FLOAT32 || data_type == FLOAT64;
  switch (data_type) {
    case UINT8:
      Log(VyxLogger::VYX_INFO, prefix + "1 byte/pixel unsigned integer)");
      return CreateHuxImage(number_pixels_x, number_pixels_y, bytes);
    case SINT16:
      Log(VyxLogger::VYX_INFO, prefix + "2 byte/pixel signed integer)");
      return CreateHuxImage(number_pixels_x, number_pixels_y, reinterpret_cast<int16_t*>(bytes));
    case SINT32:
      Log(VyxLogger::VYX_INFO, prefix + "4 byte/pixel signed integer)");
      return CreateHuxImage(number_pixels_x, number_pixels_y, reinterpret_cast<const int32_t*>(bytes));
    case FLOAT32:
      Log(VyxLogger::VYX_INFO, prefix + "4 byte/pixel float)");
      return CreateHuxImage(number_pixels_x, number_pixels_y, reinterpret_cast<const float*>(bytes));
    case FLOAT64:
      Log(VyxLogger::VYX_INFO, prefix + "8 byte/pixel double)");
      return CreateHuxImage(number_pixels_x, number_pixels_y, reinterpret_cast<const double*>(bytes));
    case UINT16:
      Log(VyxLogger::VYX_INFO, prefix + "2 byte/pixel unsigned integer)");
      return CreateHuxImage(number_pixels_x, number_pixels_y, reinterpret_cast<const uint16_t*>(bytes));
    case UINT32:
      Log(VyxLogger::VYX_INFO, prefix + "4 byte/pixel unsigned integer)");
      return CreateHuxImage(number_pixels_x, number_pixels_y, reinterpret_cast<const uint32_t*>(bytes));
    default:
      return nullptr;
  }
}

void VyxSubscriberSimulator::SaveDump(const hux_image* image, hux_propertylist* header, hux_type file_type,
                                      const std::string& timestamp, int32_t sample_id) {
  const std::string path = simulator::ReserveDumpFile(dump_folder, simulator::DumpFileStem(timestamp), sample_id);
  if (path.empty()) {
    Log(VyxLogger::VYX_ERROR, "VyxSubscriberSimulator: Could not create a dump file in " + dump_folder + ": " +
                                  std::error_code(errno, std::generic_category()).message());
    return;
  }
  if (!SaveHuxImageAs(image, path.c_str(), header, file_type)) {
    std::remove(path.c_str());
    const char* reason = hux_error_get_message();
    Log(VyxLogger::VYX_ERROR,
        "VyxSubscriberSimulator: Could not save " + path + ": " + (reason != nullptr ? reason : "unknown error"));
  }
}

}  // namespace vyx
