// A broker started on another loopback address than 127.0.0.1 binds its topics to that address:
// its subscribers must reach them there, or they register and then receive nothing.
#include <gtest/gtest.h>

#include <numeric>

#include "TransferTestSupport.h"
#include "vyx/testsupport/Loopback.h"

namespace vyx {
namespace test {
namespace {

// The parameter is the host the broker is started on; each test gets a fresh fixture for it.
class OtherLoopbackAddress : public DataRoad, public ::testing::WithParamInterface<const char*> {
 protected:
  OtherLoopbackAddress() : DataRoad(On(GetParam())) {}

  // Static because it runs as an argument of the base constructor, before this object's own part
  // exists.
  static TestBrokerSettings On(const std::string& host) {
    TestBrokerSettings settings = TransferBrokerSettings();
    settings.host = host;
    return settings;
  }
  void SetUp() override {
    // Only a bracketed literal needs IPv6. The skip returns from here, so the base set-up and the
    // test body do not run.
    if (std::string(GetParam()).front() == '[' && !HasIpv6Loopback()) {
      GTEST_SKIP() << "this machine has no IPv6 loopback address (::1)";
    }
    DataRoad::SetUp();
  }
};

TEST_P(OtherLoopbackAddress, SubscriberReceivesEverySample) {
  const PublisherArgs pa = Publisher();
  ASSERT_TRUE(StartRoad(pa, Subscriber()));
  ASSERT_TRUE(subscriber->WaitForSamples(static_cast<size_t>(pa.count), seconds(20)))
      << subscriber->Output() << broker.Output();
  std::vector<int> expected(static_cast<size_t>(pa.count));
  std::iota(expected.begin(), expected.end(), 0);
  // Equality catches lost, repeated and reordered samples alike: for a count of 3 only 0, 1, 2
  // passes.
  EXPECT_EQ(subscriber->SampleIds(), expected);
  EXPECT_TRUE(subscriber->AllIntact()) << subscriber->Output();
}

INSTANTIATE_TEST_SUITE_P(Addresses, OtherLoopbackAddress, ::testing::Values("127.0.0.2", "[::1]", "localhost"),
                         [](const ::testing::TestParamInfo<const char*>& param_info) {
                           // GoogleTest allows no dots, colons or brackets in these names. Any
                           // further host would also become "Ipv4", and duplicate names are
                           // rejected.
                           const std::string host = param_info.param;
                           return host == "[::1]"       ? std::string("Ipv6")
                                  : host == "localhost" ? std::string("Name")
                                                        : std::string("Ipv4");
                         });

}  // namespace
}  // namespace test
}  // namespace vyx
