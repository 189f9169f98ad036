/*
 * Connects the IMAGE_2D record and message type to the shared encode and decode templates. Either
 * call works on elements_ and meta_data_block together, and the getters, including those the base
 * class answers through baseElements and wcsElements, read from elements_.
 */
#include <vyx/VyxEncDecImage2D.h>

#include "ElementsCodec.h"

namespace vyx {

int VyxEncDecImage2D::Encode(const MetaDataElementsImage2D& elements) {
  return EncodeElements<MetaDataImage2D>(elements, elements_, meta_data_block);
}

int VyxEncDecImage2D::Decode(int length, std::vector<unsigned char> bytes) {
  return DecodeElements<MetaDataImage2D>(length, bytes, elements_, meta_data_block);
}

TopicId VyxEncDecImage2D::get_topic_id() const { return IMAGE_2D; }

uint32_t VyxEncDecImage2D::get_number_pixels_x() const { return elements_.number_pixels_x; }
uint32_t VyxEncDecImage2D::get_number_pixels_y() const { return elements_.number_pixels_y; }
// Binning factors are signed, unlike the pixel counts, so a negative value such as -2 must come
// back unchanged.
int32_t VyxEncDecImage2D::get_binning_factor_x() const { return elements_.binning_factor_x; }
int32_t VyxEncDecImage2D::get_binning_factor_y() const { return elements_.binning_factor_y; }
uint32_t VyxEncDecImage2D::get_first_pixel_x() const { return elements_.first_pixel_x; }
uint32_t VyxEncDecImage2D::get_first_pixel_y() const { return elements_.first_pixel_y; }
uint32_t VyxEncDecImage2D::get_number_chunks_x() const { return elements_.number_chunks_x; }
uint32_t VyxEncDecImage2D::get_number_chunks_y() const { return elements_.number_chunks_y; }
uint32_t VyxEncDecImage2D::get_image_id() const { return elements_.image_id; }

const ::MetaDataBase& VyxEncDecImage2D::baseElements() const { return elements_.meta_data_base; }
// The reference points into this object: it lives no longer than the object and shows new values
// after the next Encode or Decode.
const ::WcsInformation& VyxEncDecImage2D::wcsElements() const { return elements_.wcs_info; }

}  // namespace vyx
