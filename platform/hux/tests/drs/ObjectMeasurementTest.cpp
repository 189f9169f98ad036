// Image-quality estimate, Gaussian fit and FWHM on synthetic stars.
#include "DrsTestSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using hux::test::Owned;
using hux::test::Star;

// For a Gaussian the full width at half maximum is 2 sqrt(2 ln 2) sigma, so a sigma of 2.0 is a
// FWHM of about 4.71. The star widths below are sigmas, while the image-quality and FWHM calls
// report FWHM.
constexpr double kSigmaToFwhm = 2.3548200450309493;

// One synthetic star with its window. The star's six numbers are read here as centre x, centre y,
// major sigma, minor sigma, angle in degrees and peak above the background; the noise is the sigma
// of the added normal noise.
struct StarCase {
  const char* name;
  hux_type type;
  Star star;
  double background;
  double noise;
  hux_size half;  // the window spans +- half pixels around the star's nearest pixel
};

// Draws background, star and noise into a new image. The random engine is seeded from the case
// name, so repeated calls for one case give the same pixels within a build, and renaming a case
// changes its noise. Pixel coordinates count from 1 and the star is evaluated at whole numbers, so
// a pixel's centre lies on its integer position.
Owned<hux_image> render(const StarCase& c, hux_size nx = 64, hux_size ny = 64) {
  std::mt19937_64 random(std::hash<std::string>{}(c.name));
  std::normal_distribution<double> noise(0.0, 1.0);
  return hux::test::makeImage(nx, ny, c.type, [&](hux_size x, hux_size y) {
    return c.background + c.star.at(static_cast<double>(x), static_cast<double>(y)) + c.noise * noise(random);
  });
}

// Rounds halves away from zero: a centre at 32.5 gives pixel 33. The calls under test take whole
// pixels for window and position, so the true centre can lie up to half a pixel from the window's
// middle.
hux_size nearest(double v) { return static_cast<hux_size>(std::lround(v)); }

// A round star has no preferred axis, so its fitted angle is set by noise alone and is not
// compared. The lowest ratio among the elliptical cases is 2.2 / 1.6 = 1.375, which still passes
// this limit.
bool elongated(const Star& s) { return s.major / s.minor > 1.3; }

// Tolerances: centre 0.05 px, widths and peak 2 %, angle 1.5 degrees, background half a noise.
class DrsStar : public ::testing::TestWithParam<StarCase> {};

// Compares the estimate with the star that was drawn, then with its own errors. The window is
// given by its corners, both included: a centre of 32.3, 29.7 with half 10 gives columns 22 to 42
// and rows 20 to 40, 21 pixels each way.
TEST_P(DrsStar, ImageQualityEstimate) {
  const StarCase& c = GetParam();
  Owned<hux_image> image = render(c);
  const hux_size x = nearest(c.star.cx), y = nearest(c.star.cy);
  Owned<hux_bivector> iqe(hux_image_iqe(image.get(), x - c.half, y - c.half, x + c.half, y + c.half));
  ASSERT_NE(iqe, nullptr) << hux_error_get_message();
  ASSERT_EQ(HUX_IQE_SIZE, hux_bivector_get_size(iqe.get()));
  // The bivector pairs each value, in its x data, with the error at the same HUX_IQE index in its
  // y data.
  const double* v = hux_bivector_get_x_data_const(iqe.get());
  const double* e = hux_bivector_get_y_data_const(iqe.get());
  EXPECT_NEAR(c.star.cx, v[HUX_IQE_X], 0.05);
  EXPECT_NEAR(c.star.cy, v[HUX_IQE_Y], 0.05);
  // The first width belongs to the major axis and not to the image's x direction: at 120 degrees
  // the axis lies nearer to y, yet 2.5 * 2.3548 = 5.89 is expected here.
  EXPECT_NEAR(kSigmaToFwhm * c.star.major, v[HUX_IQE_FWHM_X], 0.02 * kSigmaToFwhm * c.star.major);
  EXPECT_NEAR(kSigmaToFwhm * c.star.minor, v[HUX_IQE_FWHM_Y], 0.02 * kSigmaToFwhm * c.star.minor);
  if (elongated(c.star)) {
    EXPECT_NEAR(c.star.angleDeg, v[HUX_IQE_ANGLE], 1.5);
  }
  // An axis turned by 180 degrees is the same axis, so the angle has to lie in the half-open range
  // from 0 to 180. This holds for round stars too, whose angle is otherwise unchecked.
  EXPECT_GE(v[HUX_IQE_ANGLE], 0.0);
  EXPECT_LT(v[HUX_IQE_ANGLE], 180.0);
  EXPECT_NEAR(c.star.peak, v[HUX_IQE_PEAK], 0.02 * c.star.peak);
  // The constant half keeps the tolerance above zero for the noiseless case; with a noise of 5 the
  // limit is 3.0.
  EXPECT_NEAR(c.background, v[HUX_IQE_BACKGROUND], 0.5 * c.noise + 0.5);
  for (int i = 0; i < HUX_IQE_SIZE; ++i) {
    EXPECT_GE(e[i], 0.0) << "error " << i;  // -1 would mean the fit was not used
  }
  // The reported errors must also be of a believable size: the true value lies within five of
  // them. Without noise the errors shrink towards zero together with the deviations, so the ratio
  // would say nothing.
  if (c.noise > 0.0) {
    EXPECT_LT(std::abs(v[HUX_IQE_X] - c.star.cx), 5.0 * e[HUX_IQE_X]);
    EXPECT_LT(std::abs(v[HUX_IQE_Y] - c.star.cy), 5.0 * e[HUX_IQE_Y]);
    EXPECT_LT(std::abs(v[HUX_IQE_PEAK] - c.star.peak), 5.0 * e[HUX_IQE_PEAK]);
  }
}

// The call as the image-handling facade makes it: a fresh array of zeros, nothing else.
TEST_P(DrsStar, GaussianFitWithDefaults) {
  const StarCase& c = GetParam();
  Owned<hux_image> image = render(c);
  Owned<hux_array> p(hux_array_new(HUX_GAUSS_SIZE, HUX_TYPE_DOUBLE));
  // The fit takes a centre pixel and full widths where the estimate takes corners. An odd size, 2
  // * 10 + 1 = 21, keeps the window centred on the star's pixel and covers the same pixels as the
  // estimate.
  const hux_size size = 2 * c.half + 1;
  ASSERT_EQ(HUX_ERROR_NONE,
            hux_fit_image_gaussian(image.get(), nullptr, nearest(c.star.cx), nearest(c.star.cy), size, size, p.get(),
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr))
      << hux_error_get_message();
  const auto at = [&](int i) { return hux_array_get_double(p.get(), i, nullptr); };
  EXPECT_NEAR(c.background, at(HUX_GAUSS_BACKGROUND), 0.5 * c.noise + 0.5);
  // The fitted parameters describe the ellipse by the sigmas along x and y and a correlation, so a
  // rotated star is checked through these instead of major axis, minor axis and angle.
  EXPECT_NEAR(c.star.volume(), at(HUX_GAUSS_VOLUME), 0.02 * c.star.volume());
  // The correlation gets an absolute tolerance because it is 0 for a round star, where a relative
  // one would allow no deviation at all.
  EXPECT_NEAR(c.star.correlation(), at(HUX_GAUSS_CORRELATION), 0.02);
  EXPECT_NEAR(c.star.cx, at(HUX_GAUSS_X), 0.05);
  EXPECT_NEAR(c.star.cy, at(HUX_GAUSS_Y), 0.05);
  EXPECT_NEAR(c.star.sigmaX(), at(HUX_GAUSS_SIGMA_X), 0.02 * c.star.sigmaX());
  EXPECT_NEAR(c.star.sigmaY(), at(HUX_GAUSS_SIGMA_Y), 0.02 * c.star.sigmaY());
}

// Asks for the optional outputs as well and checks that they agree with each other and with the
// star. The error image and the fit flags stay null, so the noise has to be judged from the
// residuals.
TEST_P(DrsStar, GaussianFitOutputs) {
  const StarCase& c = GetParam();
  Owned<hux_image> image = render(c);
  Owned<hux_array> p(hux_array_new(HUX_GAUSS_SIZE, HUX_TYPE_DOUBLE));
  Owned<hux_array> errors(hux_array_new(HUX_GAUSS_SIZE, HUX_TYPE_DOUBLE));
  // The outputs start at -1, a value outside the ranges accepted below, so one that the call
  // leaves unset fails its check.
  double rms = -1, chi2 = -1, major = -1, minor = -1, angle = -1;
  hux_matrix* covariance = nullptr;
  const hux_size size = 2 * c.half + 1;
  ASSERT_EQ(HUX_ERROR_NONE,
            hux_fit_image_gaussian(image.get(), nullptr, nearest(c.star.cx), nearest(c.star.cy), size, size, p.get(),
                                   errors.get(), nullptr, &rms, &chi2, &covariance, &major, &minor, &angle));
  // The covariance matrix is created by the call and belongs to the caller, so it is wrapped as
  // soon as the call has succeeded. The assertion before it returns early on failure, where the
  // pointer is expected to be null, as the test of refused calls checks.
  Owned<hux_matrix> ownedCovariance(covariance);
  ASSERT_NE(covariance, nullptr);
  EXPECT_EQ(HUX_GAUSS_SIZE, hux_matrix_get_nrow(covariance));
  // Each parameter error is the square root of its variance on the covariance diagonal. Both come
  // from the same fit, hence the tight tolerance.
  for (int i = 0; i < HUX_GAUSS_SIZE; ++i) {
    EXPECT_NEAR(hux_array_get_double(errors.get(), i, nullptr), std::sqrt(hux_matrix_get(covariance, i, i)), 1e-12);
  }
  // Without an error image chi^2 is the residual sum, so both measure the noise (int images add
  // rounding noise of 1 / sqrt(12)).
  const double expectedNoise = std::hypot(c.noise, c.type == HUX_TYPE_INT ? std::sqrt(1.0 / 12.0) : 0.0);
  // The 1e-6 gives the noiseless case some room, since its expected value and relative tolerance
  // are both 0.
  EXPECT_NEAR(expectedNoise, rms, 0.15 * expectedNoise + 1e-6);
  // Squaring about doubles a relative deviation, so chi^2 is allowed 30 % where the rms is allowed
  // 15 %.
  EXPECT_NEAR(expectedNoise * expectedNoise, chi2, 0.3 * expectedNoise * expectedNoise + 1e-6);
  // These widths are sigmas, unlike the FWHM values of the image-quality estimate, so no
  // conversion is applied.
  EXPECT_NEAR(c.star.major, major, 0.02 * c.star.major);
  EXPECT_NEAR(c.star.minor, minor, 0.02 * c.star.minor);
  if (elongated(c.star)) {
    EXPECT_NEAR(c.star.angleDeg, angle, 1.5);
  }
  if (c.noise > 0.0) {
    const double errorX = hux_array_get_double(errors.get(), HUX_GAUSS_X, nullptr);
    EXPECT_GT(errorX, 0.0);
    EXPECT_LT(std::abs(hux_array_get_double(p.get(), HUX_GAUSS_X, nullptr) - c.star.cx), 5.0 * errorX);
  }
}

// Each case runs through the three parameterised tests above. The half widths are at least four
// major sigmas, 12 for a sigma of 3.0 for example, so the window reaches pixels that are almost
// pure background. The names become test names, so they must be unique and made of letters, digits
// and underscores; they also seed the noise.
INSTANTIATE_TEST_SUITE_P(
    Stars, DrsStar,
    ::testing::Values(
        StarCase{"round_double", HUX_TYPE_DOUBLE, {32.3, 29.7, 2.0, 2.0, 0.0, 1000.0}, 100.0, 5.0, 10},
        StarCase{"elliptical_float_30", HUX_TYPE_FLOAT, {31.6, 33.2, 3.0, 1.5, 30.0, 500.0}, 50.0, 3.0, 12},
        StarCase{"elliptical_double_120", HUX_TYPE_DOUBLE, {30.0, 31.0, 2.5, 1.2, 120.0, 2000.0}, 0.0, 10.0, 10},
        StarCase{"elliptical_int_75", HUX_TYPE_INT, {32.5, 32.4, 2.2, 1.6, 75.0, 5000.0}, 1000.0, 20.0, 10},
        StarCase{"small_noiseless", HUX_TYPE_DOUBLE, {30.2, 30.9, 0.8, 0.8, 0.0, 100.0}, 10.0, 0.0, 5}),
    [](const ::testing::TestParamInfo<StarCase>& param_info) { return std::string(param_info.param.name); });

// Shared by the tests below, which write its window out as numbers: the nearest pixel of 31.4,
// 32.7 is 31, 33 and the size is 2 * 10 + 1 = 21. Moving the star or changing its half width means
// changing those calls too.
const StarCase kFitStar{"fit_star", HUX_TYPE_DOUBLE, {31.4, 32.7, 2.4, 1.7, 50.0, 800.0}, 200.0, 4.0, 10};

TEST(DrsGaussianFit, ErrorImageGivesReducedChiSquareNearOne) {
  Owned<hux_image> image = render(kFitStar);
  // The constant error has to equal the noise of kFitStar. With errors of 2.0 instead of 4.0 the
  // weighted squares would be four times as large and chi^2 would come out near 4.
  Owned<hux_image> sigma = hux::test::makeImage(64, 64, HUX_TYPE_FLOAT, [](hux_size, hux_size) { return 4.0; });
  hux_image_reject(sigma.get(), 31, 33);  // a rejected error leaves the pixel out
  Owned<hux_array> p(hux_array_new(HUX_GAUSS_SIZE, HUX_TYPE_DOUBLE));
  Owned<hux_array> errors(hux_array_new(HUX_GAUSS_SIZE, HUX_TYPE_DOUBLE));
  double chi2 = 0;
  ASSERT_EQ(HUX_ERROR_NONE, hux_fit_image_gaussian(image.get(), sigma.get(), 31, 33, 21, 21, p.get(), errors.get(),
                                                   nullptr, nullptr, &chi2, nullptr, nullptr, nullptr, nullptr));
  // 21 * 21 pixels less the rejected one leave 440 values for seven parameters, so 433 degrees of
  // freedom. Reduced chi^2 then scatters by about sqrt(2 / 433) = 0.07, and 0.2 is close to three
  // times that.
  EXPECT_NEAR(1.0, chi2, 0.2);
  // The order must follow the HUX_GAUSS indices, because the loop uses one index for the fitted
  // values, the errors and this array.
  const double truth[] = {kFitStar.background, kFitStar.star.volume(), kFitStar.star.correlation(), kFitStar.star.cx,
                          kFitStar.star.cy,    kFitStar.star.sigmaX(), kFitStar.star.sigmaY()};
  for (int i = 0; i < HUX_GAUSS_SIZE; ++i) {
    const double error = hux_array_get_double(errors.get(), i, nullptr);
    EXPECT_GT(error, 0.0) << i;
    EXPECT_LT(std::abs(hux_array_get_double(p.get(), i, nullptr) - truth[i]), 5.0 * error) << i;
  }
}

// A flag of 1 fits a parameter and 0 holds it at the value given in the array. Two parameters are
// held, one with a wrong value and one with the true value, and the rest are fitted around them.
TEST(DrsGaussianFit, HeldParametersKeepTheirValues) {
  Owned<hux_image> image = render(kFitStar);
  Owned<hux_array> p(hux_array_new(HUX_GAUSS_SIZE, HUX_TYPE_DOUBLE));
  Owned<hux_array> flags(hux_array_new(HUX_GAUSS_SIZE, HUX_TYPE_INT));
  for (int i = 0; i < HUX_GAUSS_SIZE; ++i) {
    hux_array_set_int(flags.get(), i, 1);
  }
  hux_array_set_int(flags.get(), HUX_GAUSS_BACKGROUND, 0);
  hux_array_set_int(flags.get(), HUX_GAUSS_SIGMA_Y, 0);
  hux_array_set_invalid(flags.get(), HUX_GAUSS_VOLUME);  // invalid: fitted
  // Ten below the true background of 200, so a fit that moved this parameter would be noticed.
  hux_array_set_double(p.get(), HUX_GAUSS_BACKGROUND, 190.0);
  hux_array_set_double(p.get(), HUX_GAUSS_SIGMA_Y, kFitStar.star.sigmaY());
  Owned<hux_array> errors(hux_array_new(HUX_GAUSS_SIZE, HUX_TYPE_DOUBLE));
  ASSERT_EQ(HUX_ERROR_NONE, hux_fit_image_gaussian(image.get(), nullptr, 31, 33, 21, 21, p.get(), errors.get(),
                                                   flags.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr))
      << hux_error_get_message();
  // Exact comparison is intended: a held value has to come back unchanged, not merely close, and
  // its error is 0.
  EXPECT_EQ(190.0, hux_array_get_double(p.get(), HUX_GAUSS_BACKGROUND, nullptr));
  EXPECT_EQ(kFitStar.star.sigmaY(), hux_array_get_double(p.get(), HUX_GAUSS_SIGMA_Y, nullptr));
  EXPECT_EQ(0.0, hux_array_get_double(errors.get(), HUX_GAUSS_BACKGROUND, nullptr));
  // A positive error shows that the volume, whose flag is invalid, took part in the fit.
  EXPECT_GT(hux_array_get_double(errors.get(), HUX_GAUSS_VOLUME, nullptr), 0.0);
  EXPECT_NEAR(kFitStar.star.cx, hux_array_get_double(p.get(), HUX_GAUSS_X, nullptr), 0.05);
  // The lower background is made up by a larger volume.
  EXPECT_GT(hux_array_get_double(p.get(), HUX_GAUSS_VOLUME, nullptr), kFitStar.star.volume());
}

TEST(DrsGaussianFit, WindowIsCutAtTheImageEdge) {
  // The window of 15 pixels around column 3 would span columns -4 to 10; only 1 to 10 exist. The
  // rows, 23 to 37, are complete, so the cut affects one direction only.
  const StarCase edge{"edge_star", HUX_TYPE_FLOAT, {3.4, 30.2, 1.8, 1.8, 0.0, 600.0}, 20.0, 2.0, 7};
  Owned<hux_image> image = render(edge);
  Owned<hux_array> p(hux_array_new(HUX_GAUSS_SIZE, HUX_TYPE_DOUBLE));
  ASSERT_EQ(HUX_ERROR_NONE, hux_fit_image_gaussian(image.get(), nullptr, 3, 30, 15, 15, p.get(), nullptr, nullptr,
                                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_NEAR(edge.star.cx, hux_array_get_double(p.get(), HUX_GAUSS_X, nullptr), 0.05);
  EXPECT_NEAR(edge.star.cy, hux_array_get_double(p.get(), HUX_GAUSS_Y, nullptr), 0.05);
}

// Each refused call must return and record its error code, clear the covariance pointer and leave
// the parameter array as it was.
TEST(DrsGaussianFit, RefusesUnfitCallsAndLeavesTheParameters) {
  Owned<hux_image> image = render(kFitStar);
  Owned<hux_image> flat = hux::test::makeImage(64, 64, HUX_TYPE_DOUBLE, [](hux_size, hux_size) { return 5.0; });
  Owned<hux_array> p(hux_array_new(HUX_GAUSS_SIZE, HUX_TYPE_DOUBLE));
  // A marker value. The array is shared by most of the cases, and the loop reads this element
  // after each call to see whether a failed fit wrote to it.
  hux_array_set_double(p.get(), HUX_GAUSS_X, 12.5);
  Owned<hux_array> shortArray(hux_array_new(6, HUX_TYPE_DOUBLE));
  // Left at the zeros of a new array, which hold every parameter, so nothing remains to be fitted.
  Owned<hux_array> allHeld(hux_array_new(HUX_GAUSS_SIZE, HUX_TYPE_INT));
  Owned<hux_array> sigmaHeld(hux_array_new(HUX_GAUSS_SIZE, HUX_TYPE_INT));
  // Background and volume are free, so this is not the case with everything held; the sigmas stay
  // held at the 0 of the parameter array, a width no Gaussian can have.
  hux_array_set_int(sigmaHeld.get(), HUX_GAUSS_BACKGROUND, 1);
  hux_array_set_int(sigmaHeld.get(), HUX_GAUSS_VOLUME, 1);
  Owned<hux_image> smallErrors(hux_image_new(32, 64, HUX_TYPE_DOUBLE));
  // What varies between the cases. The row is fixed at 33 in the call, and one size serves for
  // both directions.
  struct Failure {
    const char* name;
    const hux_image* image;
    const hux_image* errors;
    hux_size x, size;
    hux_array* parameters;
    const hux_array* flags;
    hux_error_code code;
  };
  const Failure failures[] = {
      {"null image", nullptr, nullptr, 31, 21, p.get(), nullptr, HUX_ERROR_NULL_INPUT},
      {"flat window", flat.get(), nullptr, 31, 21, p.get(), nullptr, HUX_ERROR_DATA_NOT_FOUND},
      {"position outside", image.get(), nullptr, 0, 21, p.get(), nullptr, HUX_ERROR_ACCESS_OUT_OF_RANGE},
      {"window too small", image.get(), nullptr, 31, 2, p.get(), nullptr, HUX_ERROR_ILLEGAL_INPUT},
      {"six parameters", image.get(), nullptr, 31, 21, shortArray.get(), nullptr, HUX_ERROR_ILLEGAL_INPUT},
      {"null parameters", image.get(), nullptr, 31, 21, nullptr, nullptr, HUX_ERROR_NULL_INPUT},
      {"everything held", image.get(), nullptr, 31, 21, p.get(), allHeld.get(), HUX_ERROR_ILLEGAL_INPUT},
      {"held sigma of 0", image.get(), nullptr, 31, 21, p.get(), sigmaHeld.get(), HUX_ERROR_ILLEGAL_INPUT},
      {"error image of another size", image.get(), smallErrors.get(), 31, 21, p.get(), nullptr,
       HUX_ERROR_INCOMPATIBLE_INPUT},
  };
  for (const Failure& f : failures) {
    // Neighbouring cases expect the same code, such as the small window and the six parameters, so
    // a code left from the previous call could hide a missing one.
    hux_error_reset();
    // The address only serves as a non-null start value and is not dereferenced.
    hux_matrix* covariance = reinterpret_cast<hux_matrix*>(&p);  // must be set to null
    EXPECT_EQ(f.code, hux_fit_image_gaussian(f.image, f.errors, f.x, 33, f.size, f.size, f.parameters, nullptr, f.flags,
                                             nullptr, nullptr, &covariance, nullptr, nullptr, nullptr))
        << f.name;
    EXPECT_EQ(f.code, hux_error_get_code()) << f.name;
    EXPECT_EQ(nullptr, covariance) << f.name;
    EXPECT_EQ(12.5, hux_array_get_double(p.get(), HUX_GAUSS_X, nullptr)) << f.name;
  }
}

TEST(DrsImageQuality, NoObjectOrUnfitWindow) {
  // With a peak of 0 the star adds nothing, leaving a background of 100 with noise of 5.
  const StarCase noiseOnly{"noise_only", HUX_TYPE_DOUBLE, {30.0, 30.0, 2.0, 2.0, 0.0, 0.0}, 100.0, 5.0, 10};
  Owned<hux_image> image = render(noiseOnly);
  struct Failure {
    const char* name;
    const hux_image* image;
    hux_size llx, lly, urx, ury;
    hux_error_code code;
  };
  // Window limits are inclusive, so columns 20 to 21 are two columns, too few for the estimate.
  // The window up to column 70 leaves the image of 64.
  const Failure failures[] = {
      {"noise only", image.get(), 20, 20, 40, 40, HUX_ERROR_DATA_NOT_FOUND},
      {"two columns", image.get(), 20, 20, 21, 40, HUX_ERROR_ILLEGAL_INPUT},
      {"beyond the image", image.get(), 50, 50, 70, 60, HUX_ERROR_ACCESS_OUT_OF_RANGE},
      {"null image", nullptr, 1, 1, 5, 5, HUX_ERROR_NULL_INPUT},
  };
  for (const Failure& f : failures) {
    hux_error_reset();
    EXPECT_EQ(nullptr, hux_image_iqe(f.image, f.llx, f.lly, f.urx, f.ury)) << f.name;
    EXPECT_EQ(f.code, hux_error_get_code()) << f.name;
  }
}

// Pixels next to the centre that hold no usable value: rejected, NaN or infinite. The estimate and
// the Gaussian fit leave them out.
TEST(DrsImageQuality, RejectedAndNonFinitePixelsAreLeftOut) {
  const StarCase c{"rejected", HUX_TYPE_FLOAT, {30.4, 29.8, 2.0, 1.5, 20.0, 900.0}, 40.0, 2.0, 9};
  const double inf = std::numeric_limits<double>::infinity();
  // The finite 1e6 can be recognised only by its rejection flag, while the other three are not
  // flagged and have to be recognised by their value.
  const struct {
    const char* what;
    double value;
    bool reject;
  } spoilt[] = {{"rejected", 1e6, true}, {"NaN", std::nan(""), false}, {"infinite", inf, false}, {"-inf", -inf, false}};
  for (const auto& spoil : spoilt) {
    SCOPED_TRACE(spoil.what);
    // Rendered afresh for each kind of value, so nothing of the previous one remains; the seed
    // from the name gives the same noise each time.
    Owned<hux_image> image = render(c);
    // The two pixels flank the star's nearest pixel, 30, 30, where the signal is strong. If 1e6
    // entered a fit to a peak of 900, centre and peak would be far outside the tolerances.
    for (hux_size x : {29, 31}) {
      hux_image_set(image.get(), x, 30, spoil.value);
      if (spoil.reject) hux_image_reject(image.get(), x, 30);
    }
    Owned<hux_bivector> iqe(hux_image_iqe(image.get(), 21, 21, 39, 39));
    ASSERT_NE(iqe, nullptr) << hux_error_get_message();
    EXPECT_NEAR(c.star.cx, hux_bivector_get_x_data(iqe.get())[HUX_IQE_X], 0.05);
    EXPECT_NEAR(c.star.peak, hux_bivector_get_x_data(iqe.get())[HUX_IQE_PEAK], 0.02 * c.star.peak);
    Owned<hux_array> parameters(hux_array_new(HUX_GAUSS_SIZE, HUX_TYPE_DOUBLE));
    ASSERT_EQ(HUX_ERROR_NONE, hux_fit_image_gaussian(image.get(), nullptr, 30, 30, 19, 19, parameters.get(), nullptr,
                                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr))
        << hux_error_get_message();
    EXPECT_NEAR(c.star.cx, hux_array_get_double(parameters.get(), HUX_GAUSS_X, nullptr), 0.05);
    EXPECT_NEAR(c.star.cy, hux_array_get_double(parameters.get(), HUX_GAUSS_Y, nullptr), 0.05);
  }
}

// FWHM through a pixel: widths within 2 % of the true ones.
TEST(DrsFwhm, AlongRowAndColumn) {
  // The angle of 0 puts the major axis along x, so the row gives 3.0 * 2.3548 = 7.06. The
  // background of 30 matters: half of the full 430 is 215, and the width at that level is about
  // 7.45, beyond the 2 % allowed.
  const Star star{50.0, 40.0, 3.0, 1.5, 0.0, 400.0};
  Owned<hux_image> image = hux::test::makeImage(100, 80, HUX_TYPE_DOUBLE, [&](hux_size x, hux_size y) {
    return 30.0 + star.at(static_cast<double>(x), static_cast<double>(y));
  });
  double fx = 0, fy = 0;
  ASSERT_EQ(HUX_ERROR_NONE, hux_image_get_fwhm(image.get(), 50, 40, &fx, &fy));
  EXPECT_NEAR(kSigmaToFwhm * 3.0, fx, 0.02 * kSigmaToFwhm * 3.0);
  EXPECT_NEAR(kSigmaToFwhm * 1.5, fy, 0.02 * kSigmaToFwhm * 1.5);

  // The half level is crossed about 3.53 pixels from the centre, between columns 53 and 54.
  // Without column 53 the crossing has to be found between 52 and 54, hence the wider tolerance of
  // 5 %.
  hux_image_reject(image.get(), 53, 40);  // stepped over
  ASSERT_EQ(HUX_ERROR_NONE, hux_image_get_fwhm(image.get(), 50, 40, &fx, &fy));
  EXPECT_NEAR(kSigmaToFwhm * 3.0, fx, 0.05 * kSigmaToFwhm * 3.0);
}

TEST(DrsFwhm, UnmeasurableWidthsAreMinusOne) {
  // Half the FWHM is 2.35 pixels, so the left crossing would lie at about -0.35, before the first
  // column. The column direction has room on both sides.
  const Star atEdge{2.0, 40.0, 2.0, 2.0, 0.0, 400.0};
  Owned<hux_image> image = hux::test::makeImage(100, 80, HUX_TYPE_FLOAT, [&](hux_size x, hux_size y) {
    return atEdge.at(static_cast<double>(x), static_cast<double>(y));
  });
  double fx = 0, fy = 0;
  // One unmeasurable direction is enough for the error code, but the other width is still
  // delivered.
  EXPECT_EQ(HUX_ERROR_DATA_NOT_FOUND, hux_image_get_fwhm(image.get(), 2, 40, &fx, &fy));
  EXPECT_EQ(-1.0, fx);  // no crossing left of the peak
  EXPECT_NEAR(kSigmaToFwhm * 2.0, fy, 0.02 * kSigmaToFwhm * 2.0);

  // The pixel lies more than 40 sigmas from the star, so both its row and its column offer no peak
  // to measure.
  EXPECT_EQ(HUX_ERROR_DATA_NOT_FOUND, hux_image_get_fwhm(image.get(), 90, 10, &fx, &fy));  // nothing there
  EXPECT_EQ(-1.0, fx);
  EXPECT_EQ(-1.0, fy);
  EXPECT_EQ(HUX_ERROR_ACCESS_OUT_OF_RANGE, hux_image_get_fwhm(image.get(), 101, 10, &fx, &fy));
}

}  // namespace
