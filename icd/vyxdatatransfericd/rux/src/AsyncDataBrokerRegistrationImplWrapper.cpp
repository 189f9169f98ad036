/*
 * Stores the given registration entity by moving the shared pointer into m_entity, so construction
 * adds no further reference.
 */
#include "vyx/icd/datatransfer/rux/AsyncDataBrokerRegistrationImplWrapper.h"

#include <utility>

namespace tavo {
namespace vyx {
namespace datatransfer {

AsyncDataBrokerRegistrationImplWrapper::AsyncDataBrokerRegistrationImplWrapper(
    std::shared_ptr<DataBrokerRegistration> entity)
    : m_entity(std::move(entity)) {}

}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo
