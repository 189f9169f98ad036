// World coordinates of loaded files and of samples: descriptions of more than two axes, CD
// matrices and CDELT/CROTA2, and the header a dump of a sample writes.
#include <gtest/gtest.h>
#include <hux/hux.h>

#include <ostream>
#include <string>
#include <vector>

#include "BufferFixture.h"
#include "FitsFiles.h"
#include "SampleBuilder.h"
#include "vyx/HuxHandles.h"
#include "vyx/imageCoords.h"
#include "vyx/imageIO.h"

namespace vyx {
namespace {

using test::FitsImage;
using test::FitsKeyword;

// A TAN projection at RA 150.13, Dec -30.51, reference pixel (2, 2), 0.01 degrees per pixel.
// Pixel (10, 20) and back, computed once with the gnomonic formulas
//   ra = ra0 + atan2(xi, cos dec0 - eta sin dec0),
//   dec = atan2(eta cos dec0 + sin dec0, hypot(xi, cos dec0 - eta sin dec0)),
// xi = -0.08 and eta = 0.18 degrees in radians.
const double RA_10_20 = 150.0373147510;
const double DEC_10_20 = -30.3299679169;

std::vector<FitsKeyword> TanKeywords() {
  return {{"CTYPE1", "RA---TAN"}, {"CTYPE2", "DEC--TAN"}, {"CRPIX1", 2.0}, {"CRPIX2", 2.0}, {"CRVAL1", 150.13},
          {"CRVAL2", -30.51},     {"CD1_1", -0.01},       {"CD1_2", 0.0},  {"CD2_1", 0.0},  {"CD2_2", 0.01}};
}

struct AxesCase {
  const char* name;
  std::vector<long long> axes;
  std::vector<FitsKeyword> extra;
};

void PrintTo(const AxesCase& c, std::ostream* os) { *os << c.name; }

const AxesCase AXES_CASES[] = {
    {"CubeWithSpectralAxis",
     {30, 30, 2},
     {{"CTYPE3", "FREQ"}, {"CRPIX3", 1.0}, {"CRVAL3", 1.4e9}, {"CDELT3", 1e6}, {"CUNIT3", "Hz"}}},
    {"ImageWithThirdAxisKeywords", {30, 30}, {{"CTYPE3", "FREQ"}, {"CRVAL3", 1.4e9}, {"CDELT3", 1e6}}},
    {"ImageWithTwoWcsAxesAndCtype3", {30, 30}, {{"WCSAXES", 2}, {"CTYPE3", "STOKES"}}},
};

class MoreAxesTest : public test::BufferFixture, public ::testing::WithParamInterface<AxesCase> {
 protected:
  test::FitsFiles files;
};

TEST_P(MoreAxesTest, SkyPositionsOfThePixelPlane) {
  FitsImage image = test::MakeImage(-32, GetParam().axes);
  image.keywords = TanKeywords();
  image.keywords.insert(image.keywords.end(), GetParam().extra.begin(), GetParam().extra.end());
  ASSERT_TRUE(buffer->LoadFile(files.write("axes.fits", image), 0)) << log.capture.dump();
  const hux_wcs* wcs = buffer->get_Wcs();
  ASSERT_NE(wcs, nullptr) << log.capture.dump();

  ImageCoords coords(30, 30, false, false, false);
  double ra = 0, dec = 0;
  ASSERT_TRUE(coords.WorldCoordinatesDegreesFromImage(wcs, 10, 20, &ra, &dec)) << hux_error_get_message();
  EXPECT_NEAR(ra, RA_10_20, 1e-9);
  EXPECT_NEAR(dec, DEC_10_20, 1e-9);
  double x = 0, y = 0;
  ASSERT_TRUE(coords.ImageCoordinatesFromWorldCoordinatesDegrees(wcs, RA_10_20, DEC_10_20, &x, &y));
  EXPECT_NEAR(x, 10.0, 1e-6);
  EXPECT_NEAR(y, 20.0, 1e-6);
  // The canvas chain (cursor positions) goes through the same conversion.
  ASSERT_TRUE(coords.WorldCoordinatesDegreesFromCanvas(wcs, 9, 11, &ra, &dec));  // image (10, 20)
  EXPECT_NEAR(ra, RA_10_20, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(AllHeaders, MoreAxesTest, ::testing::ValuesIn(AXES_CASES),
                         [](const ::testing::TestParamInfo<AxesCase>& param_info) { return param_info.param.name; });

// World coordinates of a sample follow from a non-singular CD matrix, or, when the metadata
// carries none (all zero), from CDELT and CROTA2.
MetaDataElementsImage2D tanSample(float cdelt1, float cdelt2, const float (&cd)[4]) {
  MetaDataElementsImage2D record = test::Image2D(FLOAT32, 30, 30);
  record.wcs_info.reference_point_x = 2.0f;
  record.wcs_info.reference_point_y = 2.0f;
  record.wcs_info.ra_reference_point = 150.13f;
  record.wcs_info.dec_reference_point = -30.51f;
  record.wcs_info.arcsec_pixel_x = cdelt1;
  record.wcs_info.arcsec_pixel_y = cdelt2;
  record.wcs_info.rotation_x_axis = 0.0f;
  record.wcs_info.cd1_1 = cd[0];
  record.wcs_info.cd1_2 = cd[1];
  record.wcs_info.cd2_1 = cd[2];
  record.wcs_info.cd2_2 = cd[3];
  record.wcs_info.epoch_equinox = 2000.0f;
  record.wcs_info.type_1 = "RA---TAN";
  record.wcs_info.type_2 = "DEC--TAN";
  return record;
}

struct CdCase {
  const char* name;
  float cdelt1, cdelt2;
  float cd[4];
  bool has_wcs;
  bool has_cd_cards;
};

void PrintTo(const CdCase& c, std::ostream* os) { *os << c.name; }

const CdCase CD_CASES[] = {
    {"UnrotatedCdMatrix", 0.0f, 0.0f, {-0.01f, 0.0f, 0.0f, 0.01f}, true, true},
    {"RotatedCdMatrix", 0.0f, 0.0f, {-0.01f, 1e-4f, 1e-4f, 0.01f}, true, true},
    {"CdeltOnly", -0.01f, 0.01f, {0.0f, 0.0f, 0.0f, 0.0f}, true, false},
    {"OneOffDiagonalZero", 0.0f, 0.0f, {0.0f, 1e-5f, 1e-5f, 1e-4f}, true, true},
    {"SingularCdMatrix", -0.01f, 0.01f, {-0.01f, 0.0f, 0.0f, 0.0f}, false, true},
    {"NothingAtAll", 0.0f, 0.0f, {0.0f, 0.0f, 0.0f, 0.0f}, false, false},
    {"CdeltOfOneAxisOnly", -0.01f, 0.0f, {0.0f, 0.0f, 0.0f, 0.0f}, false, false},
};

class SampleCdTest : public test::BufferFixture, public ::testing::WithParamInterface<CdCase> {};

TEST_P(SampleCdTest, WorldCoordinatesFromTheUsableLinearTransform) {
  const CdCase& c = GetParam();
  buffer->ProcessDataSample(
      test::Sample(tanSample(c.cdelt1, c.cdelt2, c.cd), test::Bytes(std::vector<float>(900, 1.0f))));
  ASSERT_EQ(signals, 1);
  const hux_propertylist* header = buffer->get_PropertyList();
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(hux_propertylist_has(header, "CD1_1") != 0, c.has_cd_cards);
  EXPECT_EQ(hux_propertylist_has(header, "CD2_2") != 0, c.has_cd_cards);
  EXPECT_TRUE(hux_propertylist_has(header, "CDELT1"));
  EXPECT_EQ(buffer->get_Wcs() != nullptr, c.has_wcs);
  EXPECT_EQ(log.capture.contains("Could not load WCS data"), !c.has_wcs);
  if (c.has_wcs && c.cd[1] == 0.0f && c.cd[0] != 0.0f) {
    ImageCoords coords(30, 30, false, false, false);
    double ra = 0, dec = 0;
    ASSERT_TRUE(coords.WorldCoordinatesDegreesFromImage(buffer->get_Wcs(), 10, 20, &ra, &dec));
    EXPECT_NEAR(ra, RA_10_20, 1e-5);  // the metadata carries 32-bit floats
    EXPECT_NEAR(dec, DEC_10_20, 1e-5);
  }
}

INSTANTIATE_TEST_SUITE_P(AllMatrices, SampleCdTest, ::testing::ValuesIn(CD_CASES),
                         [](const ::testing::TestParamInfo<CdCase>& param_info) { return param_info.param.name; });

// The header a dump of a CDELT-only stream writes (the subscriber's dump: the buffer's
// keywords and SaveHuxImage) reads back without CD cards, at the source file's sky positions.
class DumpTest : public test::BufferFixture {
 protected:
  test::FitsFiles files;
};

TEST_F(DumpTest, DumpOfACdeltOnlyStreamKeepsTheSkyPositions) {
  FitsImage source = test::MakeImage(-32, {30, 30});
  source.keywords = {{"CTYPE1", "RA---TAN"}, {"CTYPE2", "DEC--TAN"}, {"CRPIX1", 2.0},
                     {"CRPIX2", 2.0},        {"CRVAL1", 150.13},     {"CRVAL2", -30.51},
                     {"CDELT1", -0.01},      {"CDELT2", 0.01},       {"CROTA2", 0.0}};
  const std::string source_path = files.write("source.fits", source);

  const float no_cd[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  VyxEncDecImage2D decoder;
  decoder.Encode(tanSample(-0.01f, 0.01f, no_cd));
  const HuxPropertyListPtr header(hux_propertylist_new());
  ImageBuffer::addWCSItemsToPropList(header.get(), &decoder);
  const HuxImagePtr image(hux_image_new(30, 30, HUX_TYPE_FLOAT));
  const std::string dump_path = files.dir.file("dump.fits");
  ASSERT_TRUE(SaveHuxImage(image.get(), dump_path.c_str(), header.get()));

  const HuxPropertyListPtr dumped(GetHuxImagePropertyList(dump_path.c_str(), 0));
  ASSERT_NE(dumped, nullptr);
  for (const char* key : {"CD1_1", "CD1_2", "CD2_1", "CD2_2"}) EXPECT_FALSE(hux_propertylist_has(dumped.get(), key));
  EXPECT_DOUBLE_EQ(hux_propertylist_get_double(dumped.get(), "CDELT1"), -0.01f);

  ImageCoords coords(30, 30, false, false, false);
  double ra[2] = {0, 0}, dec[2] = {0, 0};
  int i = 0;
  for (const std::string& path : {source_path, dump_path}) {
    ASSERT_TRUE(buffer->LoadFile(path, 0)) << log.capture.dump();
    ASSERT_TRUE(coords.WorldCoordinatesDegreesFromImage(buffer->get_Wcs(), 10, 20, &ra[i], &dec[i]));
    ++i;
  }
  EXPECT_NEAR(ra[0], RA_10_20, 1e-9);
  EXPECT_NEAR(dec[0], DEC_10_20, 1e-9);
  EXPECT_NEAR(ra[1], ra[0], 1e-5);  // the metadata carries 32-bit floats
  EXPECT_NEAR(dec[1], dec[0], 1e-5);
}

// An equinox of 0 is what a producer without one sends: it is left out of the header, which would
// otherwise read as FK4 at B0.0; no RADESYS is added either. A real equinox is kept.
TEST_F(DumpTest, EquinoxOnlyWhenTheProducerGaveOne) {
  const float cd[4] = {-0.01f, 0.0f, 0.0f, 0.01f};
  for (const float equinox : {0.0f, 2000.0f, 1950.0f}) {
    SCOPED_TRACE(equinox);
    MetaDataElementsImage2D record = tanSample(0.0f, 0.0f, cd);
    record.wcs_info.epoch_equinox = equinox;
    buffer->ProcessDataSample(test::Sample(record, test::Bytes(std::vector<float>(900, 1.0f))));
    hux_propertylist* header = buffer->get_PropertyList();
    ASSERT_NE(header, nullptr);
    ASSERT_NE(buffer->get_Wcs(), nullptr);

    const std::string dump_path = files.dir.file("dump.fits");
    const HuxImagePtr image(hux_image_new(30, 30, HUX_TYPE_FLOAT));
    ASSERT_TRUE(SaveHuxImage(image.get(), dump_path.c_str(), header));
    const HuxPropertyListPtr dumped(GetHuxImagePropertyList(dump_path.c_str(), 0));
    ASSERT_NE(dumped, nullptr);
    for (const hux_propertylist* list : {header, dumped.get()}) {
      EXPECT_EQ(hux_propertylist_has(list, "EQUINOX") != 0, equinox != 0.0f);
      if (equinox != 0.0f) {
        EXPECT_EQ(hux_propertylist_get_double(list, "EQUINOX"), equinox);
      }
      EXPECT_FALSE(hux_propertylist_has(list, "RADESYS"));
    }
  }
}

}  // namespace
}  // namespace vyx
