/*
 * Checks the deadline arithmetic with times handed in as `now`, so that no test sleeps or depends
 * on the real clock. Each table case asks a fresh schedule for one deadline; the last test keeps
 * one schedule across calls, where a returned deadline is the base of the following one unless
 * RestartAt sets another.
 */
#include "vyx/FixedRateSchedule.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using vyx::FixedRateSchedule;
using Clock = FixedRateSchedule::Clock;
using std::chrono::milliseconds;

const Clock::time_point START{milliseconds(1000000)};

struct ScheduleCase {
  const char* name;
  int max_missed_ticks;
  milliseconds now_after_start;  // when the next deadline is asked for
  milliseconds expected_after_start;
};

std::ostream& operator<<(std::ostream& out, const ScheduleCase& c) { return out << c.name; }

class FixedRateScheduleCases : public ::testing::TestWithParam<ScheduleCase> {};

// The interval is 10 ms throughout.
TEST_P(FixedRateScheduleCases, NextDeadline) {
  const ScheduleCase& c = GetParam();
  FixedRateSchedule schedule(START, c.max_missed_ticks);
  EXPECT_EQ(schedule.Next(milliseconds(10), START + c.now_after_start), START + c.expected_after_start) << c.name;
}

// With a limit of 4 the catch-up is 40 ms. At 50 the deadline 10 is 40 late, which is not more
// than 40, so it stands; at 1000 it is 990 late and moves to 1000 - 40 = 960.
INSTANTIATE_TEST_SUITE_P(
    Ticks, FixedRateScheduleCases,
    ::testing::Values(
        ScheduleCase{"on time: one interval after the previous", 4, milliseconds(3), milliseconds(10)},
        ScheduleCase{"work took longer than the interval: still the fixed grid", 4, milliseconds(25), milliseconds(10)},
        ScheduleCase{"four missed ticks are caught up", 4, milliseconds(50), milliseconds(10)},
        ScheduleCase{"a longer stall gives up the older ticks", 4, milliseconds(1000), milliseconds(960)},
        ScheduleCase{"no catch-up: the next tick at once after a stall", 0, milliseconds(1000), milliseconds(1000)},
        ScheduleCase{"a negative catch-up counts as none", -3, milliseconds(1000), milliseconds(1000)}),
    [](const auto& param_info) { return "case" + std::to_string(param_info.index); });

TEST(FixedRateSchedule, DeadlinesAdvanceByTheIntervalReadEachTime) {
  FixedRateSchedule schedule(START, 4);
  EXPECT_EQ(schedule.Next(milliseconds(10), START), START + milliseconds(10));
  EXPECT_EQ(schedule.Next(milliseconds(10), START + milliseconds(12)), START + milliseconds(20));
  // A changed interval counts from the previous deadline, not from `now`: 20 + 30 = 50.
  EXPECT_EQ(schedule.Next(milliseconds(30), START + milliseconds(21)), START + milliseconds(50));
  schedule.RestartAt(START + milliseconds(55));
  EXPECT_EQ(schedule.Next(milliseconds(30), START + milliseconds(56)), START + milliseconds(85));
}

}  // namespace
