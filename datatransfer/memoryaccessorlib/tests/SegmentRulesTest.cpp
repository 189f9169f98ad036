// Sizing and index rules of a stream segment.
#include <gtest/gtest.h>

#include "vyx/VyxSegment.h"

namespace vyx {
namespace {

TEST(SegmentRules, SizeIsComputedIn64BitsAgainstTheSigned32BitLimit) {
  // (4 + 1) * (1000000 + 1500): one sample's worth more than the ring holds.
  EXPECT_EQ(SegmentSize(4, 1000000), 5007500);
  EXPECT_EQ(SegmentSize(1, 1), 2 * 1501);
  EXPECT_EQ(SegmentSize(20, 100000000), 2100031500);
  EXPECT_LE(SegmentSize(20, 100000000), MAX_SEGMENT_SIZE);
  // 22 * 100001500; in signed 32 bits this would not fit and could slip under the limit.
  EXPECT_EQ(SegmentSize(21, 100000000), 2200033000);
  EXPECT_GT(SegmentSize(21, 100000000), MAX_SEGMENT_SIZE);
  EXPECT_GT(SegmentSize(INT32_MAX, INT32_MAX), MAX_SEGMENT_SIZE);
}

TEST(SegmentRules, RingIndexIsNeverNegative) {
  EXPECT_EQ(RingIndex(6, 4), 2);
  EXPECT_EQ(RingIndex(0, 4), 0);
  // In C++ -1 % 4 is -1; adding the capacity gives 3.
  EXPECT_EQ(RingIndex(-1, 4), 3);
  EXPECT_EQ(RingIndex(12345, 1), 0);
}

}  // namespace
}  // namespace vyx
