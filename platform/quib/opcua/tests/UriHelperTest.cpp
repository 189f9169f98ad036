/*
 * Tests how OPC UA node ids and the endpoint are read from a URI, which URIs are refused, and how
 * a received variant is compared with the expected type. The URI tests call static helpers on
 * parsed URIs, and the type test compares complete error texts. Refusals arrive as exceptions:
 * invalid_argument for a URI, a runtime_error for a value.
 */
#include <quib/opcua/OpcUaUriHelper.h>
#include <quib/opcua/rr/TypeCheck.h>

#include <gtest/gtest.h>

namespace tavo {
namespace quib {
namespace util {
namespace {

namespace ua = opcua::ua;

TEST(OpcUaUri, NodeIdsOfTheFragment) {
  const network::uri uri("opc.rr://127.0.0.1:4840/x#ns=1;s=Broker,ns=1;s=a%2Cb%20c,i=2258,ns=2;b=AAE=");
  EXPECT_TRUE(OpcUaUriHelper::isReqResUri(uri));
  EXPECT_FALSE(OpcUaUriHelper::isPubSubUri(uri));
  OpcUaUriHelper::checkUri(uri, false, true);
  // The fragment is split at its commas before the percent escapes are decoded, so a%2Cb%20c stays
  // one id with the text "a,b c". An id without ns= belongs to namespace 0.
  const auto ids = OpcUaUriHelper::getNodeIds(uri);
  ASSERT_EQ(ids.size(), 4u);
  EXPECT_EQ(ids[0], ua::NodeId::stringId(1, "Broker"));
  EXPECT_EQ(ids[1], ua::NodeId::stringId(1, "a,b c"));
  EXPECT_EQ(ids[2], ua::NodeId::numericId(0, 2258));
  // The base64 text AAE= stands for the bytes 00 01. The length is given because a string built
  // from the literal alone would end at the zero byte.
  EXPECT_EQ(ids[3].bytes, std::string("\x00\x01", 2));
  // The endpoint takes the opc.tcp scheme, keeps host, port and path, and drops the fragment.
  EXPECT_EQ(OpcUaUriHelper::endpointOf(uri), "opc.tcp://127.0.0.1:4840/x");
  EXPECT_EQ(OpcUaUriHelper::endpointOf(network::uri("opc.ps://[::1]:4840#i=1")), "opc.tcp://[::1]:4840");
}

TEST(OpcUaUri, CheckRefusesWhatCannotBeUsed) {
  struct Case {
    std::string uri;
    std::string problem;
  };
  // Ports 0 and 65536 lie just outside the range on either side. The doubled comma yields an empty
  // id, which is refused rather than skipped.
  for (const Case& c : std::vector<Case>{{"rux.rr://127.0.0.1:4840#i=1", "scheme other than opc.rr and opc.ps"},
                                         {"opc.rr://user@127.0.0.1:4840#i=1", "user info"},
                                         {"opc.rr://127.0.0.1#i=1", "no port in 1..65535"},
                                         {"opc.rr://127.0.0.1:0#i=1", "no port in 1..65535"},
                                         {"opc.rr://127.0.0.1:65536#i=1", "no port in 1..65535"},
                                         {"opc.rr://127.0.0.1:4840", "no node ids"},
                                         {"opc.rr://127.0.0.1:4840#", "no node ids"},
                                         {"opc.rr://127.0.0.1:4840#i=1,,i=2", "invalid node id \"\""},
                                         {"opc.rr://127.0.0.1:4840#nsu=urn:x;i=1", "namespace URI"},
                                         {"opc.rr://127.0.0.1:4840#i=1,x=1", "invalid node id \"x=1\""},
                                         {"opc.ps://127.0.0.1:4840?q=1#i=1", "a query"}}) {
    try {
      OpcUaUriHelper::checkUri(network::uri(c.uri), false, true);
      ADD_FAILURE() << "accepted " << c.uri;
    } catch (const std::invalid_argument& e) {
      const std::string text = e.what();
      EXPECT_NE(text.find(c.problem), std::string::npos) << text;
      // The complete URI has to appear in the text too, so that the message shows which one was
      // refused.
      EXPECT_NE(text.find(c.uri), std::string::npos) << text;
    }
  }
  // With true as the second argument a URI without a path is refused; the next line differs in its
  // /p and passes.
  EXPECT_THROW(OpcUaUriHelper::checkUri(network::uri("opc.rr://h:1#i=1"), true, true), std::invalid_argument);
  EXPECT_NO_THROW(OpcUaUriHelper::checkUri(network::uri("opc.rr://h:1/p#i=1"), true, true));
}

TEST(OpcUaTypeCheck, ScalarsArraysAndEmptyVariants) {
  const std::int32_t number = 1;
  const ua::String text = ua::viewOf("x");
  const std::string field = "DataBrokerRegistration::get_shm_id (return value)";
  // Turns the outcome into a string, either "accepted" or the exception's text, so that one
  // comparison covers both.
  auto message = [&](const ua::Variant& v, const ua::DataType* expected, ValueShape shape) {
    try {
      ensureCorrectType(v, expected, field, shape);
      return std::string("accepted");
    } catch (const std::runtime_error& e) {
      return std::string(e.what());
    }
  };
  EXPECT_EQ(message(ua::Variant::scalarOf(ua::types::String, &text), ua::types::String, ValueShape::Scalar),
            "accepted");
  EXPECT_EQ(message(ua::Variant::scalarOf(ua::types::Int32, &number), ua::types::String, ValueShape::Scalar),
            "field " + field + ": expected data type String, received Int32");
  // An array without elements is still reported as Int32[], unlike the variant without a value
  // below, which is reported as (empty).
  EXPECT_EQ(
      message(ua::Variant::arrayOf<std::int32_t>(ua::types::Int32, nullptr, 0), ua::types::Int32, ValueShape::Scalar),
      "field " + field + ": expected data type Int32, received Int32[]");
  EXPECT_EQ(message(ua::Variant{}, ua::types::Int32, ValueShape::Scalar),
            "field " + field + ": expected data type Int32, received (empty)");
  EXPECT_EQ(message(ua::Variant::scalarOf(ua::types::String, &text), ua::types::String, ValueShape::ArrayOrScalar),
            "accepted");
}

}  // namespace
}  // namespace util
}  // namespace quib
}  // namespace tavo
