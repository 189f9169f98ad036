// World coordinates of headers: conversions both ways, CD matrices and headers without them.
#include "HuxTestSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace huxtest;

namespace {

using WcsPtr = vyx::HuxWcsPtr;
using MatrixPtr = vyx::HuxMatrixPtr;

// Builds world coordinates from header lists and checks pixel to sky conversion, the way back, the
// CD matrix and the refusals. The tests share a tangent-projection header of 200 x 100 pixels
// whose reference pixel (100.5, 50) lies at right ascension 150.25 and declination -30.5 degrees;
// the caller supplies the CD matrix. The library converts whole matrices of positions, so a helper
// wraps one position into a matrix, frees what comes back and reduces the overall code and the
// status of the position to one answer.
ListPtr tanHeader(double cd11, double cd12, double cd21, double cd22) {
  ListPtr list(hux_propertylist_new());
  hux_propertylist_append_int(list.get(), "NAXIS", 2);
  hux_propertylist_append_int(list.get(), "NAXIS1", 200);
  hux_propertylist_append_int(list.get(), "NAXIS2", 100);
  hux_propertylist_append_string(list.get(), "CTYPE1", "RA---TAN");
  hux_propertylist_append_string(list.get(), "CTYPE2", "DEC--TAN");
  hux_propertylist_append_double(list.get(), "CRVAL1", 150.25);
  hux_propertylist_append_double(list.get(), "CRVAL2", -30.5);
  hux_propertylist_append_double(list.get(), "CRPIX1", 100.5);
  // Stored as int while CRPIX1 is a double, so the reader has to take both types.
  hux_propertylist_append_int(list.get(), "CRPIX2", 50);
  hux_propertylist_append_double(list.get(), "CD1_1", cd11);
  hux_propertylist_append_double(list.get(), "CD1_2", cd12);
  hux_propertylist_append_double(list.get(), "CD2_1", cd21);
  hux_propertylist_append_double(list.get(), "CD2_2", cd22);
  hux_propertylist_append_string(list.get(), "RADESYS", "FK5");
  hux_propertylist_append_double(list.get(), "EQUINOX", 2000.0);
  return list;
}

// Converts one position; false when the library refuses it.
bool convert(const hux_wcs* wcs, double a, double b, hux_wcs_trans_mode mode, double* outA, double* outB) {
  // One row per position and one column per axis, with indices from 0, unlike image pixels.
  MatrixPtr from(hux_matrix_new(1, 2));
  hux_matrix_set(from.get(), 0, 0, a);
  hux_matrix_set(from.get(), 0, 1, b);
  // Both start as null so that a call that gives up early leaves no wild pointer for the clean-up
  // below.
  hux_matrix* to = nullptr;
  hux_array* status = nullptr;
  const hux_error_code code = hux_wcs_convert(wcs, from.get(), &to, &status, mode);
  // Takes ownership before the outcome is known, so the matrix is freed on failure too; the raw
  // pointer remains valid for the reads below.
  MatrixPtr result(to);
  // The call can succeed while a position has failed, so both are checked. && leaves the status
  // array unread when the call itself failed.
  const bool ok = code == HUX_ERROR_NONE && hux_array_get_int(status, 0, nullptr) == 0;
  hux_array_delete(status);
  // On failure the caller's values stay as they were.
  if (ok) {
    *outA = hux_matrix_get(to, 0, 0);
    *outB = hux_matrix_get(to, 0, 1);
  }
  return ok;
}

class WcsTest : public ::testing::Test {
 protected:
  void SetUp() override { hux_error_reset(); }
};

TEST_F(WcsTest, ReferencePixelGivesReferenceValueAndRoundTripsHold) {
  // Rotated and flipped CD matrix, 1 arcsecond pixels.
  const double s = 1.0 / 3600.0;
  const double angle = 0.3;
  // Both columns have length s, one arcsecond in degrees, turned by 0.3 radians. The minus sign on
  // the first element makes right ascension fall as x grows.
  ListPtr header = tanHeader(-s * std::cos(angle), s * std::sin(angle), s * std::sin(angle), s * std::cos(angle));
  WcsPtr wcs(hux_wcs_new_from_propertylist(header.get()));
  ASSERT_NE(wcs, nullptr) << hux_error_get_message();
  EXPECT_EQ(hux_wcs_get_image_naxis(wcs.get()), 2);

  double ra = 0, dec = 0;
  ASSERT_TRUE(convert(wcs.get(), 100.5, 50, HUX_WCS_PHYS2WORLD, &ra, &dec));
  EXPECT_NEAR(ra, 150.25, 1e-9);
  EXPECT_NEAR(dec, -30.5, 1e-9);

  // Two opposite corners of the 200 x 100 image and one position between pixel centres.
  for (auto [x, y] : {std::pair<double, double>{1, 1}, {200, 100}, {37.25, 81.5}}) {
    double x2 = 0, y2 = 0;
    ASSERT_TRUE(convert(wcs.get(), x, y, HUX_WCS_PHYS2WORLD, &ra, &dec));
    ASSERT_TRUE(convert(wcs.get(), ra, dec, HUX_WCS_WORLD2PHYS, &x2, &y2));
    EXPECT_NEAR(x2, x, 1e-7);
    EXPECT_NEAR(y2, y, 1e-7);
  }
  // One pixel to the right moves by the first CD column (small-angle check near the reference).
  double ra1 = 0, dec1 = 0;
  convert(wcs.get(), 101.5, 50, HUX_WCS_PHYS2WORLD, &ra1, &dec1);
  // A step in right ascension shrinks on the sky by the cosine of the declination, so the
  // difference is scaled before it is compared with the first CD element, about -2.654e-4 degrees.
  EXPECT_NEAR((ra1 - 150.25) * std::cos(-30.5 * M_PI / 180.0), -s * std::cos(angle), 1e-9);
  EXPECT_NEAR(dec1 + 30.5, s * std::sin(angle), 1e-9);

  double ix = 0, iy = 0;  // intermediate coordinates are CD times the pixel offset
  // This mode stops before the projection, so the result is linear in the offset and can be held
  // to 1e-12 instead of 1e-9.
  ASSERT_TRUE(convert(wcs.get(), 101.5, 50, HUX_WCS_PHYS2STD, &ix, &iy));
  EXPECT_NEAR(ix, -s * std::cos(angle), 1e-12);
}

TEST_F(WcsTest, CdMatrixIsGivenOrDerived) {
  ListPtr header = tanHeader(-1e-4, 2e-5, 3e-5, 1e-4);
  WcsPtr wcs(hux_wcs_new_from_propertylist(header.get()));
  const hux_matrix* cd = hux_wcs_get_cd(wcs.get());
  ASSERT_NE(cd, nullptr);
  EXPECT_DOUBLE_EQ(hux_matrix_get(cd, 0, 0), -1e-4);
  EXPECT_DOUBLE_EQ(hux_matrix_get(cd, 0, 1), 2e-5);
  EXPECT_DOUBLE_EQ(hux_matrix_get(cd, 1, 0), 3e-5);
  EXPECT_DOUBLE_EQ(hux_matrix_get(cd, 1, 1), 1e-4);
  // Index 1 is CRPIX2, which the header holds as an int.
  EXPECT_DOUBLE_EQ(hux_vector_get(hux_wcs_get_crpix(wcs.get()), 1), 50.0);
  EXPECT_STREQ(hux_array_get_string(hux_wcs_get_ctype(wcs.get()), 0), "RA---TAN");

  ListPtr pc(hux_propertylist_new());
  hux_propertylist_append_string(pc.get(), "CTYPE1", "RA---TAN");
  hux_propertylist_append_string(pc.get(), "CTYPE2", "DEC--TAN");
  hux_propertylist_append_double(pc.get(), "CDELT1", -2e-4);
  hux_propertylist_append_double(pc.get(), "CDELT2", 3e-4);
  // The PC elements not given count as the identity matrix. Each CD element is CDELT of its row
  // times PC, so (0, 1) is -2e-4 * 0.5 = -1e-4 and (1, 0) is 3e-4 * 0 = 0.
  hux_propertylist_append_double(pc.get(), "PC1_2", 0.5);
  WcsPtr derived(hux_wcs_new_from_propertylist(pc.get()));
  ASSERT_NE(derived, nullptr) << hux_error_get_message();
  const hux_matrix* dcd = hux_wcs_get_cd(derived.get());
  EXPECT_DOUBLE_EQ(hux_matrix_get(dcd, 0, 0), -2e-4);
  EXPECT_DOUBLE_EQ(hux_matrix_get(dcd, 0, 1), -1e-4);
  EXPECT_DOUBLE_EQ(hux_matrix_get(dcd, 1, 0), 0.0);
  EXPECT_DOUBLE_EQ(hux_matrix_get(dcd, 1, 1), 3e-4);
}

TEST_F(WcsTest, HeadersWithoutWorldCoordinatesAndBadInput) {
  ListPtr plain(hux_propertylist_new());
  hux_propertylist_append_int(plain.get(), "NAXIS", 2);
  EXPECT_EQ(hux_wcs_new_from_propertylist(plain.get()), nullptr);
  // A code of its own lets callers tell a header without world coordinates from bad input.
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_NO_WCS);
  EXPECT_EQ(hux_wcs_new_from_propertylist(nullptr), nullptr);

  ListPtr header = tanHeader(-1e-4, 0, 0, 1e-4);
  WcsPtr wcs(hux_wcs_new_from_propertylist(header.get()));
  // Three columns do not fit a header with two axes.
  MatrixPtr three(hux_matrix_new(1, 3));
  hux_matrix* to = nullptr;
  EXPECT_EQ(hux_wcs_convert(wcs.get(), three.get(), &to, nullptr, HUX_WCS_PHYS2WORLD), HUX_ERROR_INCOMPATIBLE_INPUT);
  EXPECT_EQ(to, nullptr);
  double x = 0, y = 0;
  // 330.25, 30.5 is exactly opposite the reference point. A tangent plane shows just the half of
  // the sky around its centre, so no pixel belongs to this position.
  EXPECT_FALSE(convert(wcs.get(), 150.25 + 180.0, 30.5, HUX_WCS_WORLD2PHYS, &x, &y));  // far side of the sky
  EXPECT_NE(hux_error_get_code(), HUX_ERROR_NONE);
  EXPECT_EQ(hux_wcs_get_cd(nullptr), nullptr);
}

}  // namespace
