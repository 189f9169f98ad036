/*
 * Turns plain metadata records into encoded samples that tests can hand to a buffer. A test builds
 * a record with Image2D, Image3D or BinaryxD, adjusts its fields, and passes it with raw bytes
 * from Bytes to the Sample overload for that type. Sample runs the matching encoder and lets
 * MakeSample pack the block and data under the right topic. The record's sizes and the data's
 * length are not compared, so a test can pair them as it likes.
 */
#ifndef VYX_IMAGELIBS_TESTS_SAMPLE_BUILDER_H
#define VYX_IMAGELIBS_TESTS_SAMPLE_BUILDER_H

// Samples as a subscriber receives them, built from the encoder's input records.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "vyx/MetaDataElements.h"
#include "vyx/VyxConstants.h"
#include "vyx/VyxEncDecBinaryxD.h"
#include "vyx/VyxEncDecImage2D.h"
#include "vyx/VyxEncDecImage3D.h"
#include "vyx/VyxMemoryAccessorTypes.h"

namespace vyx {
namespace test {

// The table is indexed by the numeric data type, so its order must follow the type constants: type
// 4 gives 8 bytes. Types from 7 up give 0 instead of reading past the end.
inline uint32_t WidthOf(uint32_t data_type) {
  static const uint32_t widths[] = {1, 2, 4, 4, 8, 2, 4};
  return data_type < 7 ? widths[data_type] : 0;
}

// The timestamp stays unset here, so the encode step fills in the current time.
inline ::MetaDataBase Base(uint32_t data_type, uint32_t dimensions) {
  ::MetaDataBase base;
  base.bytes_per_pixel = WidthOf(data_type);
  base.number_dimensions = dimensions;
  base.complete_flag = true;
  base.last_segment = true;
  base.byte_order_little_endian = true;
  base.data_type = data_type;
  base.description = "test";
  return base;
}

// A whole w x h image of one chunk.
inline MetaDataElementsImage2D Image2D(uint32_t data_type, uint32_t w, uint32_t h) {
  MetaDataElementsImage2D record;
  record.meta_data_base = Base(data_type, 2);
  record.number_pixels_x = w;
  record.number_pixels_y = h;
  record.binning_factor_x = record.binning_factor_y = 1;
  record.number_chunks_x = record.number_chunks_y = 1;
  return record;
}

// The dimension count follows the layers: 1 layer is declared as 2 dimensions, 4 layers as 3.
inline MetaDataElementsImage3D Image3D(uint32_t data_type, uint32_t w, uint32_t h, uint32_t layers) {
  MetaDataElementsImage3D record;
  record.meta_data_base = Base(data_type, layers > 1 ? 3 : 2);
  record.number_pixels_x = w;
  record.number_pixels_y = h;
  record.binning_factor_x = record.binning_factor_y = 1;
  record.number_layers = layers;
  record.item_size = 1;
  return record;
}

// The base always declares 1 dimension; the real shape travels in the dimensions text.
inline MetaDataElementsBinaryxD BinaryxD(uint32_t data_type, const std::string& dimensions,
                                         const std::string& map_name) {
  MetaDataElementsBinaryxD record;
  record.meta_data_base = Base(data_type, 1);
  record.array_dimensions = dimensions;
  record.configuration_map_name = map_name;
  record.labels = "test";
  return record;
}

// Element values in the given byte order.
template <typename T>
std::vector<uint8_t> Bytes(const std::vector<T>& values, bool big_endian = false) {
  std::vector<uint8_t> bytes(values.size() * sizeof(T));
  std::memcpy(bytes.data(), values.data(), bytes.size());
  if (big_endian) {
    // Reverses each element in place, which gives big-endian bytes on a little-endian host: 01 02
    // 03 04 becomes 04 03 02 01.
    for (std::size_t i = 0; i < bytes.size(); i += sizeof(T)) {
      std::reverse(bytes.begin() + i, bytes.begin() + i + sizeof(T));
    }
  }
  return bytes;
}

// A sample with the metadata block in a 1024-byte buffer and the data at the start of a buffer of
// buffer_size bytes (at least the data's size).
inline std::unique_ptr<DataSample> MakeSample(int32_t topic_id, const std::vector<unsigned char>& meta_data,
                                              const std::vector<uint8_t>& data, std::size_t buffer_size = 0) {
  // The constructor gets the encoded length, not the padded one, and a data size never below
  // data.size(), since the copy further down writes that many bytes.
  std::unique_ptr<DataSample> sample(new DataSample(1, static_cast<int32_t>(meta_data.size()),
                                                    static_cast<int32_t>(std::max(buffer_size, data.size()))));
  sample->topic_id = topic_id;
  // Zeroes the whole block first, so the bytes after the encoded metadata are known padding.
  sample->meta_data.assign(META_DATA_LENGTH, 0);
  std::copy(meta_data.begin(), meta_data.end(), sample->meta_data.begin());
  std::copy(data.begin(), data.end(), sample->data.begin());
  return sample;
}

// Kind cannot be deduced and must be named by the caller; Record follows from the argument.
template <typename Kind, typename Record>
std::vector<unsigned char> Encoded(const Record& record) {
  Kind encoder;
  encoder.Encode(record);
  return encoder.get_meta_data();
}

inline std::unique_ptr<DataSample> Sample(const MetaDataElementsImage2D& record, const std::vector<uint8_t>& data,
                                          std::size_t buffer_size = 0) {
  return MakeSample(IMAGE_2D, Encoded<VyxEncDecImage2D>(record), data, buffer_size);
}

inline std::unique_ptr<DataSample> Sample(const MetaDataElementsImage3D& record, const std::vector<uint8_t>& data,
                                          std::size_t buffer_size = 0) {
  return MakeSample(IMAGE_3D, Encoded<VyxEncDecImage3D>(record), data, buffer_size);
}

inline std::unique_ptr<DataSample> Sample(const MetaDataElementsBinaryxD& record, const std::vector<uint8_t>& data,
                                          std::size_t buffer_size = 0) {
  return MakeSample(BINARY_xD, Encoded<VyxEncDecBinaryxD>(record), data, buffer_size);
}

}  // namespace test
}  // namespace vyx

#endif
