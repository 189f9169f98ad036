#ifndef VYX_METADATA_ELEMENTS_H
#define VYX_METADATA_ELEMENTS_H

// Input records of the metadata encoder: one per sample kind, fields named and ordered as in
// "MetaData.proto". A default-constructed record is zeroed with empty texts.

#include <cstdint>
#include <string>

struct MetaDataBase {
  uint32_t bytes_per_pixel = 0;
  uint32_t number_dimensions = 0;
  std::string utc_timestamp;  // left empty by producers: Encode stamps the time
  bool complete_flag = false;
  bool last_segment = false;
  bool byte_order_little_endian = false;
  uint32_t data_type = 0;  // a vyx::DataType value
  std::string description;
};

struct WcsInformation {
  float reference_point_x = 0.0f;
  float reference_point_y = 0.0f;
  float ra_reference_point = 0.0f;
  float dec_reference_point = 0.0f;
  float arcsec_pixel_x = 0.0f;
  float arcsec_pixel_y = 0.0f;
  float rotation_x_axis = 0.0f;
  float cd1_1 = 0.0f;
  float cd1_2 = 0.0f;
  float cd2_1 = 0.0f;
  float cd2_2 = 0.0f;
  float epoch_equinox = 0.0f;
  std::string type_1;
  std::string type_2;
};

struct MetaDataElementsImage2D {
  MetaDataBase meta_data_base;
  uint32_t number_pixels_x = 0;
  uint32_t number_pixels_y = 0;
  int32_t binning_factor_x = 0;
  int32_t binning_factor_y = 0;
  uint32_t first_pixel_x = 0;
  uint32_t first_pixel_y = 0;
  uint32_t number_chunks_x = 0;
  uint32_t number_chunks_y = 0;
  uint32_t image_id = 0;
  WcsInformation wcs_info;
};

struct MetaDataElementsImage3D {
  MetaDataBase meta_data_base;
  uint32_t number_pixels_x = 0;
  uint32_t number_pixels_y = 0;
  int32_t binning_factor_x = 0;
  int32_t binning_factor_y = 0;
  uint32_t number_layers = 0;
  uint32_t item_size = 0;
  WcsInformation wcs_info;
};

struct MetaDataElementsBinaryxD {
  MetaDataBase meta_data_base;
  std::string array_dimensions;  // e.g. "10,20,8,42"
  std::string configuration_map_name;
  std::string labels;
};

#endif
