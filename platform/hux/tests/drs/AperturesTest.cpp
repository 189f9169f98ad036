// Labels, apertures and object extraction.
#include "DrsTestSupport.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

namespace {

using hux::test::Owned;

// Follows objects from marked pixels to measured values: labelling numbers the connected regions
// of a mask, apertures measure the regions of a label image on a value image, and extraction gets
// apertures straight from an image and a sigma factor. Masks and labels are written as text with
// the top row first, while image row 1 is the bottom one, so both text helpers flip y. Label 0 is
// background, and regions and apertures count from 1. The text for a mask needs at least one row,
// and the rows must have equal length.
Owned<hux_mask> maskFromRows(const std::vector<std::string>& rowsTopFirst) {
  const auto ny = static_cast<hux_size>(rowsTopFirst.size());
  const auto nx = static_cast<hux_size>(rowsTopFirst[0].size());
  Owned<hux_mask> mask(hux_mask_new(nx, ny));
  for (hux_size y = 1; y <= ny; ++y) {
    for (hux_size x = 1; x <= nx; ++x) {
      // Row y is at text index ny - y: with 5 rows, row 1 is the last string, index 4. Other
      // characters leave the pixel clear, as it is in a new mask.
      if (rowsTopFirst[static_cast<size_t>(ny - y)][static_cast<size_t>(x - 1)] == '#') {
        hux_mask_set(mask.get(), x, y, HUX_BINARY_1);
      }
    }
  }
  return mask;
}

// Draws a label image as text so that a mismatch prints as a picture that can be compared with the
// expected one.
std::vector<std::string> labelRowsTopFirst(const hux_image* labels) {
  std::vector<std::string> rows;
  for (hux_size y = hux_image_get_size_y(labels); y >= 1; --y) {
    std::string row;
    for (hux_size x = 1; x <= hux_image_get_size_x(labels); ++x) {
      const int label = static_cast<int>(hux_image_get(labels, x, y, nullptr));
      // One character per label covers 1 to 9; label 10 would come out as ':'.
      row += label == 0 ? '.' : static_cast<char>('0' + label);
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(DrsLabels, EightConnectedRegionsNumberedInScanOrder) {
  // Row 1 is the bottom row; the two arms of the arch get provisional labels that merge at its top.
  const Owned<hux_mask> mask = maskFromRows({
      "#.......",
      ".#...###",
      "..#..#.#",
      ".....#.#",
      "##...#.#",
  });
  hux_size count = 0;
  Owned<hux_image> labels(hux_image_labelise_mask(mask.get(), &count));
  ASSERT_NE(labels, nullptr);
  EXPECT_EQ(3, count);
  EXPECT_EQ(HUX_TYPE_INT, hux_image_get_type(labels.get()));
  // Scanning from the bottom left meets the two-pixel run first, then the arch, and the diagonal
  // not before row 3. Joining the arch's arms uses up a provisional number, so the labels must be
  // closed up afterwards or the diagonal would not be 3. Its pixels touch just at corners;
  // counting edge contact alone would split it into three regions.
  const std::vector<std::string> expected{
      "3.......", ".3...222", "..3..2.2", ".....2.2", "11...2.2",
  };
  EXPECT_EQ(expected, labelRowsTopFirst(labels.get()));
}

TEST(DrsLabels, EmptyMaskHasNoLabel) {
  Owned<hux_mask> mask(hux_mask_new(4, 3));
  // Starts at -1 so that the 0 below proves the call wrote it.
  hux_size count = -1;
  Owned<hux_image> labels(hux_image_labelise_mask(mask.get(), &count));
  ASSERT_NE(labels, nullptr);
  EXPECT_EQ(0, count);
  // An empty mask is not an error: the result is a label image filled with background.
  EXPECT_EQ(0.0, hux_image_get_max(labels.get()));
}

// Two regions on a 5 x 4 image with one rejected pixel in region 2.
class DrsApertureMeasures : public ::testing::Test {
 protected:
  void SetUp() override {
    image = hux::test::makeImage(5, 4, HUX_TYPE_DOUBLE, [](hux_size x, hux_size y) { return x * 10.0 + y; });
    labels = hux::test::makeImage(5, 4, HUX_TYPE_INT, [](hux_size x, hux_size y) {
      if (x <= 2 && y <= 2) {
        return 1.0;  // values 11, 12, 21, 22
      }
      return x >= 4 && y >= 3 ? 2.0 : 0.0;  // values 43, 44, 53, 54; 54 rejected
    });
    // The mark is on the value image alone. The label image still gives (5, 4) to region 2, so
    // measuring has to leave the pixel out by itself.
    hux_image_reject(image.get(), 5, 4);
  }
  Owned<hux_image> image, labels;
};

TEST_F(DrsApertureMeasures, EveryPropertyOfEachRegion) {
  Owned<hux_apertures> apertures(hux_apertures_new_from_image(image.get(), labels.get()));
  ASSERT_NE(apertures, nullptr) << hux_error_get_message();
  ASSERT_EQ(2, hux_apertures_get_size(apertures.get()));
  const hux_apertures* a = apertures.get();
  EXPECT_EQ(4, hux_apertures_get_npix(a, 1));
  EXPECT_EQ(1, hux_apertures_get_left(a, 1));
  EXPECT_EQ(2, hux_apertures_get_right(a, 1));
  EXPECT_EQ(1, hux_apertures_get_bottom(a, 1));
  EXPECT_EQ(2, hux_apertures_get_top(a, 1));
  EXPECT_DOUBLE_EQ(66.0, hux_apertures_get_flux(a, 1));
  EXPECT_DOUBLE_EQ(16.5, hux_apertures_get_mean(a, 1));
  // The middle values 12 and 21 average to 16.5, which here equals the mean 66 / 4.
  EXPECT_DOUBLE_EQ(16.5, hux_apertures_get_median(a, 1));
  // The distances from 16.5 are 5.5, 4.5, 4.5 and 5.5, their squares sum to 101, and the divisor
  // is the pixel count less one.
  EXPECT_DOUBLE_EQ(std::sqrt((5.5 * 5.5 * 2 + 4.5 * 4.5 * 2) / 3.0), hux_apertures_get_stdev(a, 1));
  EXPECT_DOUBLE_EQ(22.0, hux_apertures_get_max(a, 1));
  EXPECT_EQ(2, hux_apertures_get_maxpos_x(a, 1));
  EXPECT_EQ(2, hux_apertures_get_maxpos_y(a, 1));
  EXPECT_EQ(1, hux_apertures_get_minpos_x(a, 1));
  EXPECT_EQ(1, hux_apertures_get_minpos_y(a, 1));
  // The plain mean of the x positions 1, 1, 2, 2; the centroid below weights them by value.
  EXPECT_DOUBLE_EQ(1.5, hux_apertures_get_pos_x(a, 1));
  // Weights value - 11: 0, 1, 10, 11 at (1,1), (1,2), (2,1), (2,2).
  EXPECT_DOUBLE_EQ((1.0 * 1 + 10.0 * 2 + 11.0 * 2) / 22.0, hux_apertures_get_centroid_x(a, 1));
  // This gives 34 / 22, about 1.55, against 43 / 22, about 1.95, along x, because the values rise
  // ten times faster that way.
  EXPECT_DOUBLE_EQ((1.0 * 2 + 10.0 * 1 + 11.0 * 2) / 22.0, hux_apertures_get_centroid_y(a, 1));

  EXPECT_EQ(3, hux_apertures_get_npix(a, 2));  // the rejected pixel does not count
  EXPECT_DOUBLE_EQ(43.0 + 44.0 + 53.0, hux_apertures_get_flux(a, 2));
  EXPECT_DOUBLE_EQ(44.0, hux_apertures_get_median(a, 2));
  EXPECT_DOUBLE_EQ(53.0, hux_apertures_get_max(a, 2));
  EXPECT_EQ(4, hux_apertures_get_left(a, 2));
  // The box keeps its full extent without (5, 4): pixel (5, 3) still reaches the right edge and
  // (4, 4) the top.
  EXPECT_EQ(5, hux_apertures_get_right(a, 2));
  EXPECT_EQ(3, hux_apertures_get_bottom(a, 2));
  EXPECT_EQ(4, hux_apertures_get_top(a, 2));
}

TEST_F(DrsApertureMeasures, DumpWritesAHeaderAndOneLinePerAperture) {
  Owned<hux_apertures> apertures(hux_apertures_new_from_image(image.get(), labels.get()));
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(HUX_ERROR_NONE, hux_apertures_dump(apertures.get(), file));
  // C requires a repositioning between writing and reading the same stream, and this also returns
  // to the start.
  std::rewind(file);
  std::vector<std::string> lines;
  char line[512];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    lines.emplace_back(line);
  }
  std::fclose(file);
  ASSERT_EQ(3U, lines.size());
  EXPECT_EQ('#', lines[0][0]);
  // Searching backwards from position 0 can match just at the start, so this tests that the last
  // line begins with number 2.
  EXPECT_EQ(0U, lines[2].rfind("2 ", 0));
}

TEST_F(DrsApertureMeasures, RefusesUnfitLabelsAndIndices) {
  Owned<hux_image> floatLabels(hux_image_cast(labels.get(), HUX_TYPE_FLOAT));
  EXPECT_EQ(nullptr, hux_apertures_new_from_image(image.get(), floatLabels.get()));
  EXPECT_EQ(HUX_ERROR_TYPE_MISMATCH, hux_error_get_code());
  Owned<hux_image> gap =
      hux::test::makeImage(5, 4, HUX_TYPE_INT, [](hux_size x, hux_size) { return x == 1 ? 2.0 : 0.0; });
  EXPECT_EQ(nullptr, hux_apertures_new_from_image(image.get(), gap.get()));  // label 1 is missing
  EXPECT_EQ(HUX_ERROR_ILLEGAL_INPUT, hux_error_get_code());

  Owned<hux_apertures> apertures(hux_apertures_new_from_image(image.get(), labels.get()));
  // Clears the error left by the refused label image, so the code read below comes from the index
  // 0.
  hux_error_reset();
  EXPECT_EQ(-1, hux_apertures_get_npix(apertures.get(), 0));
  EXPECT_EQ(HUX_ERROR_ACCESS_OUT_OF_RANGE, hux_error_get_code());
  // Index 3 is one past the two apertures. A floating-point getter answers 0.0 where an integer
  // one answers -1.
  EXPECT_EQ(0.0, hux_apertures_get_centroid_x(apertures.get(), 3));
  EXPECT_EQ(-1, hux_apertures_get_size(nullptr));
}

// Three stars on a noisy background.
TEST(DrsExtractSigma, FindsTheStarsWithTheirCentroids) {
  // Listed by rising y, 10, 30.6 and 60, to agree with the order in which apertures are numbered;
  // a star added here must keep that order.
  const hux::test::Star stars[] = {
      {20.0, 10.0, 1.5, 1.5, 0.0, 200.0}, {70.2, 30.6, 2.5, 1.8, 40.0, 150.0}, {40.0, 60.0, 2.0, 2.0, 0.0, 300.0}};
  // The fixed seed gives the same noise in repeated runs with one standard library.
  std::mt19937_64 random(11);
  std::normal_distribution<double> noise(0.0, 1.0);
  Owned<hux_image> image = hux::test::makeImage(100, 80, HUX_TYPE_FLOAT, [&](hux_size x, hux_size y) {
    double value = 100.0 + noise(random);
    for (const auto& star : stars) {
      value += star.at(static_cast<double>(x), static_cast<double>(y));
    }
    return value;
  });
  hux_image_set(image.get(), 90, 75, std::numeric_limits<double>::quiet_NaN());  // ignored, not a star
  // With noise of sigma 1 the cut lies roughly 8 above the background of 100, far over the noise
  // and far under the faintest peak of 150.
  Owned<hux_apertures> apertures(hux_apertures_extract_sigma(image.get(), 8.0));
  ASSERT_NE(apertures, nullptr) << hux_error_get_message();
  ASSERT_EQ(3, hux_apertures_get_size(apertures.get()));
  for (hux_size i = 1; i <= 3; ++i) {
    const auto& star = stars[i - 1];  // scan order: lowest first row first
    SCOPED_TRACE(i);
    EXPECT_NEAR(star.cx, hux_apertures_get_centroid_x(apertures.get(), i), 0.25);
    EXPECT_NEAR(star.cy, hux_apertures_get_centroid_y(apertures.get(), i), 0.25);
    EXPECT_LE(hux_apertures_get_left(apertures.get(), i), star.cx);
    EXPECT_GE(hux_apertures_get_right(apertures.get(), i), star.cx);
    EXPECT_LE(hux_apertures_get_bottom(apertures.get(), i), star.cy);
    EXPECT_GE(hux_apertures_get_top(apertures.get(), i), star.cy);
    // Pixels sample the star at whole positions, so the one at (70.2, 30.6) is not seen at its
    // very peak, and noise is added. A tenth of the peak, 15 for that star, allows for both.
    EXPECT_NEAR(100.0 + star.peak, hux_apertures_get_max(apertures.get(), i), 0.1 * star.peak);
  }
}

TEST(DrsExtractSigma, NothingAboveTheThresholdOrBadSigma) {
  Owned<hux_image> flat = hux::test::makeImage(30, 20, HUX_TYPE_INT, [](hux_size, hux_size) { return 7.0; });
  // All pixels are equal, so none stands out. Finding nothing is reported as null with an error
  // and not as an empty set.
  EXPECT_EQ(nullptr, hux_apertures_extract_sigma(flat.get(), 3.0));
  EXPECT_EQ(HUX_ERROR_DATA_NOT_FOUND, hux_error_get_code());
  EXPECT_EQ(nullptr, hux_apertures_extract_sigma(flat.get(), 0.0));
  EXPECT_EQ(HUX_ERROR_ILLEGAL_INPUT, hux_error_get_code());
  EXPECT_EQ(nullptr, hux_apertures_extract_sigma(nullptr, 3.0));
  EXPECT_EQ(HUX_ERROR_NULL_INPUT, hux_error_get_code());
}

}  // namespace
