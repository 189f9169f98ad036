#include <quib/opcua/util/SourceTime.h>

#include <gtest/gtest.h>

#include <cmath>

namespace tavo {
namespace quib {
namespace util {
namespace {

TEST(OpcUaSourceTime, EpochSecondsBecomeTicksAndPicoseconds) {
  struct Case {
    double seconds;
    opcua::ua::DateTime ticks;
    std::uint16_t picoseconds;
  };
  for (const Case& c : std::vector<Case>{
           {0.0, 116444736000000000LL, 0},
           {1.5, 116444736015000000LL, 0},
           {std::ldexp(1.0, -24), 116444736000000000LL, 5960},  // 0.596 ticks: 5960 x 10 ps
           {-1.0, 116444735990000000LL, 0},                     // before the Unix epoch
           {1.25e-7, 116444736000000001LL, 2500},
           {4102444800.0, 157469184000000000LL, 0},     // 2100-01-01
           {253402300799.0, 2650467743990000000LL, 0},  // 9999-12-31T23:59:59
       }) {
    SCOPED_TRACE(c.seconds);
    const SourceTime t = toSourceTime(c.seconds);
    EXPECT_EQ(t.ticks, c.ticks);
    EXPECT_EQ(t.picoseconds, c.picoseconds);
    EXPECT_LE(t.picoseconds, 9999);
  }
  // Present-day seconds in a double have no sub-tick fraction; the picoseconds stay in range.
  const SourceTime now = toSourceTime(1765976400.123456789);
  EXPECT_LE(now.picoseconds, 9999);
  EXPECT_NEAR(toEpochSeconds(now), 1765976400.123456789, 1e-6);
  EXPECT_DOUBLE_EQ(toEpochSeconds({116444736015000000LL, 0}), 1.5);
  EXPECT_EQ(toSourceTime(1e300).ticks, std::numeric_limits<opcua::ua::DateTime>::max());
  EXPECT_EQ(toSourceTime(std::nan("")).ticks, 0);
}

}  // namespace
}  // namespace util
}  // namespace quib
}  // namespace tavo
