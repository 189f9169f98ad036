/*
 * Sets up what publishers and readers of a topic share: the constructor checks the URI, takes the
 * node list from it and fetches the client for its endpoint. checkInitialized() is the guard that
 * throws while the entity is in a state other than INITIALIZED.
 */
#include <quib/opcua/ps/OpcUaPubSubBase.h>

#include <quib/QuibException.h>
#include <quib/opcua/OpcUaQuib.h>
#include <quib/opcua/OpcUaUriHelper.h>

#include <boost/throw_exception.hpp>

#include <stdexcept>

namespace tavo {
namespace quib {
namespace ps {

OpcUaPubSubBase::OpcUaPubSubBase(const network::uri& uri, const qos::QoSList& qos, const QuibProperties& properties,
                                 const std::shared_ptr<OpcUaQuib>& quib, std::size_t dataValueCount)
    : m_uri(uri), m_topic(uri.string()), m_qos(qos), m_properties(properties), m_quib(quib) {
  if (!util::OpcUaUriHelper::isPubSubUri(uri)) {
    throw std::invalid_argument("URI is not publish/subscribe URI uri:" + uri.string());
  }
  util::OpcUaUriHelper::checkUri(uri, false, true);
  m_nodeIds = util::OpcUaUriHelper::getNodeIds(uri);
  // Nodes and data fields are paired by index, so the counts must be equal: a URI with 3 nodes for
  // a type of 2 fields is refused here, before a client is fetched.
  if (m_nodeIds.size() != dataValueCount) {
    throw std::invalid_argument("number of OPC-UA nodes in the URI (" + std::to_string(m_nodeIds.size()) + ") " +
                                "does not match the number of fields in the data type " + "(" +
                                std::to_string(dataValueCount) + ")" + " Uri:" + uri.string());
  }
  m_client = quib->getClient(util::OpcUaUriHelper::endpointOf(uri), properties);
}

OpcUaPubSubBase::~OpcUaPubSubBase() = default;

void OpcUaPubSubBase::checkInitialized(const char* what) const {
  // Read once, so the state in the message is the one that was tested.
  const EntityState state = m_state;
  if (state != EntityState::INITIALIZED) {
    boost::throw_exception(IllegalStateException(std::string(what) + " of " + m_topic + " is not initialized (state " +
                                                 std::to_string(static_cast<int>(state)) + ")"));
  }
}

}  // namespace ps
}  // namespace quib
}  // namespace tavo
