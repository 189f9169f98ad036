#ifndef VYX_ENC_DEC_BINARY_XD_H
#define VYX_ENC_DEC_BINARY_XD_H

#include <vyx/VyxEncDec.h>

namespace vyx {

// Metadata of a BINARY_xD sample: an n-dimensional array. It has no world coordinates.
class VyxEncDecBinaryxD : public VyxEncDec {
 public:
  int Encode(const MetaDataElementsBinaryxD& elements);
  int Decode(int length, std::vector<unsigned char> bytes);

  TopicId get_topic_id() const override;

  std::string get_array_dimensions() const;
  std::string get_configuration_map_name() const;
  std::string get_labels() const;

 protected:
  const ::MetaDataBase& baseElements() const override;
  const ::WcsInformation& wcsElements() const override;

 private:
  MetaDataElementsBinaryxD elements_;
};

}  // namespace vyx

#endif
