#include "vyx/testsupport/ChildProcess.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace {

using vyx::test::ChildProcess;

// A test that set a variable for its own process still hands its programs the given value, or
// none when it names the variable alone.
TEST(ChildProcess, GivenEnvironmentEntriesReplaceInheritedOnes) {
  ::setenv("VYX_CHILD_PROCESS_TEST", "inherited", 1);
  ::setenv("VYX_CHILD_REMOVED", "inherited", 1);
  ChildProcess child("/usr/bin/env", {},
                     {"VYX_CHILD_PROCESS_TEST=given", "VYX_CHILD_EXTRA=1", "VYX_CHILD_REMOVED", "VYX_CHILD_NEVER_SET"});
  EXPECT_EQ(child.wait(), 0);
  const std::string output = child.output();
  EXPECT_NE(output.find("VYX_CHILD_PROCESS_TEST=given\n"), std::string::npos) << output;
  EXPECT_EQ(output.find("VYX_CHILD_PROCESS_TEST=inherited"), std::string::npos) << output;
  EXPECT_NE(output.find("VYX_CHILD_EXTRA=1\n"), std::string::npos) << output;
  EXPECT_EQ(output.find("VYX_CHILD_REMOVED"), std::string::npos) << output;
  EXPECT_EQ(output.find("VYX_CHILD_NEVER_SET"), std::string::npos) << output;
  ::unsetenv("VYX_CHILD_PROCESS_TEST");
  ::unsetenv("VYX_CHILD_REMOVED");
}

}  // namespace
