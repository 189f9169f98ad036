// Median filter against a brute-force reference.
#include "DrsTestSupport.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

using hux::test::Owned;

// Runs the median filter and compares the output pixel by pixel with a slow reference that
// collects the good neighbours and sorts them. A case describes the image, kernel, border mode and
// damage; the parameterised test builds random input from it, filters it and hands both images to
// the comparison, which asks the reference for a value and a rejection mark. Further tests fix
// rules the comparison does not reach, such as filtering in place, old marks on the output and
// refused arguments. The name also seeds the random input and becomes the test's name, so it must
// be unique and made of letters, digits and underscores.
struct FilterCase {
  const char* name;
  hux_type type;
  hux_size nx, ny;
  hux_size kx, ky;
  const char* kernelHoles;  // positions "i,j;..." (from 1) of kernel elements left out
  unsigned border;
  // A chance per pixel and not an exact share: 0.1 on 17 x 23 = 391 pixels rejects about 39.
  double rejectShare;
  // Number of draws; two may hit the same pixel, so fewer NaNs can result.
  int nans;
};

// Starts from a full kernel and clears the listed elements. The text must be well formed, as
// std::stoll throws on anything that is not a number.
Owned<hux_mask> makeKernel(hux_size kx, hux_size ky, const std::string& holes) {
  Owned<hux_mask> kernel(hux_mask_new(kx, ky));
  // A new mask is clear, so inverting it sets every element.
  hux_mask_not(kernel.get());
  size_t at = 0;
  while (at < holes.size()) {
    const size_t end = holes.find(';', at);
    const std::string item = holes.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const size_t comma = item.find(',');
    hux_mask_set(kernel.get(), std::stoll(item.substr(0, comma)), std::stoll(item.substr(comma + 1)), HUX_BINARY_0);
    // In "1,1;3,2;5,3" the first separator is at 3, so the next item starts at 4. The last item
    // has no separator, and jumping to the end of the text stops the loop.
    at = end == std::string::npos ? holes.size() : end + 1;
  }
  return kernel;
}

// Expected value and rejection of output pixel (x, y).
struct Expected {
  double value;
  bool rejected;
};

// Works out one output pixel directly from the definition, with no regard for speed.
Expected reference(const hux_image* in, const hux_mask* kernel, unsigned border, hux_size x, hux_size y) {
  const hux_size nx = hux_image_get_size_x(in), ny = hux_image_get_size_y(in);
  const hux_size kx = hux_mask_get_size_x(kernel), ky = hux_mask_get_size_y(kernel);
  // A width of 3 reaches one pixel to either side. A width of 4 gives cx = 2 and covers x - 2 to x
  // + 1, so even kernels reach further to the left and down.
  const hux_size cx = kx / 2, cy = ky / 2;  // 0-based kernel element on the pixel
  // Tests the whole kernel rectangle, holes included. With width 4 on 16 columns, x from 3 to 15
  // is inside.
  const bool inside = x - cx >= 1 && x + (kx - 1 - cx) <= nx && y - cy >= 1 && y + (ky - 1 - cy) <= ny;
  // In copy mode a border pixel passes through unfiltered, together with its mark.
  if (!inside && border == HUX_BORDER_COPY) {
    int rejected = 0;
    const double v = hux_image_get(in, x, y, &rejected);
    return {v, rejected != 0};
  }
  std::vector<double> values;
  for (hux_size j = 1; j <= ky; ++j) {
    for (hux_size i = 1; i <= kx; ++i) {
      const hux_size px = x + (i - 1 - cx), py = y + (j - 1 - cy);
      // The bounds are tested before the read, because reading outside the image would record an
      // error. Near the edge the median is thus taken over fewer values.
      if (hux_mask_get(kernel, i, j) == HUX_BINARY_0 || px < 1 || py < 1 || px > nx || py > ny) {
        continue;
      }
      int rejected = 0;
      const double v = hux_image_get(in, px, py, &rejected);
      // NaN does not compare with other numbers and would upset the sort, so it is left out even
      // when the pixel is not rejected.
      if (rejected == 0 && !std::isnan(v)) {
        values.push_back(v);
      }
    }
  }
  // With no good neighbour the pixel is 0 and rejected. Returning here also keeps sortedMedian
  // from indexing an empty list.
  if (values.empty()) {
    return {0.0, true};
  }
  const double median = hux::test::sortedMedian(values);
  // An even number of int values can have a median between two integers: 3 and 4 give 3.5, stored
  // as 4, and -3.5 becomes -4.
  return {hux_image_get_type(in) == HUX_TYPE_INT ? std::round(median) : median, false};
}

void expectFiltered(const hux_image* in, const hux_image* out, const hux_mask* kernel, unsigned border) {
  const hux_type type = hux_image_get_type(in);
  hux_size mismatches = 0;
  for (hux_size y = 1; y <= hux_image_get_size_y(in); ++y) {
    for (hux_size x = 1; x <= hux_image_get_size_x(in); ++x) {
      const Expected expected = reference(in, kernel, border, x, y);
      int rejected = 0;
      const double actual = hux_image_get(out, x, y, &rejected);
      // The output holds floats, and the midpoint of two floats may need more digits than a float
      // has, so the reference is narrowed before the exact comparison.
      const double want = type == HUX_TYPE_FLOAT ? static_cast<float>(expected.value) : expected.value;
      // NaN does not equal itself and needs its own test. The values of rejected pixels are
      // compared as well, so the 0 there is part of the rule.
      const bool same =
          (rejected != 0) == expected.rejected && (actual == want || (std::isnan(actual) && std::isnan(want)));
      // The counter moves for mismatches alone. Five are printed in detail and the rest are just
      // counted, so a broken filter does not flood the log.
      if (!same && ++mismatches <= 5) {
        ADD_FAILURE() << "pixel " << x << "," << y << ": " << actual << (rejected ? " rejected" : "") << ", expected "
                      << want << (expected.rejected ? " rejected" : "");
      }
    }
  }
  EXPECT_EQ(0, mismatches);
}

class DrsMedianFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(DrsMedianFilter, MatchesBruteForce) {
  const FilterCase& c = GetParam();
  // Seeding by name keeps a case's input independent of the other cases and their order.
  std::mt19937_64 random(std::hash<std::string>{}(c.name));
  std::uniform_real_distribution<double> value(-500.0, 500.0);
  Owned<hux_image> in = hux::test::makeImage(c.nx, c.ny, c.type, [&](hux_size, hux_size) { return value(random); });
  hux::test::rejectRandomly(in.get(), c.rejectShare, random);
  for (int i = 0; i < c.nans; ++i) {
    const hux_size x = 1 + static_cast<hux_size>(random() % c.nx), y = 1 + static_cast<hux_size>(random() % c.ny);
    // Setting a value lifts a mark from rejectRandomly, so these pixels count as good and must be
    // skipped for being NaN. Done before the rejection, some NaNs could be hidden by marks.
    hux_image_set(in.get(), x, y, std::numeric_limits<double>::quiet_NaN());
  }
  Owned<hux_mask> kernel = makeKernel(c.kx, c.ky, c.kernelHoles);
  Owned<hux_image> out(hux_image_new(c.nx, c.ny, c.type));
  ASSERT_EQ(HUX_ERROR_NONE, hux_image_filter_mask(out.get(), in.get(), kernel.get(), HUX_FILTER_MEDIAN, c.border))
      << hux_error_get_message();
  expectFiltered(in.get(), out.get(), kernel.get(), c.border);
}

// The cases aim at the edges of the rules. A 5 x 5 kernel on 3 columns fits nowhere, so copy mode
// returns the input. With 0.8 rejected, a full 3 x 3 window has no good pixel in about 0.8^9 = 13%
// of places, which exercises the rejected output.
INSTANTIATE_TEST_SUITE_P(
    Images, DrsMedianFilter,
    ::testing::Values(
        FilterCase{"int_3x3", HUX_TYPE_INT, 20, 15, 3, 3, "", HUX_BORDER_FILTER, 0.0, 0},
        FilterCase{"int_1x1_image", HUX_TYPE_INT, 1, 1, 3, 3, "", HUX_BORDER_FILTER, 0.0, 0},
        FilterCase{"float_5x3_holes_rejected_nan", HUX_TYPE_FLOAT, 17, 23, 5, 3, "1,1;3,2;5,3", HUX_BORDER_FILTER, 0.1,
                   6},
        FilterCase{"double_even_kernel_copy", HUX_TYPE_DOUBLE, 16, 16, 4, 4, "", HUX_BORDER_COPY, 0.05, 0},
        FilterCase{"int_even_kernel_rounding", HUX_TYPE_INT, 12, 9, 2, 1, "", HUX_BORDER_FILTER, 0.0, 0},
        FilterCase{"double_kernel_wider_than_image_copy", HUX_TYPE_DOUBLE, 3, 8, 5, 5, "", HUX_BORDER_COPY, 0.0, 0},
        FilterCase{"float_mostly_rejected", HUX_TYPE_FLOAT, 9, 9, 3, 3, "", HUX_BORDER_FILTER, 0.8, 0},
        FilterCase{"double_large_threads", HUX_TYPE_DOUBLE, 1100, 1000, 3, 3, "", HUX_BORDER_FILTER, 0.001, 20}),
    [](const ::testing::TestParamInfo<FilterCase>& param_info) { return std::string(param_info.param.name); });

TEST(DrsMedianFilterRules, RemovesAnIsolatedOutlier) {
  Owned<hux_image> in = hux::test::makeImage(9, 9, HUX_TYPE_INT, [](hux_size x, hux_size y) {
    return x == 5 && y == 5 ? 100000.0 : static_cast<double>(x + y);
  });
  Owned<hux_mask> kernel = makeKernel(3, 3, "");
  Owned<hux_image> out(hux_image_new(9, 9, HUX_TYPE_INT));
  ASSERT_EQ(HUX_ERROR_NONE,
            hux_image_filter_mask(out.get(), in.get(), kernel.get(), HUX_FILTER_MEDIAN, HUX_BORDER_FILTER));
  // The window holds 8, 9, 9, 10, 10, 11, 11, 12 and 100000, and the fifth of these nine is 10.
  EXPECT_EQ(10.0, hux_image_get(out.get(), 5, 5, nullptr));
  EXPECT_EQ(nullptr, hux_image_get_bpm_const(out.get()));  // no pixel lacked good neighbours
}

TEST(DrsMedianFilterRules, InPlaceEqualsSeparateOutput) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> value(0.0, 1.0);
  Owned<hux_image> in = hux::test::makeImage(31, 17, HUX_TYPE_FLOAT, [&](hux_size, hux_size) { return value(random); });
  Owned<hux_image> work(hux_image_duplicate(in.get()));
  Owned<hux_mask> kernel = makeKernel(5, 5, "1,1;5,5");
  Owned<hux_image> out(hux_image_new(31, 17, HUX_TYPE_FLOAT));
  ASSERT_EQ(HUX_ERROR_NONE,
            hux_image_filter_mask(out.get(), in.get(), kernel.get(), HUX_FILTER_MEDIAN, HUX_BORDER_FILTER));
  // Input and output are one image here, so the filter must not read neighbours it has already
  // overwritten.
  ASSERT_EQ(HUX_ERROR_NONE,
            hux_image_filter_mask(work.get(), work.get(), kernel.get(), HUX_FILTER_MEDIAN, HUX_BORDER_FILTER));
  for (hux_size y = 1; y <= 17; ++y) {
    for (hux_size x = 1; x <= 31; ++x) {
      ASSERT_EQ(hux_image_get(out.get(), x, y, nullptr), hux_image_get(work.get(), x, y, nullptr));
    }
  }
}

TEST(DrsMedianFilterRules, PreviousRejectionsOfTheOutputAreCleared) {
  Owned<hux_image> in = hux::test::makeImage(4, 4, HUX_TYPE_DOUBLE, [](hux_size x, hux_size) { return x; });
  Owned<hux_image> out(hux_image_new(4, 4, HUX_TYPE_DOUBLE));
  hux_image_reject(out.get(), 2, 2);
  Owned<hux_mask> kernel = makeKernel(3, 3, "");
  ASSERT_EQ(HUX_ERROR_NONE,
            hux_image_filter_mask(out.get(), in.get(), kernel.get(), HUX_FILTER_MEDIAN, HUX_BORDER_FILTER));
  // Every window has good pixels, so the mark set on (2, 2) beforehand must be gone.
  EXPECT_EQ(0, hux_image_count_rejected(out.get()));
}

TEST(DrsMedianFilterRules, RefusesUnfitArguments) {
  Owned<hux_image> in = hux::test::makeImage(6, 5, HUX_TYPE_DOUBLE, [](hux_size x, hux_size) { return x; });
  // Has 30 pixels like the input, so comparing pixel counts alone would not tell them apart.
  Owned<hux_image> other(hux_image_new(5, 6, HUX_TYPE_DOUBLE));
  Owned<hux_image> floats(hux_image_new(6, 5, HUX_TYPE_FLOAT));
  Owned<hux_image> out(hux_image_new(6, 5, HUX_TYPE_DOUBLE));
  Owned<hux_mask> kernel = makeKernel(3, 3, "");
  Owned<hux_mask> empty(hux_mask_new(3, 3));
  // A row holds one unfit argument among otherwise fitting ones, so the expected code belongs to
  // that argument.
  struct Failure {
    const char* name;
    hux_image* out;
    const hux_mask* kernel;
    unsigned filter, border;
    hux_error_code code;
  };
  const Failure failures[] = {
      {"null output", nullptr, kernel.get(), HUX_FILTER_MEDIAN, HUX_BORDER_FILTER, HUX_ERROR_NULL_INPUT},
      {"null kernel", out.get(), nullptr, HUX_FILTER_MEDIAN, HUX_BORDER_FILTER, HUX_ERROR_NULL_INPUT},
      {"other size", other.get(), kernel.get(), HUX_FILTER_MEDIAN, HUX_BORDER_FILTER, HUX_ERROR_INCOMPATIBLE_INPUT},
      {"other type", floats.get(), kernel.get(), HUX_FILTER_MEDIAN, HUX_BORDER_FILTER, HUX_ERROR_TYPE_MISMATCH},
      {"empty kernel", out.get(), empty.get(), HUX_FILTER_MEDIAN, HUX_BORDER_FILTER, HUX_ERROR_ILLEGAL_INPUT},
      {"unknown filter", out.get(), kernel.get(), 3, HUX_BORDER_FILTER, HUX_ERROR_UNSUPPORTED_MODE},
      {"unknown border", out.get(), kernel.get(), HUX_FILTER_MEDIAN, 7, HUX_ERROR_UNSUPPORTED_MODE},
  };
  for (const Failure& f : failures) {
    // Cleared per row, so the recorded code cannot be left over from the row before. It must agree
    // with the returned one.
    hux_error_reset();
    EXPECT_EQ(f.code, hux_image_filter_mask(f.out, in.get(), f.kernel, f.filter, f.border)) << f.name;
    EXPECT_EQ(f.code, hux_error_get_code()) << f.name;
  }
}

}  // namespace
