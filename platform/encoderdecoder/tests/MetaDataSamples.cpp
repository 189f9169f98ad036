/*
 * Supplies the encoder and decoder tests with one filled record per sample kind, field-by-field
 * checks, and a table for running the same test over every kind. The table creates a coder, a
 * valid block or a decode call through function pointers and lambdas, so a parameterized test
 * needs only the base class. The Expect functions compare through the public getters, and
 * ExpectCleared reuses them with default-constructed records, so a cleared coder is checked
 * against the same fields as a filled one.
 */
#include "MetaDataSamples.h"

#include <gtest/gtest.h>

namespace vyx {
namespace test {

namespace {

::MetaDataBase SampleBase(uint32_t bytes_per_pixel, uint32_t number_dimensions, uint32_t data_type) {
  ::MetaDataBase base;
  base.bytes_per_pixel = bytes_per_pixel;
  base.number_dimensions = number_dimensions;
  // A non-empty time keeps Encode from stamping the current one, so the decoded text can be
  // compared with this fixed value.
  base.utc_timestamp = "2024-05-06 07:08:09.123456";
  base.complete_flag = true;
  // False between two true flags, so exchanging it with either neighbour shows up in the
  // comparison.
  base.last_segment = false;
  base.byte_order_little_endian = true;
  base.data_type = data_type;
  // The double blank and the trailing blank reveal any trimming or collapsing of spaces.
  base.description = "Very looooooooooooooooooooong description with  blanks ";
  return base;
}

::WcsInformation SampleWcs() {
  ::WcsInformation wcs;
  // The twelve numbers all differ, so two exchanged coordinates cannot go unnoticed; some are
  // negative to cover the sign.
  wcs.reference_point_x = 512.5f;
  wcs.reference_point_y = -256.25f;
  wcs.ra_reference_point = 83.633f;
  wcs.dec_reference_point = 22.0145f;
  wcs.arcsec_pixel_x = -0.000277f;
  wcs.arcsec_pixel_y = 0.000278f;
  wcs.rotation_x_axis = 12.75f;
  wcs.cd1_1 = 1.0e-4f;
  wcs.cd1_2 = -2.0e-5f;
  wcs.cd2_1 = 3.0e-5f;
  wcs.cd2_2 = 4.5e-4f;
  wcs.epoch_equinox = 2000.0f;
  wcs.type_1 = "RA---TAN";
  wcs.type_2 = "DEC--TAN with blank";
  return wcs;
}

// Encodes with a temporary coder and returns a copy of its block. The expectation is not fatal: if
// Encode fails, the test is marked failed and the function still returns, with an empty block.
template <typename Decoder, typename Elements>
std::vector<unsigned char> BlockOf(const Elements& elements) {
  Decoder encoder;
  EXPECT_EQ(encoder.Encode(elements), 1);
  return encoder.get_meta_data();
}

template <typename Decoder>
int DecodeAs(VyxEncDec& decoder, int length, const std::vector<unsigned char>& bytes) {
  // Decode is not virtual in the base class, so the concrete type must be recovered first. A
  // decoder of another kind makes the reference cast throw std::bad_cast; pass one made by the
  // create function of the same table row.
  return dynamic_cast<Decoder&>(decoder).Decode(length, bytes);
}

// Gives each kind a factory of the same signature, so the table can hold them as plain function
// pointers. The caller owns the coder.
template <typename Decoder>
std::unique_ptr<VyxEncDec> Create() {
  return std::unique_ptr<VyxEncDec>(new Decoder());
}

}  // namespace

MetaDataElementsImage2D SampleImage2D() {
  MetaDataElementsImage2D e;
  e.meta_data_base = SampleBase(2, 2, SINT16);
  e.number_pixels_x = 100;
  e.number_pixels_y = 120;
  // One factor is negative and the other positive, to show that the sign survives encoding.
  e.binning_factor_x = -2;
  e.binning_factor_y = 3;
  e.first_pixel_x = 400;
  e.first_pixel_y = 240;
  e.number_chunks_x = 5;
  e.number_chunks_y = 6;
  // Above 2147483647, the largest int32_t, so passing through a signed 32-bit value would show as
  // a change on the way to a wider type.
  e.image_id = 4000000000u;
  e.wcs_info = SampleWcs();
  return e;
}

MetaDataElementsImage3D SampleImage3D() {
  MetaDataElementsImage3D e;
  e.meta_data_base = SampleBase(8, 3, FLOAT64);
  e.number_pixels_x = 1000;
  e.number_pixels_y = 900;
  e.binning_factor_x = 4;
  e.binning_factor_y = -5;
  e.number_layers = 7;
  // The largest uint32_t, which checks the upper end of the range.
  e.item_size = 4294967295u;
  e.wcs_info = SampleWcs();
  return e;
}

MetaDataElementsBinaryxD SampleBinaryxD() {
  MetaDataElementsBinaryxD e;
  e.meta_data_base = SampleBase(4, 4, FLOAT32);
  // Four dimensions, matching the number_dimensions of 4 given to SampleBase above.
  e.array_dimensions = "10,20,8,42";
  e.configuration_map_name = "ConfigurationMap_WQZ";
  e.labels = "numerical, sample";
  return e;
}

void ExpectBase(const VyxEncDec& decoded, const ::MetaDataBase& expected) {
  EXPECT_EQ(decoded.get_bytes_per_pixel(), expected.bytes_per_pixel);
  EXPECT_EQ(decoded.get_number_dimensions(), expected.number_dimensions);
  EXPECT_EQ(decoded.get_utc_timestamp(), expected.utc_timestamp);
  EXPECT_EQ(decoded.get_complete_flag(), expected.complete_flag);
  EXPECT_EQ(decoded.get_last_segment(), expected.last_segment);
  EXPECT_EQ(decoded.get_byte_order_little_endian(), expected.byte_order_little_endian);
  EXPECT_EQ(decoded.get_data_type(), expected.data_type);
  EXPECT_EQ(decoded.get_description(), expected.description);
}

void ExpectWcs(const VyxEncDec& decoded, const ::WcsInformation& expected) {
  // Getters return double while the record holds float. Widening the expected float is exact, so
  // equality needs no tolerance; a double literal such as 0.000278 would differ from the widened
  // 0.000278f.
  EXPECT_EQ(decoded.get_wcs_reference_point_x(), static_cast<double>(expected.reference_point_x));
  EXPECT_EQ(decoded.get_wcs_reference_point_y(), static_cast<double>(expected.reference_point_y));
  EXPECT_EQ(decoded.get_wcs_ra_reference_point(), static_cast<double>(expected.ra_reference_point));
  EXPECT_EQ(decoded.get_wcs_dec_reference_point(), static_cast<double>(expected.dec_reference_point));
  EXPECT_EQ(decoded.get_wcs_arcsec_pixel_x(), static_cast<double>(expected.arcsec_pixel_x));
  EXPECT_EQ(decoded.get_wcs_arcsec_pixel_y(), static_cast<double>(expected.arcsec_pixel_y));
  EXPECT_EQ(decoded.get_wcs_rotation_x_axis(), static_cast<double>(expected.rotation_x_axis));
  EXPECT_EQ(decoded.get_wcs_cd1_1(), static_cast<double>(expected.cd1_1));
  EXPECT_EQ(decoded.get_wcs_cd1_2(), static_cast<double>(expected.cd1_2));
  EXPECT_EQ(decoded.get_wcs_cd2_1(), static_cast<double>(expected.cd2_1));
  EXPECT_EQ(decoded.get_wcs_cd2_2(), static_cast<double>(expected.cd2_2));
  EXPECT_EQ(decoded.get_wcs_epoch_equinox(), static_cast<double>(expected.epoch_equinox));
  EXPECT_EQ(decoded.get_wcs_type_1(), expected.type_1);
  EXPECT_EQ(decoded.get_wcs_type_2(), expected.type_2);
}

void ExpectImage2D(const VyxEncDecImage2D& decoded, const MetaDataElementsImage2D& expected) {
  ExpectBase(decoded, expected.meta_data_base);
  EXPECT_EQ(decoded.get_number_pixels_x(), expected.number_pixels_x);
  EXPECT_EQ(decoded.get_number_pixels_y(), expected.number_pixels_y);
  EXPECT_EQ(decoded.get_binning_factor_x(), expected.binning_factor_x);
  EXPECT_EQ(decoded.get_binning_factor_y(), expected.binning_factor_y);
  EXPECT_EQ(decoded.get_first_pixel_x(), expected.first_pixel_x);
  EXPECT_EQ(decoded.get_first_pixel_y(), expected.first_pixel_y);
  EXPECT_EQ(decoded.get_number_chunks_x(), expected.number_chunks_x);
  EXPECT_EQ(decoded.get_number_chunks_y(), expected.number_chunks_y);
  EXPECT_EQ(decoded.get_image_id(), expected.image_id);
  ExpectWcs(decoded, expected.wcs_info);
}

void ExpectImage3D(const VyxEncDecImage3D& decoded, const MetaDataElementsImage3D& expected) {
  ExpectBase(decoded, expected.meta_data_base);
  EXPECT_EQ(decoded.get_number_pixels_x(), expected.number_pixels_x);
  EXPECT_EQ(decoded.get_number_pixels_y(), expected.number_pixels_y);
  EXPECT_EQ(decoded.get_binning_factor_x(), expected.binning_factor_x);
  EXPECT_EQ(decoded.get_binning_factor_y(), expected.binning_factor_y);
  EXPECT_EQ(decoded.get_number_layers(), expected.number_layers);
  EXPECT_EQ(decoded.get_item_size(), expected.item_size);
  ExpectWcs(decoded, expected.wcs_info);
}

void ExpectBinaryxD(const VyxEncDecBinaryxD& decoded, const MetaDataElementsBinaryxD& expected) {
  ExpectBase(decoded, expected.meta_data_base);
  EXPECT_EQ(decoded.get_array_dimensions(), expected.array_dimensions);
  EXPECT_EQ(decoded.get_configuration_map_name(), expected.configuration_map_name);
  EXPECT_EQ(decoded.get_labels(), expected.labels);
  // This kind carries no world coordinates, so the getters must give zeros and empty texts
  // whatever the record holds.
  ExpectWcs(decoded, ::WcsInformation());
}

// Checks the state promised after a failure, which is also that of a new coder. The common fields
// are checked through the base class, then the kind's own fields once its concrete type is found.
void ExpectCleared(const VyxEncDec& decoder) {
  EXPECT_TRUE(decoder.get_meta_data().empty());
  ExpectBase(decoder, ::MetaDataBase());
  ExpectWcs(decoder, ::WcsInformation());
  // The pointer form of dynamic_cast gives null for another kind, so the chain moves on until one
  // matches.
  if (auto image = dynamic_cast<const VyxEncDecImage2D*>(&decoder)) {
    ExpectImage2D(*image, MetaDataElementsImage2D());
  } else if (auto cube = dynamic_cast<const VyxEncDecImage3D*>(&decoder)) {
    ExpectImage3D(*cube, MetaDataElementsImage3D());
  } else if (auto array = dynamic_cast<const VyxEncDecBinaryxD*>(&decoder)) {
    ExpectBinaryxD(*array, MetaDataElementsBinaryxD());
  } else {
    // A kind added without a branch here fails the test instead of passing with its own fields
    // unchecked.
    ADD_FAILURE() << "unknown kind";
  }
}

// One row per kind; a new kind needs a row here to join the parameterized tests. The names become
// test name suffixes, so they must be unique and free of blanks and punctuation.
const std::vector<Kind>& AllKinds() {
  // Built on the first call, so it is ready even if another source file asks for it during static
  // initialization. Sample blocks are not stored: each sample_block call encodes anew, which keeps
  // the expectation in BlockOf inside the test that asks.
  static const std::vector<Kind> kinds = {
      {"Image2D", IMAGE_2D, &Create<VyxEncDecImage2D>, [] { return BlockOf<VyxEncDecImage2D>(SampleImage2D()); },
       &DecodeAs<VyxEncDecImage2D>},
      {"Image3D", IMAGE_3D, &Create<VyxEncDecImage3D>, [] { return BlockOf<VyxEncDecImage3D>(SampleImage3D()); },
       &DecodeAs<VyxEncDecImage3D>},
      {"BinaryxD", BINARY_xD, &Create<VyxEncDecBinaryxD>, [] { return BlockOf<VyxEncDecBinaryxD>(SampleBinaryxD()); },
       &DecodeAs<VyxEncDecBinaryxD>},
  };
  return kinds;
}

}  // namespace test
}  // namespace vyx
