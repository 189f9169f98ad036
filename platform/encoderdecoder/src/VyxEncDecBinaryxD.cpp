/*
 * Binds the BINARY_xD record and its message type to the shared codec templates, which work on
 * this object's elements_ and meta_data_block. The getters then read elements_, so they describe
 * the last Encode or Decode.
 */
#include <vyx/VyxEncDecBinaryxD.h>

#include "ElementsCodec.h"

namespace vyx {

int VyxEncDecBinaryxD::Encode(const MetaDataElementsBinaryxD& elements) {
  return EncodeElements<MetaDataBinaryxD>(elements, elements_, meta_data_block);
}

int VyxEncDecBinaryxD::Decode(int length, std::vector<unsigned char> bytes) {
  return DecodeElements<MetaDataBinaryxD>(length, bytes, elements_, meta_data_block);
}

TopicId VyxEncDecBinaryxD::get_topic_id() const { return BINARY_xD; }

std::string VyxEncDecBinaryxD::get_array_dimensions() const { return elements_.array_dimensions; }
std::string VyxEncDecBinaryxD::get_configuration_map_name() const { return elements_.configuration_map_name; }
std::string VyxEncDecBinaryxD::get_labels() const { return elements_.labels; }

const ::MetaDataBase& VyxEncDecBinaryxD::baseElements() const { return elements_.meta_data_base; }

const ::WcsInformation& VyxEncDecBinaryxD::wcsElements() const {
  // The caller gets a reference, so the zero record must outlive the call; one static instance
  // serves every object of this kind.
  static const ::WcsInformation none;
  return none;
}

}  // namespace vyx
