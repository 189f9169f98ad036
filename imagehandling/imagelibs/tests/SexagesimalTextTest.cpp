/*
 * Checks the conversion between angles in degrees and sexagesimal text, in both directions, for
 * right ascension in hours and declination in signed degrees. Formatting must give a bounded text
 * for any angle tried, including NaN and infinities. Parsing is strict about separators and
 * returns 0.0 for text it cannot read, which a caller cannot tell from a real zero angle.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "vyx/imageCoords.h"

namespace vyx {
namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

TEST(SexagesimalTextTest, RightAscensionTexts) {
  const struct {
    double deg;
    const char* text;
  } cases[] = {
      {123.456, "8:13:49.440"},
      {15, "1:00:00.000"},
      {359.999, "23:59:59.760"},
      {0, "0:00:00.000"},
      // Outside 0..360 the angle is brought into the circle first.
      {-15, "23:00:00.000"},
      {360, "0:00:00.000"},
      {375, "1:00:00.000"},
      {-1e-20, "0:00:00.000"},
      {NaN, "0:00:00.000"},
      {INF, "0:00:00.000"},
      {-INF, "0:00:00.000"},
  };
  for (const auto& c : cases) EXPECT_EQ(ImageCoords::RaDegToHMS(c.deg), c.text) << c.deg;
  EXPECT_LE(ImageCoords::RaDegToHMS(1e300).size(), 12u);
}

// The sign has to be written separately from the degrees, since -0.5 has 0 whole degrees and would
// otherwise lose it.
TEST(SexagesimalTextTest, DeclinationTexts) {
  const struct {
    double deg;
    const char* text;
  } cases[] = {
      {-12.5, "-12:30:00.000"}, {45.2625, "+45:15:45.000"}, {-0.5, "-0:30:00.000"}, {22.0145, "+22:00:52.200"},
      {0.5, "+0:30:00.000"},    {0, "+0:00:00.000"},        {NaN, "+0:00:00.000"},
  };
  for (const auto& c : cases) EXPECT_EQ(ImageCoords::DecDegToDMS(c.deg), c.text) << c.deg;
  // Huge angles give bounded texts with the angle's sign.
  for (double deg : {1e300, -1e300, INF, -INF, 3e9}) {
    const std::string text = ImageCoords::DecDegToDMS(deg);
    EXPECT_LE(text.size(), 48u) << text;
    EXPECT_EQ(text[0], deg < 0 ? '-' : '+') << text;
  }
}

// The factors are degrees per second, 15 / 3600, and per thousandth of a second. The digits after
// the point count thousandths, so ". 4" adds 4 thousandths, not 0.4 s.
TEST(SexagesimalTextTest, RightAscensionFromText) {
  EXPECT_NEAR(ImageCoords::HMSToRaDeg("8:13:49.440"), 123.456, 1e-9);
  EXPECT_NEAR(ImageCoords::HMSToRaDeg("23:59:59.760"), 359.999, 1e-9);
  EXPECT_DOUBLE_EQ(ImageCoords::HMSToRaDeg("-1:00:00.000"), -15.0);
  EXPECT_DOUBLE_EQ(ImageCoords::HMSToRaDeg(" 1: 2: 3. 4"),
                   15.0 + 0.5 + 3 * 0.004166666666666667 + 4 * 4.166666666666667e-06);
  // Field widths: minutes and seconds take two digits, thousandths three.
  EXPECT_DOUBLE_EQ(ImageCoords::HMSToRaDeg("1:00:00.1234"), 15.0 + 123 * 4.166666666666667e-06);
  // Only "10" is taken as minutes, so the next character is 0 where a colon is needed and the text
  // is rejected.
  EXPECT_DOUBLE_EQ(ImageCoords::HMSToRaDeg("1:100:00.000"), 0.0);
  // Hours too large for a 32-bit int are held at its maximum.
  EXPECT_DOUBLE_EQ(ImageCoords::HMSToRaDeg("99999999999:00:00.000"), 2147483647.0 * 15);
  for (const char* bad : {"8:13:49", "", "8", "8:13", "a:13:49.440", "8-13-49.440", "8:13:49.", "8:"}) {
    EXPECT_EQ(ImageCoords::HMSToRaDeg(bad), 0.0) << bad;
  }
}

// "-0:30:00.000" must give -0.5, so the sign is taken from the text and not from the degrees,
// which are 0.
TEST(SexagesimalTextTest, DeclinationFromText) {
  EXPECT_DOUBLE_EQ(ImageCoords::DMSToDecDeg("+0:30:00.000"), 0.5);
  EXPECT_DOUBLE_EQ(ImageCoords::DMSToDecDeg("-0:30:00.000"), -0.5);
  EXPECT_DOUBLE_EQ(ImageCoords::DMSToDecDeg("-12:30:00.000"), -12.5);
  EXPECT_NEAR(ImageCoords::DMSToDecDeg("+45:15:45.000"), 45.2625, 1e-12);
  EXPECT_NEAR(ImageCoords::DMSToDecDeg("+22:00:52.200"), 22.0145, 1e-12);
  EXPECT_EQ(ImageCoords::DMSToDecDeg("+22:00:52"), 0.0);
  EXPECT_EQ(ImageCoords::DMSToDecDeg("-"), 0.0);
}

}  // namespace
}  // namespace vyx
