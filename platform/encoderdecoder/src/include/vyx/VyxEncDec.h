#ifndef VYX_ENC_DEC_H
#define VYX_ENC_DEC_H

#include <vyx/MetaData.pb.h>
#include <vyx/MetaDataElements.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vyx {

// Metadata encoder/decoder of one sample kind. An object describes one metadata block: the
// last one it encoded or decoded. Each kind offers
//   int Encode(const MetaDataElements<kind>& elements): builds the block from the record,
//     stamping the time when utc_timestamp is empty; -1 when the block would be larger than
//     META_DATA_LENGTH.
//   int Decode(int length, std::vector<unsigned char> bytes): reads the block from the first
//     length bytes; -1 for a negative length, a length beyond the bytes or above META_DATA_LENGTH,
//     or bytes that are not a complete block of this kind (damaged, or of another kind).
// Both give 1 on success. After a failure the block is empty and every getter gives 0 or an
// empty text, whatever the object held before.
class VyxEncDec {
 public:
  virtual ~VyxEncDec();

  virtual TopicId get_topic_id() const = 0;

  virtual uint32_t get_bytes_per_pixel() const;
  virtual uint32_t get_number_dimensions() const;
  virtual std::string get_utc_timestamp() const;
  virtual bool get_complete_flag() const;
  virtual bool get_last_segment() const;
  virtual bool get_byte_order_little_endian() const;
  virtual uint32_t get_data_type() const;
  virtual std::string get_description() const;

  // World coordinates; 0 and empty texts when the block has none.
  virtual double get_wcs_reference_point_x() const;
  virtual double get_wcs_reference_point_y() const;
  virtual double get_wcs_ra_reference_point() const;
  virtual double get_wcs_dec_reference_point() const;
  virtual double get_wcs_arcsec_pixel_x() const;
  virtual double get_wcs_arcsec_pixel_y() const;
  virtual double get_wcs_rotation_x_axis() const;
  virtual double get_wcs_cd1_1() const;
  virtual double get_wcs_cd1_2() const;
  virtual double get_wcs_cd2_1() const;
  virtual double get_wcs_cd2_2() const;
  virtual double get_wcs_epoch_equinox() const;
  virtual std::string get_wcs_type_1() const;
  virtual std::string get_wcs_type_2() const;

  // The encoded block (empty after a failed Encode); at most META_DATA_LENGTH bytes.
  std::vector<unsigned char> get_meta_data() const;

 protected:
  VyxEncDec() = default;

  virtual const ::MetaDataBase& baseElements() const = 0;
  // A zero record for kinds without world coordinates.
  virtual const ::WcsInformation& wcsElements() const = 0;

  std::vector<unsigned char> meta_data_block;
};

}  // namespace vyx

#endif
