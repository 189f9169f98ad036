// The rux middleware's settings: each key sets its own setting, a bad value is refused naming
// the key, the value and the range, and every role refuses it when it is made.
#include "TestSupport.h"

#include <quib/rux/RuxSettings.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace quibtest {
namespace {

using tavo::quib::QuibProperties;
using tavo::quib::RuxSettings;
namespace ps = tavo::quib::ps;
namespace rr = tavo::quib::rr;

TEST(RuxSettings, EachKeySetsItsSetting) {
  // The numbers all differ, so a key that reached another key's setting would show up below. The
  // last key belongs to another middleware and must be passed over, not refused.
  const RuxSettings settings(QuibProperties{{"rux.completionThreads", "3"},
                                            {"rux.rr.callTimeoutSec", "7"},
                                            {"rux.rr.heartbeatIvlMs", "250"},
                                            {"rux.rr.maxQueuedBytes", "1000"},
                                            {"rux.rr.maxThreads", "5"},
                                            {"rux.ps.maxQueuedBytes", "2000"},
                                            {"rux.ps.minQueuedSamples", "2"},
                                            {"rux.ps.sndHwm", "8"},
                                            {"rux.ps.rcvHwm", "9"},
                                            {"rux.ps.disableTypeHashCheck", "yes"},
                                            {"opc.ps.usePollSubscriber", "left to its middleware"}});
  EXPECT_EQ(settings.completionThreads, 3u);
  EXPECT_EQ(settings.rrCallTimeoutSec, 7);
  EXPECT_EQ(settings.rrHeartbeatIvlMs, 250);
  EXPECT_EQ(settings.rrMaxQueuedBytes, 1000u);
  EXPECT_EQ(settings.rrMaxThreads, 5u);
  EXPECT_EQ(settings.psMaxQueuedBytes, 2000u);
  EXPECT_EQ(settings.psMinQueuedSamples, 2u);
  EXPECT_EQ(settings.psSndHwm, 8);
  EXPECT_EQ(settings.psRcvHwm, 9);
  // "yes" counts as true, although the refusal message names only "true or false".
  EXPECT_TRUE(settings.psDisableTypeHashCheck);
}

TEST(RuxSettings, BadValueIsRefusedNamingKeyValueAndRange) {
  struct Case {
    const char* key;
    const char* value;
    const char* expected;
  };
  // Most numeric cases sit just outside a limit: 0 and 1025 for 1..1024, or 715827883, whose
  // triple 2147483649 is above 2147483647 while three times 715827882 is 2147483646. The others
  // are no clean whole numbers: "many", "1.5" and " 64", where the leading blank alone is enough
  // for a refusal.
  const Case cases[] = {
      {"rux.rr.maxThreads", "0", "1..1024"},
      {"rux.completionThreads", "1025", "1..1024"},
      {"rux.rr.maxThreads", "-1", "1..1024"},
      // Its time-out of three intervals would not fit an int.
      {"rux.rr.heartbeatIvlMs", "715827883", "1..715827882"},
      {"rux.ps.sndHwm", "2147483648", "1..2147483647"},
      {"rux.ps.rcvHwm", "many", "1..2147483647"},
      {"rux.ps.maxQueuedBytes", "18446744073709551615", "1..9223372036854775807"},
      {"rux.rr.maxQueuedBytes", " 64", "1..9223372036854775807"},
      {"rux.ps.minQueuedSamples", "0", "1..9223372036854775807"},
      {"rux.rr.callTimeoutSec", "1.5", "-9223372036854775808..9223372036854775807"},
      {"rux.ps.disableTypeHashCheck", "maybe", "true or false"},
  };
  for (const Case& c : cases) {
    try {
      // The constructor itself has to throw. Reaching the next line is a failure, but not a fatal
      // one, so the remaining cases still run.
      RuxSettings settings(QuibProperties{{c.key, c.value}});
      ADD_FAILURE() << c.key << " took " << c.value;
    } catch (const std::runtime_error& e) {
      // The whole message is compared, with the value exactly as given: for " 64" two blanks
      // follow the colon.
      EXPECT_EQ(std::string(e.what()), "invalid value for QUIB property \"" + std::string(c.key) + "\": " + c.value +
                                           " (expected " + c.expected + ")");
    }
  }
}

// The properties are read where each role is made: a bad value fails its creation, before it
// serves, connects or binds anything.
TEST(RuxSettings, EveryRoleRefusesABadValueWhenMade) {
  auto quib = ruxQuib();
  // Nothing listens on this port. Client and subscriber must therefore fail on the property alone,
  // without needing a peer.
  const int port = vyx::test::FreePort();
  struct Role {
    const char* name;
    QuibProperties properties;
    std::function<void(const QuibProperties&)> create;
  };
  // Each role gets exactly one property, of a kind it reads itself: rux.rr keys for server and
  // client, rux.ps keys for publisher and subscriber. The checks below rely on that single entry
  // when they take properties.begin().
  const Role roles[] = {
      {"server",
       {{"rux.rr.heartbeatIvlMs", "1000000000"}},
       [&](const QuibProperties& p) {
         quib->createServer(network::uri(rrUri(port, "/svc")), rr::qos::QoS::DEFAULT, p);
       }},
      {"client",
       {{"rux.rr.callTimeoutSec", "soon"}},
       [&](const QuibProperties& p) { quib->getClient<EchoAsync>(network::uri(rrUri(port, "/svc/Echo")), {}, p); }},
      {"publisher",
       {{"rux.ps.sndHwm", "0"}},
       [&](const QuibProperties& p) { quib->getPublisher<Frame>(network::uri(psUri(port, "t")), {}, p); }},
      {"subscriber",
       {{"rux.ps.maxQueuedBytes", "-5"}},
       [&](const QuibProperties& p) { quib->getSubscriber<Frame>(network::uri(psUri(port, "t")), {}, p); }},
  };
  for (const Role& role : roles) {
    try {
      role.create(role.properties);
      ADD_FAILURE() << role.name << " took " << role.properties.begin()->second;
    } catch (const std::runtime_error& e) {
      // rfind with position 0 can match only at the very start, so this tests for a prefix. The
      // value and range in the rest of the message are left to the test above.
      EXPECT_EQ(std::string(e.what()).rfind("invalid value for QUIB property \"" + role.properties.begin()->first, 0),
                0u)
          << role.name << ": " << e.what();
    } catch (const std::exception& e) {
      // This handler must follow the one for std::runtime_error, which is itself a std::exception.
      // It names the role that failed in another way and lets the loop go on.
      ADD_FAILURE() << role.name << " failed otherwise: " << e.what();
    }
  }
}

}  // namespace
}  // namespace quibtest
