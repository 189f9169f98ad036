// The check of an operation against the wire schema: a list entry that does not match its
// union members is refused with a clear error instead of reaching protobuf's reflection.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>

#include "vyx/icd/datatransfer/AsyncDataBrokerRegistration.h"
#include "vyx/icd/datatransfer/rux/DataTransferWire.h"
#include "vyx/icd/rux/WireOperation.h"

namespace vyx {
namespace test {
namespace {

using tavo::vyx::datatransfer::AsyncDataBrokerRegistration;
using tavo::vyx::datatransfer::rux::Call;
using tavo::vyx::datatransfer::rux::Return;
using tavo::vyx::icd::WireOperation;

// Checks the constructor of WireOperation, which matches an operation name and a member function's
// signature against the Call and Return schema. lookUp wraps one such pairing in a function, so
// that the check runs inside a test and not while the parameter list is built. Only the type of
// the method pointer is used, which lets a test pair any name with another operation's signature.
// Mismatched pairs must throw with an exact text; the pairs from the operation list must be
// accepted.
template <class Method>
std::function<void()> lookUp(Method, const char* name) {
  // Captures only the pointer, so the name must outlive the function; the callers pass string
  // literals.
  return [name] { WireOperation<Call, Return, Method> operation(name); };
}

// The name also becomes the suffix of the gtest case, so it must be unique and made of letters,
// digits or underscores.
struct Mismatch {
  const char* name;
  std::function<void()> lookUp;
  std::string error;
};
// gtest finds this overload by argument-dependent lookup and prints the name instead of the
// object's raw bytes.
void PrintTo(const Mismatch& mismatch, std::ostream* out) { *out << mismatch.name; }

class WireOperationMismatchTest : public ::testing::TestWithParam<Mismatch> {};

TEST_P(WireOperationMismatchTest, IsRefusedNamingTheOperation) {
  try {
    GetParam().lookUp();
    // Reached only if the constructor did not throw. An exception of another type passes the
    // handler and is reported by gtest as a failure.
    FAIL() << "accepted";
  } catch (const std::logic_error& e) {
    EXPECT_EQ(GetParam().error, e.what());
  }
}

INSTANTIATE_TEST_SUITE_P(
    DataBrokerSchema, WireOperationMismatchTest,
    ::testing::Values(Mismatch{"NoSuchMember", lookUp(&AsyncDataBrokerRegistration::get_shm_id, "get_shm"),
                               "operation get_shm: the wire schema does not match its "
                               "DataBrokerRegistration_Call member"},
                      Mismatch{"ParameterCount",
                               lookUp(&AsyncDataBrokerRegistration::get_shm_id, "get_heartbeat_interval"),
                               "operation get_heartbeat_interval: the wire schema does not match its "
                               "parameters"},
                      Mismatch{"ParameterType",
                               lookUp(&AsyncDataBrokerRegistration::GetMaxPossibleBufferSize, "get_shm_id"),
                               "operation get_shm_id: the wire schema does not match its parameter 1"},
                      Mismatch{"ResultType", lookUp(&AsyncDataBrokerRegistration::get_shm_id, "get_compute_checksum"),
                               "operation get_compute_checksum: the wire schema does not match its result"},
                      Mismatch{"ResultOfVoidOperation", lookUp(&AsyncDataBrokerRegistration::PublishData, "get_shm_id"),
                               "operation get_shm_id: the wire schema does not match its result"}),
    [](const ::testing::TestParamInfo<Mismatch>& param_info) { return param_info.param.name; });

TEST(WireOperationTest, EveryListedOperationMatchesTheSchema) {
#define VYX_LOOK_UP(RESULT, NAME, PARAMETERS, ARGUMENTS) {#NAME, lookUp(&AsyncDataBrokerRegistration::NAME, #NAME)},
  // An entry for get_shm_id expands to {"get_shm_id",
  // lookUp(&AsyncDataBrokerRegistration::get_shm_id, "get_shm_id")}, followed by a comma that the
  // braces allow.
  const std::pair<const char*, std::function<void()>> operations[] = {VYX_DATA_BROKER_OPERATIONS(VYX_LOOK_UP)};
#undef VYX_LOOK_UP
  // The count finds schema members missing from the list; the loop below finds listed operations
  // that the schema lacks or declares differently.
  EXPECT_EQ(static_cast<std::size_t>(Call::descriptor()->field_count()), std::size(operations))
      << "every member of the call union is listed";
  for (const auto& [name, lookUpOperation] : operations) {
    EXPECT_NO_THROW(lookUpOperation()) << name;
  }
}

}  // namespace
}  // namespace test
}  // namespace vyx
