/*
 * Ties the IMAGE_3D record and message type to the shared codec templates. Encode takes a record
 * and Decode takes bytes, but both work on the same elements_ and meta_data_block, so the getters
 * serve producers and consumers alike.
 */
#include <vyx/VyxEncDecImage3D.h>

#include "ElementsCodec.h"

namespace vyx {

int VyxEncDecImage3D::Encode(const MetaDataElementsImage3D& elements) {
  return EncodeElements<MetaDataImage3D>(elements, elements_, meta_data_block);
}

int VyxEncDecImage3D::Decode(int length, std::vector<unsigned char> bytes) {
  return DecodeElements<MetaDataImage3D>(length, bytes, elements_, meta_data_block);
}

TopicId VyxEncDecImage3D::get_topic_id() const { return IMAGE_3D; }

uint32_t VyxEncDecImage3D::get_number_pixels_x() const { return elements_.number_pixels_x; }
uint32_t VyxEncDecImage3D::get_number_pixels_y() const { return elements_.number_pixels_y; }
int32_t VyxEncDecImage3D::get_binning_factor_x() const { return elements_.binning_factor_x; }
int32_t VyxEncDecImage3D::get_binning_factor_y() const { return elements_.binning_factor_y; }
uint32_t VyxEncDecImage3D::get_number_layers() const { return elements_.number_layers; }
uint32_t VyxEncDecImage3D::get_item_size() const { return elements_.item_size; }

// Both overrides return parts of elements_, which lets the base class read the common fields
// without knowing this kind's record type.
const ::MetaDataBase& VyxEncDecImage3D::baseElements() const { return elements_.meta_data_base; }
const ::WcsInformation& VyxEncDecImage3D::wcsElements() const { return elements_.wcs_info; }

}  // namespace vyx
