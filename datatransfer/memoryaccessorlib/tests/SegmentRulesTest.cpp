// Sizing and index rules of a stream segment.
#include <gtest/gtest.h>

#include "vyx/VyxSegment.h"

namespace vyx {
namespace {

TEST(SegmentRules, SizeIsComputedIn64BitsAgainstTheSigned32BitLimit) {
  EXPECT_EQ(SegmentSize(4, 1000000), 5007500);
  EXPECT_EQ(SegmentSize(1, 1), 2 * 1501);
  EXPECT_EQ(SegmentSize(20, 100000000), 2100031500);
  EXPECT_LE(SegmentSize(20, 100000000), MAX_SEGMENT_SIZE);
  EXPECT_EQ(SegmentSize(21, 100000000), 2200033000);
  EXPECT_GT(SegmentSize(21, 100000000), MAX_SEGMENT_SIZE);
  EXPECT_GT(SegmentSize(INT32_MAX, INT32_MAX), MAX_SEGMENT_SIZE);
}

TEST(SegmentRules, RingIndexIsNeverNegative) {
  EXPECT_EQ(RingIndex(6, 4), 2);
  EXPECT_EQ(RingIndex(0, 4), 0);
  EXPECT_EQ(RingIndex(-1, 4), 3);
  EXPECT_EQ(RingIndex(12345, 1), 0);
}

struct CopyCase {
  int64_t before, after, slot, capacity;
  bool rewritten;
};

// The writer writes sample c into slot c mod capacity while the counter reads c.
TEST(SegmentRules, SlotRewrittenDuringCopy) {
  const CopyCase cases[] = {
      {3, 3, 3, 4, false},                       // counter still: no write was completed meanwhile
      {3, 3, 2, 4, false}, {5, 5, 0, 1, false},  // one slot, writer idle
      {5, 6, 0, 1, true},                        // one slot, writer moved
      {3, 4, 2, 4, false},                       // wrote slot 3, now at slot 0
      {3, 5, 2, 4, false},                       // slots 3, 0, now at 1
      {3, 6, 2, 4, true},                        // reached slot 2 again
      {3, 4, 3, 4, true},                        // finished rewriting slot 3 during the copy
      {4, 5, 1, 4, true},                        // moved on to slot 1
      {3, 7, 1, 4, true},                        // a whole lap
      {7, 3, 1, 4, true},                        // counter went back: not trusted
  };
  for (const CopyCase& c : cases)
    EXPECT_EQ(SlotRewrittenDuringCopy(c.before, c.after, c.slot, c.capacity), c.rewritten)
        << c.before << " -> " << c.after << ", slot " << c.slot << " of " << c.capacity;
}

}  // namespace
}  // namespace vyx
