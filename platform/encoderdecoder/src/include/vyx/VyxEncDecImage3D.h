#ifndef VYX_ENC_DEC_IMAGE_3D_H
#define VYX_ENC_DEC_IMAGE_3D_H

#include <vyx/VyxEncDec.h>

namespace vyx {

// Metadata of an IMAGE_3D sample: a cube of layers (or a single image).
class VyxEncDecImage3D : public VyxEncDec {
 public:
  int Encode(const MetaDataElementsImage3D& elements);
  int Decode(int length, std::vector<unsigned char> bytes);

  TopicId get_topic_id() const override;

  uint32_t get_number_pixels_x() const;
  uint32_t get_number_pixels_y() const;
  int32_t get_binning_factor_x() const;
  int32_t get_binning_factor_y() const;
  uint32_t get_number_layers() const;
  uint32_t get_item_size() const;

 protected:
  const ::MetaDataBase& baseElements() const override;
  const ::WcsInformation& wcsElements() const override;

 private:
  MetaDataElementsImage3D elements_;
};

}  // namespace vyx

#endif
