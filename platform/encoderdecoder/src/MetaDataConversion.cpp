/*
 * Copies metadata field by field between the plain records and the protobuf messages, in both
 * directions. The overloads of ToMessage and FromMessage let the shared encode and decode
 * templates pick the right pair from the types alone. Each delegates the common part to the base
 * helpers, and the two image kinds also use the world-coordinate helpers. No value is checked or
 * converted on purpose here; size limits and damaged input are handled where the block is written
 * and read. A new field has to be added in both directions, or it is silently lost on one side.
 */
#include "MetaDataConversion.h"

namespace vyx {

namespace {

// Two types share the name MetaDataBase: the record in the global namespace and the message in
// vyx. The explicit qualifiers keep them apart, since an unqualified name here would mean the
// message.
void BaseToMessage(const ::MetaDataBase& elements, vyx::MetaDataBase& message) {
  message.set_bytes_per_pixel(elements.bytes_per_pixel);
  message.set_number_dimensions(elements.number_dimensions);
  message.set_utc_timestamp(elements.utc_timestamp);
  message.set_complete_flag(elements.complete_flag);
  message.set_last_segment(elements.last_segment);
  message.set_byte_order_little_endian(elements.byte_order_little_endian);
  message.set_data_type(elements.data_type);
  message.set_description(elements.description);
}

// Mirrors BaseToMessage and overwrites every field listed there, so nothing of the record's
// earlier base values survives among them.
void BaseFromMessage(const vyx::MetaDataBase& message, ::MetaDataBase& elements) {
  elements.bytes_per_pixel = message.bytes_per_pixel();
  elements.number_dimensions = message.number_dimensions();
  elements.utc_timestamp = message.utc_timestamp();
  elements.complete_flag = message.complete_flag();
  elements.last_segment = message.last_segment();
  elements.byte_order_little_endian = message.byte_order_little_endian();
  elements.data_type = message.data_type();
  elements.description = message.description();
}

// Copies all values as they are; the pixel scale with rotation and the cd matrix are both carried,
// with no check that they agree.
void WcsToMessage(const ::WcsInformation& elements, vyx::WcsInformation& message) {
  message.set_reference_point_x(elements.reference_point_x);
  message.set_reference_point_y(elements.reference_point_y);
  message.set_ra_reference_point(elements.ra_reference_point);
  message.set_dec_reference_point(elements.dec_reference_point);
  message.set_arcsec_pixel_x(elements.arcsec_pixel_x);
  message.set_arcsec_pixel_y(elements.arcsec_pixel_y);
  message.set_rotation_x_axis(elements.rotation_x_axis);
  message.set_cd1_1(elements.cd1_1);
  message.set_cd1_2(elements.cd1_2);
  message.set_cd2_1(elements.cd2_1);
  message.set_cd2_2(elements.cd2_2);
  message.set_epoch_equinox(elements.epoch_equinox);
  message.set_type_1(elements.type_1);
  message.set_type_2(elements.type_2);
}

// Called only when the message holds world coordinates, because it overwrites the record without
// looking at which fields are present.
void WcsFromMessage(const vyx::WcsInformation& message, ::WcsInformation& elements) {
  elements.reference_point_x = message.reference_point_x();
  elements.reference_point_y = message.reference_point_y();
  elements.ra_reference_point = message.ra_reference_point();
  elements.dec_reference_point = message.dec_reference_point();
  elements.arcsec_pixel_x = message.arcsec_pixel_x();
  elements.arcsec_pixel_y = message.arcsec_pixel_y();
  elements.rotation_x_axis = message.rotation_x_axis();
  elements.cd1_1 = message.cd1_1();
  elements.cd1_2 = message.cd1_2();
  elements.cd2_1 = message.cd2_1();
  elements.cd2_2 = message.cd2_2();
  elements.epoch_equinox = message.epoch_equinox();
  elements.type_1 = message.type_1();
  elements.type_2 = message.type_2();
}

}  // namespace

void ToMessage(const MetaDataElementsImage2D& elements, MetaDataImage2D& message) {
  // The mutable accessor creates the sub-message if needed and marks it as present, so the base
  // part is always part of the encoded block.
  BaseToMessage(elements.meta_data_base, *message.mutable_meta_data_base());
  message.set_number_pixels_x(elements.number_pixels_x);
  message.set_number_pixels_y(elements.number_pixels_y);
  message.set_binning_factor_x(elements.binning_factor_x);
  message.set_binning_factor_y(elements.binning_factor_y);
  message.set_first_pixel_x(elements.first_pixel_x);
  message.set_first_pixel_y(elements.first_pixel_y);
  message.set_number_chunks_x(elements.number_chunks_x);
  message.set_number_chunks_y(elements.number_chunks_y);
  message.set_image_id(elements.image_id);
  // Written even when the record's coordinates are all zero. A message made here therefore always
  // reports has_wcs_info() as true, and decoding it gives the zeros back.
  WcsToMessage(elements.wcs_info, *message.mutable_wcs_info());
}

// Layers and item size take the place of the first pixel, chunk counts and image id of the 2D
// kind, which have no counterpart here.
void ToMessage(const MetaDataElementsImage3D& elements, MetaDataImage3D& message) {
  BaseToMessage(elements.meta_data_base, *message.mutable_meta_data_base());
  message.set_number_pixels_x(elements.number_pixels_x);
  message.set_number_pixels_y(elements.number_pixels_y);
  message.set_binning_factor_x(elements.binning_factor_x);
  message.set_binning_factor_y(elements.binning_factor_y);
  message.set_number_layers(elements.number_layers);
  message.set_item_size(elements.item_size);
  WcsToMessage(elements.wcs_info, *message.mutable_wcs_info());
}

// This kind has no world coordinates; the array's shape is passed on as text and not parsed.
void ToMessage(const MetaDataElementsBinaryxD& elements, MetaDataBinaryxD& message) {
  BaseToMessage(elements.meta_data_base, *message.mutable_meta_data_base());
  message.set_array_dimensions(elements.array_dimensions);
  message.set_configuration_map_name(elements.configuration_map_name);
  message.set_labels(elements.labels);
}

void FromMessage(const MetaDataImage2D& message, MetaDataElementsImage2D& elements) {
  // Needs no presence check: protobuf returns a default instance for an absent sub-message, so the
  // base fields would then get default values.
  BaseFromMessage(message.meta_data_base(), elements.meta_data_base);
  elements.number_pixels_x = message.number_pixels_x();
  elements.number_pixels_y = message.number_pixels_y();
  elements.binning_factor_x = message.binning_factor_x();
  elements.binning_factor_y = message.binning_factor_y();
  elements.first_pixel_x = message.first_pixel_x();
  elements.first_pixel_y = message.first_pixel_y();
  elements.number_chunks_x = message.number_chunks_x();
  elements.number_chunks_y = message.number_chunks_y();
  elements.image_id = message.image_id();
  // Without this check an absent part would be read as protobuf defaults and overwrite the record.
  // Skipping it keeps what the record holds, which is its initial state because DecodeElements
  // resets it first.
  if (message.has_wcs_info()) {
    WcsFromMessage(message.wcs_info(), elements.wcs_info);
  }
}

void FromMessage(const MetaDataImage3D& message, MetaDataElementsImage3D& elements) {
  BaseFromMessage(message.meta_data_base(), elements.meta_data_base);
  elements.number_pixels_x = message.number_pixels_x();
  elements.number_pixels_y = message.number_pixels_y();
  elements.binning_factor_x = message.binning_factor_x();
  elements.binning_factor_y = message.binning_factor_y();
  elements.number_layers = message.number_layers();
  elements.item_size = message.item_size();
  // Same rule as for the 2D kind: absent coordinates leave wcs_info untouched.
  if (message.has_wcs_info()) {
    WcsFromMessage(message.wcs_info(), elements.wcs_info);
  }
}

// Replaces the base and all three texts, so an empty text in the message clears the one in the
// record.
void FromMessage(const MetaDataBinaryxD& message, MetaDataElementsBinaryxD& elements) {
  BaseFromMessage(message.meta_data_base(), elements.meta_data_base);
  elements.array_dimensions = message.array_dimensions();
  elements.configuration_map_name = message.configuration_map_name();
  elements.labels = message.labels();
}

}  // namespace vyx
