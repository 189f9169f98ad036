/*
 * Declares the two-dimensional image coder, which adds its own pixel, chunk and image getters to
 * the common ones of the base class.
 */
#ifndef VYX_ENC_DEC_IMAGE_2D_H
#define VYX_ENC_DEC_IMAGE_2D_H

#include <vyx/VyxEncDec.h>

namespace vyx {

// Metadata of an IMAGE_2D sample: a whole image or one segment of it.
class VyxEncDecImage2D : public VyxEncDec {
 public:
  int Encode(const MetaDataElementsImage2D& elements);
  int Decode(int length, std::vector<unsigned char> bytes);

  TopicId get_topic_id() const override;

  uint32_t get_number_pixels_x() const;
  uint32_t get_number_pixels_y() const;
  int32_t get_binning_factor_x() const;
  int32_t get_binning_factor_y() const;
  uint32_t get_first_pixel_x() const;
  uint32_t get_first_pixel_y() const;
  uint32_t get_number_chunks_x() const;
  uint32_t get_number_chunks_y() const;
  uint32_t get_image_id() const;

 protected:
  const ::MetaDataBase& baseElements() const override;
  const ::WcsInformation& wcsElements() const override;

 private:
  // Record behind the getters of this class and, through the two overrides, of the base class;
  // Encode and Decode must keep it in step with meta_data_block.
  MetaDataElementsImage2D elements_;
};

}  // namespace vyx

#endif
