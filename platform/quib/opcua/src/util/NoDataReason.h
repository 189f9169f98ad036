#ifndef QUIB_OPCUA_UTIL_NO_DATA_REASON_H
#define QUIB_OPCUA_UTIL_NO_DATA_REASON_H

#include "ua/Services.h"

#include <string>
#include <vector>

namespace tavo {
namespace quib {
namespace util {

// Why a value read from a node holds no data for a sample: "is <status name>" for a status
// other than Good, "holds no value" for a value that is missing, empty or a null String or
// ByteString (as a server keeps a node nobody wrote; an empty one is data); empty when it
// holds data.
std::string noDataReason(const opcua::ua::DataValue& value);

// Why the values read from `nodes` (one each) form no sample: "<node id> <reason>" of the first
// node whose status is not Good, else of the first that holds no value; empty when all hold data.
std::string noSampleReason(const std::vector<opcua::ua::ReadValueId>& nodes,
                           const std::vector<opcua::ua::DataValue>& values);

}  // namespace util
}  // namespace quib
}  // namespace tavo

#endif
