// Array samples shown through configuration maps, the active maps and their look-ups.
#include <boost/property_tree/ptree.hpp>
#include <hux/hux.h>

#include <cmath>
#include <vector>

#include "SampleGeometry.h"
#include "SampleTypes.h"
#include "vyx/ConfigurationMaps.h"
#include "vyx/ImageBuffer.h"
#include "vyx/InformationMaps.h"
#include "vyx/VyxEncDecBinaryxD.h"
#include "vyx/VyxLogger.h"
#include "vyx/VyxMemoryAccessorTypes.h"
#include "vyx/imageIO.h"

namespace vyx {

namespace {

// The integer part of a map value, or 0 when it is not finite or not in 1 .. limit.
int64_t mapIndex(double value, int64_t limit) {
  // Written as a negated range so that NaN, which fails every comparison, also gives 0. With limit
  // 10, a value of 10.7 gives 10, while 0.9 and 11 give 0.
  if (!(value >= 1.0 && value < static_cast<double>(limit) + 1.0)) return 0;
  return static_cast<int64_t>(value);
}

}  // namespace

// Builds the header from the array's dimensions: entries 4 and 3 become NAXIS1 = 4 and NAXIS2 = 3.
void ImageBuffer::loadWCSFromMetadata(const VyxEncDecBinaryxD& decoder) {
  hux_propertylist* list = newHeader(decoder);
  if (list != nullptr) {
    const std::vector<std::string> entries = detail::SplitDimensions(decoder.get_array_dimensions());
    for (std::size_t n = 0; n < entries.size(); ++n) {
      int64_t value = 0;
      // The limit is int's maximum because the value is stored as an int below.
      detail::ParseCount(entries[n], std::numeric_limits<int>::max(), &value);
      hux_propertylist_append_int(list, ("NAXIS" + std::to_string(n + 1)).c_str(), static_cast<int>(value));
    }
    addWCSItemsToPropList(list, &decoder);
  }
  // Runs for a null list too, so the slot's header is assigned in either case.
  assignPropListAndWcs(list);
}

// Records the segment state and timestamp, prepares the header and draws the array if it has one
// dimension. Arrays of more dimensions leave the image null, which fillFromSample takes as
// failure.
void ImageBuffer::handleMultiDim(DataSample& sample, const VyxEncDecBinaryxD& decoder,
                                 const detail::SampleGeometry& geometry) {
  logInfo("ImageBuffer: HandleMultiDim");
  const uint32_t number_dimensions = decoder.get_number_dimensions();
  const std::string map_name = decoder.get_configuration_map_name();
  const uint32_t data_type = decoder.get_data_type();
  last_segment = decoder.get_last_segment();
  last_timestamp = decoder.get_utc_timestamp();
  first_segment_received = true;

  logMetaDataBinaryxD(decoder);
  loadWCSFromMetadata(decoder);
  // Without this, an image left in the slot from an earlier sample would pass as the result of
  // this one.
  nextSlot().image.reset();
  if (number_dimensions == 1) handleSingleDim(sample, map_name, geometry.elements, data_type);
}

// An array without a map name is kept as a plain vector; one with a name is drawn through the
// configuration map of that name.
void ImageBuffer::handleSingleDim(DataSample& sample, const std::string& map_name, int64_t elements,
                                  uint32_t data_type) {
  if (map_name.empty()) {
    internal_vector.reset(hux_vector_new(elements));
    double* values = hux_vector_get_data(internal_vector.get());
    // The loop is skipped when the vector offers no data to write to.
    for (int64_t i = 0; values != nullptr && i < elements; ++i) {
      values[i] = detail::ElementAsDouble(sample.data.data(), i, data_type);
    }
    return;
  }
  logInfo("Try to load configuration map: " + map_name);
  // Both maps are found by the same name and stay active for later look-ups by position. A missing
  // information map is tolerated, but without a configuration map there is nothing to draw and the
  // image stays null.
  actual_configuration_map = configuration_maps->get_ConfigurationMap(map_name);
  actual_information_map = information_maps->get_InformationMap(map_name);
  if (actual_configuration_map == nullptr) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR, "Error loading configuration map: " + map_name);
    return;
  }
  applyConfigMap(sample, actual_configuration_map, elements, data_type);
}

// Draws the array in the shape of the map, whose pixels hold element numbers counted from 1. A map
// pixel of 3 shows values[2], several pixels may show the same element, and a number outside 1 to
// elements gives 0.
void ImageBuffer::applyConfigMap(const DataSample& sample, const hux_image* map, int64_t elements, uint32_t data_type) {
  Slot& next = nextSlot();
  const int width = static_cast<int>(hux_image_get_size_x(map));
  const int height = static_cast<int>(hux_image_get_size_y(map));
  next.image_width = width;
  next.image_height = height;
  logInfo("Configuration map dimensions: " + std::to_string(width) + " x " + std::to_string(height));

  // Each element is converted once, however many map pixels show it.
  std::vector<double> values(static_cast<std::size_t>(elements));
  for (int64_t i = 0; i < elements; ++i) {
    values[static_cast<std::size_t>(i)] = detail::ElementAsDouble(sample.data.data(), i, data_type);
  }
  std::vector<int16_t> pixels;
  pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  // The map is read row by row with positions from 1, so pixels fills in the order x fastest,
  // beginning with y = 1.
  for (int y = 1; y <= height; ++y) {
    for (int x = 1; x <= width; ++x) {
      const int64_t index = mapIndex(hux_image_get(map, x, y, nullptr), elements);
      pixels.push_back(index == 0 ? int16_t(0) : detail::ElementToPixel16(values[index - 1]));
    }
  }
  next.image.reset(CreateHuxImage(width, height, pixels.data()));
}

// True means that loading was carried out; the outcome of the load itself is not examined here.
bool ImageBuffer::LoadConfigurationMaps(std::string configuration_map_source) {
  if (!configuration_maps) return false;
  std::lock_guard<std::mutex> lock(mtx);
  configuration_maps->LoadConfigurationMaps(configuration_map_source);
  return true;
}

bool ImageBuffer::LoadInformationMaps(std::string information_map_source) {
  if (!information_maps) return false;
  std::lock_guard<std::mutex> lock(mtx);
  information_maps->LoadInformationMaps(information_map_source);
  return true;
}

// An unknown name also clears the active map, so the former one is no longer used. The active
// information map does not change.
bool ImageBuffer::LoadActualConfigurationMap(std::string configuration_map_name) {
  std::lock_guard<std::mutex> lock(mtx);
  actual_configuration_map = configuration_maps->get_ConfigurationMap(configuration_map_name);
  if (actual_configuration_map == nullptr) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR,
                             "Could not load configuration map: " + configuration_map_name);
    return false;
  }
  logInfo("Successfully loaded configuration map: " + configuration_map_name);
  return true;
}

// Takes the lock and leaves the work to configurationMapValue, which expects it to be held.
// get_TextInformation needs that unlocked form, since locking mtx twice in one thread would block.
bool ImageBuffer::get_ConfigurationMap_Value(double x, double y, double* value) const {
  std::lock_guard<std::mutex> lock(mtx);
  return configurationMapValue(x, y, value);
}

// Coordinates lose their fraction, so 12.9 reads pixel 12. They are bounded before the conversion
// because converting a double too large for the integer type is undefined.
bool ImageBuffer::configurationMapValue(double x, double y, double* value) const {
  *value = 0.0;
  if (actual_configuration_map == nullptr) return false;
  // Positions outside the map (and values that are no numbers) are read as rejected.
  if (!(std::fabs(x) < 2147483648.0 && std::fabs(y) < 2147483648.0)) return false;
  int rejected = 0;
  *value = hux_image_get(actual_configuration_map, static_cast<hux_size>(x), static_cast<hux_size>(y), &rejected);
  // For a rejected pixel the result is false, though value may hold what was read.
  return rejected == 0;
}

// One lock covers both look-ups, so the pixel value and its text come from the same pair of maps.
std::list<std::string> ImageBuffer::get_TextInformation(double x, double y) const {
  std::lock_guard<std::mutex> lock(mtx);
  double value = 0.0;
  if (!configurationMapValue(x, y, &value)) return std::list<std::string>();
  return textInformationForValue(value);
}

std::list<std::string> ImageBuffer::get_TextInformationForValue(double value) const {
  std::lock_guard<std::mutex> lock(mtx);
  return textInformationForValue(value);
}

// The first line is the value's integer part, followed by the matching entry's details as "name =
// text". A value of 17.8 gives "17" and then the details of the entry whose Value is 17. Needs mtx
// held.
std::list<std::string> ImageBuffer::textInformationForValue(double value) const {
  std::list<std::string> lines;
  // NaN and values too large for int give an empty list, without even the key line.
  if (!(std::fabs(value) < 2147483648.0)) return lines;
  const int key = static_cast<int>(value);
  lines.push_back(std::to_string(key));
  // A missing information map, or one without the expected nodes, still yields the key line.
  if (actual_information_map == nullptr) return lines;

  const auto values = actual_information_map->get_child_optional("Values");
  if (!values) return lines;
  const auto entries = values->get_child_optional("Entry");
  if (!entries) return lines;
  for (const auto& entry : *entries) {
    const boost::optional<int> entry_value = entry.second.get_optional<int>("Value");
    // Entries whose Value is absent or no integer are passed over.
    if (!entry_value || *entry_value != key) continue;
    const auto information = entry.second.get_child_optional("Information");
    if (information) {
      for (const auto& element : *information) {
        // Information is read two levels deep: its children are only containers, and their members
        // supply the names and texts.
        for (const auto& member : element.second) {
          lines.push_back(member.first + " = " + member.second.data());
        }
      }
    }
    // The first entry with the key ends the search, even when it has no Information, so later
    // duplicates are ignored.
    break;
  }
  return lines;
}

}  // namespace vyx
