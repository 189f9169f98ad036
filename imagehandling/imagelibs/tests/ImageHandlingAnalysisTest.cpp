// Analysis and header operations of the facade: statistics, objects, quality estimate, Gaussian
// fit, histograms, distances, equinox, rotation and header texts.
#include <gtest/gtest.h>
#include <hux/hux.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "FacadeFixture.h"
#include "vyx/testsupport/FitsTestWriter.h"
#include "vyx/testsupport/NonFiniteImage.h"
#include "vyx/testsupport/TempDir.h"

namespace vyx {
namespace test {
namespace {

// Adds to the facade fixture a way to load an image through a real file, for the tests that depend
// on header keywords.
class AnalysisTest : public FacadeFixture {
 protected:
  // A float file of the image's pixels with the given header keywords, loaded as the source.
  void LoadWithHeader(const hux_image* image, const std::vector<FitsKeyword>& keywords) {
    // The pixels are pushed row by row from y = 1 with x running fastest, the order in which FITS
    // stores its first axis. BITPIX -64 means 64-bit floating point, wide enough for the doubles
    // that hux_image_get returns.
    FitsImage fits;
    fits.bitpix = -64;
    fits.axes = {hux_image_get_size_x(image), hux_image_get_size_y(image)};
    for (hux_size y = 1; y <= fits.axes[1]; ++y) {
      for (hux_size x = 1; x <= fits.axes[0]; ++x) fits.values.push_back(hux_image_get(image, x, y, nullptr));
    }
    fits.keywords = keywords;
    // The counter gives each load in a test its own path, so a later file never overwrites one
    // that the facade has loaded before.
    const std::string path = dir.path() + "/image" + std::to_string(++files) + ".fits";
    WriteFitsImage(path, fits);
    // A failed assertion leaves only this helper. The calling test runs on and fails again at its
    // own checks.
    ASSERT_TRUE(facade->LoadFile(path, 0));
  }

  // Places the reference point (150, 20) degrees at pixel (10, 10). The four arguments are the CD
  // matrix in degrees per pixel, row by row, so the caller chooses scale and rotation.
  std::vector<FitsKeyword> Wcs(double cd11, double cd12, double cd21, double cd22) {
    return {{"CTYPE1", "RA---TAN"}, {"CTYPE2", "DEC--TAN"}, {"CRPIX1", 10.0}, {"CRPIX2", 10.0}, {"CRVAL1", 150.0},
            {"CRVAL2", 20.0},       {"CD1_1", cd11},        {"CD1_2", cd12},  {"CD2_1", cd21},  {"CD2_2", cd22}};
  }

  TempDir dir;
  int files = 0;
};

TEST_F(AnalysisTest, StatisticsOfAWindowOfTheProcessedImage) {
  // Before any image has arrived there is no window to measure, and the answer is null.
  EXPECT_EQ(nullptr, facade->GetStatisticsHuxImageWindow(1, 1, 2, 2));
  FeedFloat(3, 2, {1, 2, 3, 4, 5, 6});
  facade->set_FlipXFlag(true);
  facade->ReprocessImage();  // rows swapped: the bottom row now holds 4 5 6
  // The caller owns the returned object. The window is given by two inclusive corners, so (1, 1)
  // to (3, 1) is the whole bottom row of three pixels.
  std::unique_ptr<HuxStatistics> stats(facade->GetStatisticsHuxImageWindow(1, 1, 3, 1));
  ASSERT_NE(nullptr, stats);
  EXPECT_EQ(3, stats->pix_num);
  EXPECT_EQ(4.0, stats->min_val);
  EXPECT_EQ(6.0, stats->max_val);
  EXPECT_EQ(5.0, stats->mean_val);
  // A window that reaches beyond the 3 x 2 image is refused with null here, not cut to fit.
  EXPECT_EQ(nullptr, facade->GetStatisticsHuxImageWindow(0, 0, 9, 9));
}

TEST_F(AnalysisTest, ObjectsAndTheCentroidUnderAPosition) {
  EXPECT_EQ(nullptr, facade->GetCircularObjects(5.0));
  ImagePtr stars = StarImage(60, 40, 15.0, 12.0, 1.5, 800.0);
  ImagePtr second = StarImage(60, 40, 45.0, 30.0, 1.5, 800.0, 0.0);
  hux_image_add(stars.get(), second.get());
  ASSERT_TRUE(Show(stars.get()));
  // The caller owns the apertures and passes them back into GetObjectCentroidPos for each lookup.
  // The test does not rely on the order of the two objects.
  const HuxAperturesPtr objects(facade->GetCircularObjects(5.0));
  ASSERT_NE(nullptr, objects);
  ASSERT_EQ(2, hux_apertures_get_size(objects.get()));
  double x = 0, y = 0;
  // The position need only fall on the star, not on its centre: (45.2, 29.8) leads to the centroid
  // near (45, 30).
  ASSERT_TRUE(facade->GetObjectCentroidPos(objects.get(), 45.2, 29.8, &x, &y));
  EXPECT_NEAR(45.0, x, 0.1);
  EXPECT_NEAR(30.0, y, 0.1);
  // (30, 20) lies between the stars, 17 pixels from one and 18 from the other. A miss overwrites
  // both outputs with -1, so the centroid found before does not linger.
  EXPECT_FALSE(facade->GetObjectCentroidPos(objects.get(), 30.0, 20.0, &x, &y));
  EXPECT_EQ(-1.0, x);
  EXPECT_EQ(-1.0, y);
  EXPECT_FALSE(facade->GetObjectCentroidPos(nullptr, 45.0, 30.0, &x, &y));
}

TEST_F(AnalysisTest, OverlappingBoxesGiveTheLowerNumberedObject) {
  // Object 1 is an L around (3, 3); object 2 sits inside its box.
  ImagePtr image = MakeImage(HUX_TYPE_DOUBLE, 6, 6, std::vector<double>(36, 1.0));
  ImagePtr labels(hux_image_new(6, 6, HUX_TYPE_INT));
  // The L runs along row 1 and column 1 from 1 to 5, so its bounding box is (1, 1) to (5, 5) and
  // contains (3, 3), although that pixel is labelled 2.
  for (hux_size i = 1; i <= 5; ++i) {
    hux_image_set(labels.get(), i, 1, 1);
    hux_image_set(labels.get(), 1, i, 1);
  }
  hux_image_set(labels.get(), 3, 3, 2);
  hux_image_set(image.get(), 3, 3, 9.0);
  const HuxAperturesPtr objects(hux_apertures_new_from_image(image.get(), labels.get()));
  ASSERT_EQ(2, hux_apertures_get_size(objects.get()));
  double x = 0, y = 0;
  // The lookup goes by bounding box in ascending object number and stops at the first match.
  // Object 1 wins although the pixel itself belongs to object 2, so the result depends on the
  // numbering.
  ASSERT_TRUE(facade->GetObjectCentroidPos(objects.get(), 3.0, 3.0, &x, &y));
  EXPECT_EQ(hux_apertures_get_centroid_x(objects.get(), 1), x);
  EXPECT_EQ(hux_apertures_get_centroid_y(objects.get(), 1), y);
}

TEST_F(AnalysisTest, QualityEstimateAroundAPosition) {
  double angle, background, peak, fwhm_x, fwhm_y, x, y;
  ImagePtr star = StarImage(100, 100, 40.0, 60.0, 2.0, 1000.0);
  ASSERT_TRUE(Show(star.get()));
  // The third argument is the side of the square window around the position. Position (41, 59) is
  // one pixel off in x and y, so the centre must come from the estimate and not from the input.
  ASSERT_TRUE(facade->GetObjectInformation(41.0, 59.0, 15, &angle, &background, &peak, &fwhm_x, &fwhm_y, &x, &y));
  EXPECT_NEAR(40.0, x, 0.05);
  EXPECT_NEAR(60.0, y, 0.05);
  // The full width at half maximum of a Gaussian is 2 * sqrt(2 * ln 2) = 2.3548 times its sigma,
  // here about 4.71 pixels.
  EXPECT_NEAR(2.0 * 2.3548, fwhm_x, 0.1);
  EXPECT_NEAR(1000.0, peak, 10.0);
  EXPECT_NEAR(100.0, background, 1.0);

  // Near the corner the window is cut: (2, 2) with size 9 takes (1, 1) .. (6, 6).
  ImagePtr corner = StarImage(100, 100, 3.0, 3.0, 1.0, 1000.0);
  ASSERT_TRUE(Show(corner.get()));
  // Half of 9 is 4 in whole numbers, so the window would run from -2 to 6 and is cut at 1. The
  // star is then no longer central in it, and the tolerance is wider than above.
  ASSERT_TRUE(facade->GetObjectInformation(2.0, 2.0, 9, &angle, &background, &peak, &fwhm_x, &fwhm_y, &x, &y));
  EXPECT_NEAR(3.0, x, 0.3);
  EXPECT_NEAR(3.0, y, 0.3);
}

TEST_F(AnalysisTest, QualityEstimateFailuresKeepThePosition) {
  double angle, background, peak, fwhm_x, fwhm_y, x, y;
  ImagePtr flat = MakeImage(HUX_TYPE_DOUBLE, 20, 20, std::vector<double>(400, 7.0));
  ASSERT_TRUE(Show(flat.get()));
  // A flat image has no object to measure. The caller gets its own position back, and -1 for the
  // widths, so it must look at the return value before using x and y.
  EXPECT_FALSE(facade->GetObjectInformation(10.5, 9.5, 9, &angle, &background, &peak, &fwhm_x, &fwhm_y, &x, &y));
  EXPECT_TRUE(log.capture.contains("ImageHandling: Error getting IQE values for subImage: "));
  EXPECT_EQ(10.5, x);
  EXPECT_EQ(9.5, y);
  EXPECT_EQ(-1.0, fwhm_x);
  EXPECT_EQ(-1.0, fwhm_y);

  // Converting such a double, or NaN, to an integer is undefined in C++, so the position has to be
  // checked before it becomes a pixel number.
  const double far = 1e300;
  for (double position : {far, -far, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_FALSE(facade->GetObjectInformation(position, 5, 9, &angle, &background, &peak, &fwhm_x, &fwhm_y, &x, &y));
  }
  // The extreme sizes put the window arithmetic at the limits of int, where adding half a side to
  // a position could overflow.
  EXPECT_FALSE(facade->GetObjectInformation(5, 5, std::numeric_limits<int>::min(), &angle, &background, &peak, &fwhm_x,
                                            &fwhm_y, &x, &y));
  EXPECT_FALSE(facade->GetObjectInformation(5, 5, std::numeric_limits<int>::max(), &angle, &background, &peak, &fwhm_x,
                                            &fwhm_y, &x, &y));
  EXPECT_TRUE(log.capture.contains("ImageHandling: Could not create subImage: "));
}

TEST_F(AnalysisTest, GaussianFitAroundAPosition) {
  double background, volume, correlation, x, y, sigma_x, sigma_y;
  ImagePtr star = StarImage(60, 60, 30.0, 25.0, 2.5, 500.0);
  ASSERT_TRUE(Show(star.get()));
  ASSERT_TRUE(
      facade->GetGaussianParameters(30.7, 25.2, 21, &background, &volume, &correlation, &x, &y, &sigma_x, &sigma_y));
  EXPECT_NEAR(30.0, x, 0.05);
  EXPECT_NEAR(25.0, y, 0.05);
  EXPECT_NEAR(2.5, sigma_x, 0.05);
  EXPECT_NEAR(2.5, sigma_y, 0.05);
  EXPECT_NEAR(100.0, background, 0.5);
  // The volume under a Gaussian is 2 * pi * sigma_x * sigma_y * height, here about 19635, so the
  // tolerance of 200 is roughly one per cent.
  EXPECT_NEAR(500.0 * 2 * M_PI * 2.5 * 2.5, volume, 200.0);
  EXPECT_NEAR(0.0, correlation, 0.05);

  ImagePtr flat = MakeImage(HUX_TYPE_DOUBLE, 20, 20, std::vector<double>(400, 7.0));
  ASSERT_TRUE(Show(flat.get()));
  // Unlike the quality estimate, a failed fit does not hand back the position: the outputs checked
  // below are zero.
  EXPECT_FALSE(
      facade->GetGaussianParameters(10, 10, 9, &background, &volume, &correlation, &x, &y, &sigma_x, &sigma_y));
  EXPECT_TRUE(log.capture.contains("Could not fit 2D gaussian: "));
  EXPECT_EQ(0.0, x);
  EXPECT_EQ(0.0, sigma_y);
}

TEST_F(AnalysisTest, HistogramsAndPercentagesOfTheProcessedImage) {
  // The odd starting values show that without an image the calls leave their outputs as they were,
  // so a caller has to initialise them.
  std::vector<int> distribution{42};
  double min = 5, max = 5;
  facade->GetHistogramFromImage(0, 10, distribution);
  facade->GetHistogramBinsFromImage(0, 10, distribution);
  facade->GetCutValuesPercentageFromImage(50, &min, &max);
  EXPECT_EQ(std::vector<int>{42}, distribution);
  EXPECT_EQ(5.0, min);

  FeedFloat(2, 2, {0, 1, 2, 3});
  // Limits 0 and 3 give one bin for each whole number, both ends included, which makes four bins.
  facade->GetHistogramFromImage(0, 3, distribution);
  EXPECT_EQ((std::vector<int>{1, 1, 1, 1}), distribution);
  // Each bin of a group carries the sum of the group: 1 + 1 + 1 = 3 in the first three bins. The
  // fourth bin is left over from the grouping and stays 0.
  facade->GetHistogramBinsFromImage(0, 3, distribution);
  EXPECT_EQ((std::vector<int>{3, 3, 3, 0}), distribution);  // k = 3: one group of 0 .. 2
  facade->GetCutValuesPercentageFromImage(100, &min, &max);  // real values: over their own range
  EXPECT_EQ(0.0, min);
  EXPECT_EQ(3.0, max);
  // Three bins over 0 to 3 are each 1 wide. The last one is closed at its upper end, otherwise the
  // value 3 would be counted nowhere.
  facade->GetHistogramValuesFromImage(0, 3, 3, distribution);
  EXPECT_EQ((std::vector<int>{1, 1, 2}), distribution);  // 0 | 1 | 2 and 3
  // With an even number of pixels the median is the mean of the two middle values, (1 + 2) / 2.
  EXPECT_EQ(1.5, facade->GetMedianFromImage());
}

// Pixels without a finite value, as NaN or infinities of a stream or as undefined pixels of a file
// (a block of NaN): the value read at them says so, and statistics and the median leave them out.
TEST_F(AnalysisTest, PixelsWithoutAFiniteValueAreLeftOut) {
  // Without an image the median is NaN, since 0 would be a possible pixel value.
  EXPECT_TRUE(std::isnan(facade->GetMedianFromImage()));
  const double inf = std::numeric_limits<double>::infinity();
  const int width = NonFiniteImage::kWidth;
  const int height = NonFiniteImage::kHeight;
  const std::vector<double> values = NonFiniteImage::Values();
  const std::vector<double> finite = NonFiniteImage::Finite();
  auto value_at = NonFiniteImage::Value;
  ASSERT_EQ(finite.size(), 578u);
  std::vector<double> sorted = finite;
  std::sort(sorted.begin(), sorted.end());
  // For 578 sorted values the two middle ones have the indices 288 and 289, counted from 0.
  const double median = (sorted[288] + sorted[289]) / 2;
  const double mean = std::accumulate(finite.begin(), finite.end(), 0.0) / static_cast<double>(finite.size());

  FitsImage file;
  file.bitpix = -32;
  file.axes = {width, height};
  file.values = values;
  const std::string path = dir.path() + "/block.fits";
  WriteFitsImage(path, file);
  // The same pixels arrive once from a file and once as a stream, and both routes must meet the
  // same expectations. The lambdas return void because ASSERT_TRUE needs that, so a failed load
  // ends the lambda but not the loop.
  const std::function<void()> sources[] = {[&] { ASSERT_TRUE(facade->LoadFile(path, 0)); },
                                           [&] { FeedFloat(width, height, values); }};
  for (const auto& load : sources) {
    load();
    // The pixel read passes NaN and infinity on, so callers must be ready for them. Off the image
    // it gives 0 instead.
    EXPECT_TRUE(std::isnan(facade->ImagePixelFromImage(12, 7)));
    EXPECT_EQ(inf, facade->ImagePixelFromImage(2, 2));
    EXPECT_EQ(value_at(3, 4), facade->ImagePixelFromImage(3, 4));
    EXPECT_EQ(0.0, facade->ImagePixelFromImage(width + 1, 4));  // off the image
    std::unique_ptr<HuxStatistics> stats(facade->GetStatisticsHuxImageWindow(1, 1, width, height));
    ASSERT_NE(nullptr, stats);
    // Only the finite pixels are counted, although the window spans the whole image.
    EXPECT_EQ(578, stats->pix_num);
    EXPECT_EQ(sorted.front(), stats->min_val);
    EXPECT_EQ(sorted.back(), stats->max_val);
    EXPECT_NEAR(mean, stats->mean_val, 1e-9);
    EXPECT_EQ(median, facade->GetMedianFromImage());
    std::vector<int> distribution;
    // The limits are the smallest and largest finite value, so a total of 578 also proves that the
    // maximum falls into the last bin and that no non-finite pixel lands in any.
    facade->GetHistogramValuesFromImage(sorted.front(), sorted.back(), 4, distribution);
    EXPECT_EQ(578, std::accumulate(distribution.begin(), distribution.end(), 0));
  }
}

TEST_F(AnalysisTest, DistancesInPixelsAndDegrees) {
  double dx = 0, dy = 0;
  // From (1, 1) to (4, 5) is 3 in x and 4 in y, so the distance is 5.
  EXPECT_EQ(5.0, facade->GetImagePixelDistance(1, 1, 4, 5, &dx, &dy));
  EXPECT_EQ(3.0, dx);
  // Without header keywords the factor is 0, so a distance in degrees would come out as 0 as well.
  EXPECT_EQ(0.0, facade->GetPixelToDegreesScalingFactor());
  ImagePtr image = PositionImage(4, 4);
  LoadWithHeader(image.get(), {{"XPIXELSZ", 15.0}, {"PLTSCALE", 10.0}});
  // 15 / 1000 * 10 = 0.15 arcseconds per pixel, and divided by 3600 about 4.17e-5 degrees. The
  // distance of 5 pixels is then about 2.08e-4 degrees.
  const double factor = 15.0 / 1000.0 * 10.0 / 3600.0;
  EXPECT_DOUBLE_EQ(factor, facade->GetPixelToDegreesScalingFactor());
  EXPECT_DOUBLE_EQ(5.0 * factor, facade->GetImagePixelDistanceDegrees(1, 1, 4, 5, &dx, &dy));
  // The components are scaled like the distance, so dx and dy hold degrees after this call and not
  // pixels.
  EXPECT_DOUBLE_EQ(4.0 * factor, dy);
}

TEST_F(AnalysisTest, EquinoxText) {
  EXPECT_EQ("0", facade->GetEquinox());
  ImagePtr image = PositionImage(4, 4);
  LoadWithHeader(image.get(), {{"EQUINOX", 1950.5}});
  // The fraction is cut off, not rounded: 1950.5 becomes 1950.
  EXPECT_EQ("J1950", facade->GetEquinox());
  LoadWithHeader(image.get(), {{"OBJECT", "M31"}});
  // A file without the keyword gives "0" again. The value of the file before must not survive the
  // load.
  EXPECT_EQ("0", facade->GetEquinox());
  LoadWithHeader(image.get(), {{"EQUINOX", 1e300}});
  // A value beyond the range is held at the largest signed 64-bit integer, 2^63 - 1, because
  // converting 1e300 directly would be undefined.
  EXPECT_EQ("J9223372036854775807", facade->GetEquinox());
}

TEST_F(AnalysisTest, RotationFromTheCdMatrix) {
  double angle = 0;
  EXPECT_FALSE(facade->get_ImageRotation(&angle));
  // On failure the angle is -1, which is also a possible rotation, so only the return value tells
  // the two apart.
  EXPECT_EQ(-1.0, angle);
  ImagePtr image = PositionImage(20, 20);
  LoadWithHeader(image.get(), Wcs(-0.001, 0, 0, 0.001));
  ASSERT_TRUE(facade->get_ImageRotation(&angle));
  EXPECT_NEAR(0.0, angle, 1e-9);
  EXPECT_TRUE(log.capture.contains("get_ImageRotation: xinc: -0.001000 yinc: 0.001000 rotation: "));
  // Four entries of equal size describe axes turned by 45 degrees. The second load also shows that
  // the angle follows the new header.
  LoadWithHeader(image.get(), Wcs(-0.000707, 0.000707, 0.000707, 0.000707));
  ASSERT_TRUE(facade->get_ImageRotation(&angle));
  EXPECT_NEAR(-45.0, angle, 1e-9);

  // World coordinates of the same object: the reference pixel is the reference point.
  double alpha = 0, delta = 0;
  ASSERT_TRUE(facade->WorldCoordinatesDegreesFromImage(10, 10, &alpha, &delta));
  EXPECT_NEAR(150.0, alpha, 1e-9);
  EXPECT_NEAR(20.0, delta, 1e-9);
  double x = 0, y = 0;
  ASSERT_TRUE(facade->ImageCoordinatesFromWorldCoordinatesDegrees(alpha, delta, &x, &y));
  EXPECT_NEAR(10.0, x, 1e-6);
  double cx = 0, cy = 0;
  // Without flags in a 20 x 20 image, image (10, 10) is canvas (10 - 1, 21 - 10) = (9, 11).
  ASSERT_TRUE(facade->CanvasCoordinatesFromWorldCoordinatesDegrees(alpha, delta, &cx, &cy));
  EXPECT_NEAR(9.0, cx, 1e-6);
  EXPECT_NEAR(11.0, cy, 1e-6);
  ASSERT_TRUE(facade->WorldCoordinatesDegreesFromCanvas(cx, cy, &alpha, &delta));
  EXPECT_NEAR(150.0, alpha, 1e-9);

  // The stream image replaces the file as the source, so the world coordinates of the earlier
  // header must no longer answer.
  FeedFloat(2, 2, {1, 2, 3, 4});  // stream image without world coordinates
  EXPECT_FALSE(facade->WorldCoordinatesDegreesFromImage(1, 1, &alpha, &delta));
  EXPECT_FALSE(facade->get_ImageRotation(&angle));
}

TEST_F(AnalysisTest, HeaderLines) {
  EXPECT_TRUE(facade->GetFITSHeader().empty());
  EXPECT_EQ(nullptr, facade->GetPropertyList());
  ImagePtr image = PositionImage(4, 4);
  LoadWithHeader(image.get(), {{"OBJECT", "M31", "target"},
                               {"EXPTIME", 1.5, "s"},
                               {"FLAG", false},
                               {"COMMENT", "a comment card"},
                               {"TEXT", std::string(30, 'x')}});
  ASSERT_NE(nullptr, facade->GetPropertyList());
  const std::vector<std::string> lines = facade->GetFITSHeader();
  // Returns the first line with the given start, or a marker text, so that a failed comparison
  // names the keyword that is absent.
  auto line_of = [&](const std::string& start) {
    for (const std::string& line : lines) {
      if (line.compare(0, start.size(), start) == 0) return line;
    }
    return std::string("<missing " + start + ">");
  };
  const std::string blanks19(19, ' ');
  // The keyword is padded to 8 characters and followed by " = ", which makes 11. The value fills
  // 20 more, so the first 31 characters are compared and the rest of the card is left open.
  EXPECT_EQ("SIMPLE   = " + blanks19 + "T", line_of("SIMPLE").substr(0, 31));
  // The trailing blank in the search text keeps NAXIS1 and NAXIS2 from matching.
  EXPECT_EQ("NAXIS    = " + blanks19 + "2 / ", line_of("NAXIS ").substr(0, 34));
  // Strings stand at the left of the 20 columns, numbers and logicals at the right. M31 is
  // therefore followed by 17 blanks.
  EXPECT_EQ("OBJECT   = M31" + std::string(17, ' ') + " / target", line_of("OBJECT"));
  EXPECT_EQ("EXPTIME  = " + std::string(8, ' ') + "1.500000E+00 / s", line_of("EXPTIME"));
  EXPECT_EQ("FLAG     = " + blanks19 + "F", line_of("FLAG"));
  // A comment card has no keyword or equals sign, just a tab and the text padded to 20 columns.
  EXPECT_EQ("\ta comment card      ", line_of("\ta comment"));
  // Text longer than 20 columns is kept whole. The columns are a least width, not a limit.
  EXPECT_EQ("TEXT     = " + std::string(30, 'x'), line_of("TEXT"));
}

}  // namespace
}  // namespace test
}  // namespace vyx
