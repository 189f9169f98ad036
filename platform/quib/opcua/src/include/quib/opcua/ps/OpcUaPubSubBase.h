#ifndef QUIB_OPCUA_PS_OPCUA_PUB_SUB_BASE_H
#define QUIB_OPCUA_PS_OPCUA_PUB_SUB_BASE_H

#include <network/uri.hpp>
#include <quib/QuibProperties.h>
#include <quib/opcua/ua/Types.h>
#include <quib/opcua/util/OpcUaClient.h>
#include <quib/ps/qos/QoS.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace tavo {
namespace quib {

class OpcUaQuib;

namespace ps {

enum class EntityState : int { INITIALIZING = 0, INITIALIZED = 1, CLOSED = 2 };

// What publishers and subscribers of an "opc.ps://host:port[/path]#<node ids>" topic share: the
// topic's node ids (one per data value of the type, in order) and the endpoint's connection.
// Built INITIALIZING; the entry point sets it INITIALIZED; close() makes it CLOSED.
class OpcUaPubSubBase {
 public:
  // Throws std::invalid_argument for a URI that is not publish/subscribe, fails checkUri, or
  // names another number of nodes than `dataValueCount`.
  OpcUaPubSubBase(const network::uri& uri, const qos::QoSList& qos, const QuibProperties& properties,
                  const std::shared_ptr<OpcUaQuib>& quib, std::size_t dataValueCount);
  virtual ~OpcUaPubSubBase();
  OpcUaPubSubBase(const OpcUaPubSubBase&) = delete;
  OpcUaPubSubBase& operator=(const OpcUaPubSubBase&) = delete;

  virtual void initialize() { m_state = EntityState::INITIALIZED; }
  virtual void close() { m_state = EntityState::CLOSED; }
  EntityState getState() const { return m_state; }
  const std::string& topic() const { return m_topic; }

 protected:
  // IllegalStateException "<what> of <topic> is not initialized (state <n>)" unless INITIALIZED.
  void checkInitialized(const char* what) const;

  network::uri m_uri;
  std::string m_topic;
  qos::QoSList m_qos;
  QuibProperties m_properties;
  std::shared_ptr<OpcUaQuib> m_quib;
  std::vector<opcua::ua::NodeId> m_nodeIds;
  std::shared_ptr<util::OpcUaClient> m_client;
  std::atomic<EntityState> m_state{EntityState::INITIALIZING};
};

}  // namespace ps
}  // namespace quib
}  // namespace tavo

#endif
