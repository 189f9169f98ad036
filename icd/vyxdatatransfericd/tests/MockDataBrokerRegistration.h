#ifndef VYX_ICD_TEST_MOCK_DATA_BROKER_REGISTRATION_H
#define VYX_ICD_TEST_MOCK_DATA_BROKER_REGISTRATION_H

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "vyx/icd/datatransfer/DataBrokerRegistration.h"

namespace vyx {
namespace test {

using StringList = std::vector<std::string>;

// One mocked method per operation of the broker service.
#define VYX_MOCK_OPERATION(RESULT, NAME, PARAMETERS, ARGUMENTS) MOCK_METHOD(RESULT, NAME, PARAMETERS, (override));

class MockDataBrokerRegistration : public tavo::vyx::datatransfer::DataBrokerRegistration {
 public:
  VYX_DATA_BROKER_OPERATIONS(VYX_MOCK_OPERATION)
};

#undef VYX_MOCK_OPERATION

}  // namespace test
}  // namespace vyx

#endif
