// Which read values hold data for a sample: a value nobody wrote (null, empty, or not Good) does
// not; an empty string or a zero someone wrote does. A read that forms no sample names why.
#include "util/NoDataReason.h"

#include <gtest/gtest.h>

namespace tavo {
namespace quib {
namespace util {
namespace {

namespace ua = opcua::ua;

TEST(OpcUaNoDataReason, NullEmptyOrNotGoodIsNoData) {
  const std::int32_t zero = 0;
  const ua::String nullText{};
  const ua::String emptyText = ua::viewOf("");
  const ua::String text = ua::viewOf("x");
  auto value = [](ua::Variant v) {
    ua::DataValue d;
    d.hasValue = true;
    d.value = v;
    return d;
  };
  auto withStatus = [](ua::DataValue d, ua::StatusCode status) {
    d.hasStatus = true;
    d.status = status;
    return d;
  };
  struct Case {
    const char* name;
    ua::DataValue value;
    std::string reason;
  };
  const Case cases[] = {
      {"zero", value(ua::Variant::scalarOf(ua::types::Int32, &zero)), ""},
      {"text", value(ua::Variant::scalarOf(ua::types::String, &text)), ""},
      {"empty String", value(ua::Variant::scalarOf(ua::types::String, &emptyText)), ""},
      {"empty ByteString", value(ua::Variant::scalarOf(ua::types::ByteString, &emptyText)), ""},
      {"Good with an info bit", withStatus(value(ua::Variant::scalarOf(ua::types::Int32, &zero)), 0x00000400), ""},
      {"null String", value(ua::Variant::scalarOf(ua::types::String, &nullText)), "holds no value"},
      {"null ByteString", value(ua::Variant::scalarOf(ua::types::ByteString, &nullText)), "holds no value"},
      {"empty variant", value(ua::Variant{}), "holds no value"},
      {"no value", ua::DataValue{}, "holds no value"},
      {"uncertain initial value", withStatus(value(ua::Variant{}), 0x40920000), "is UncertainInitialValue"},
      {"bad status with a value", withStatus(value(ua::Variant::scalarOf(ua::types::Int32, &zero)), 0x80320000),
       "is BadWaitingForInitialData"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(noDataReason(c.value), c.reason) << c.name;
  }
}

// A read names one node: the first with a status other than Good before the first without value.
TEST(OpcUaNoDataReason, ReadNamesTheNodeWhoseStatusSaysMost) {
  std::vector<ua::ReadValueId> nodes(3);
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    nodes[k].nodeId = ua::NodeId::stringId(1, "Notif." + std::to_string(k));
  }
  const std::int32_t zero = 0;
  ua::DataValue data;
  data.hasValue = true;
  data.value = ua::Variant::scalarOf(ua::types::Int32, &zero);
  ua::DataValue unknown;
  unknown.hasStatus = true;
  unknown.status = 0x80340000;
  EXPECT_EQ(noSampleReason(nodes, {data, data, data}), "");
  EXPECT_EQ(noSampleReason(nodes, {data, ua::DataValue{}, ua::DataValue{}}), "ns=1;s=Notif.1 holds no value");
  EXPECT_EQ(noSampleReason(nodes, {ua::DataValue{}, data, unknown}), "ns=1;s=Notif.2 is BadNodeIdUnknown");
}

}  // namespace
}  // namespace util
}  // namespace quib
}  // namespace tavo
