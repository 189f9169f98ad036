#include "util/NoDataReason.h"

namespace tavo {
namespace quib {
namespace util {

namespace ua = opcua::ua;

namespace {

bool isNullText(const ua::Variant& v) {
  return v.isScalar() && (v.type == ua::types::String || v.type == ua::types::ByteString) &&
         v.scalar<ua::String>().data == nullptr;
}

}  // namespace

std::string noDataReason(const ua::DataValue& value) {
  if (value.hasStatus && !ua::isGood(value.status)) {
    return "is " + ua::statusCodeName(value.status);
  }
  if (!value.hasValue || value.value.isEmpty() || isNullText(value.value)) {
    return "holds no value";
  }
  return std::string();
}

std::string noSampleReason(const std::vector<ua::ReadValueId>& nodes, const std::vector<ua::DataValue>& values) {
  // A status says more than a missing value (a node the server does not have, say).
  for (bool statusOnly : {true, false}) {
    for (std::size_t k = 0; k < values.size() && k < nodes.size(); ++k) {
      if (statusOnly && !(values[k].hasStatus && !ua::isGood(values[k].status))) {
        continue;
      }
      const std::string reason = noDataReason(values[k]);
      if (!reason.empty()) {
        return nodes[k].nodeId.toString() + " " + reason;
      }
    }
  }
  return std::string();
}

}  // namespace util
}  // namespace quib
}  // namespace tavo
