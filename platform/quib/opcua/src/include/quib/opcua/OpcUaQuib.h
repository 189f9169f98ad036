#ifndef QUIB_OPCUA_OPCUA_QUIB_H
#define QUIB_OPCUA_OPCUA_QUIB_H

#include <quib/JorvFactory.h>
#include <quib/PluginResolver.h>
#include <quib/Quib.h>
#include <quib/opcua/util/OpcUaClient.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace tavo {
namespace quib {

// The OPC UA middleware ("opcua"; schemes "opc.rr" and "opc.ps"): clients, publishers and
// subscribers of the interface bindings "libquib-icd-<name>-opcua.so"; no servers. One per
// process, shared; it hands out one live connection per endpoint.
class OpcUaQuib : public Quib {
 public:
  OpcUaQuib(std::shared_ptr<PluginResolver> resolver, QuibProperties properties);
  ~OpcUaQuib() override;

  std::string getName() const override { return "opcua"; }
  std::shared_ptr<OpcUaQuib> sharedOpcUa();

  // The endpoint's live connection, or a new one (which starts connecting at once).
  std::shared_ptr<util::OpcUaClient> getClient(const std::string& endpoint, const QuibProperties& properties);

  std::unique_ptr<rr::Server> createServer(const network::uri& uri, const rr::qos::QoSList& qos,
                                           const QuibProperties& properties) override;
  void* createClient(const std::string& typeName, const std::string& libraryName, const network::uri& uri,
                     const rr::qos::QoSList& qos, const QuibProperties& properties) override;
  void* createPublisher(const std::string& typeName, const std::string& libraryName, const network::uri& uri,
                        const ps::qos::QoSList& qos, const QuibProperties& properties) override;
  void* createSubscriber(const std::string& typeName, const std::string& libraryName, const network::uri& uri,
                         const ps::qos::QoSList& qos, const QuibProperties& properties) override;
  void* createMrvSubscriber(const std::string& typeName, const std::string& libraryName, const network::uri& uri,
                            const ps::qos::QoSList& qos, const QuibProperties& properties) override;
  void* createDataEntity(const std::string& typeName, const std::string& libraryName) override;

 private:
  template <class Entry>
  Entry entry(const std::string& role, const std::string& typeName, const std::string& libraryName);

  std::shared_ptr<PluginResolver> resolver_;
  QuibProperties properties_;
  std::mutex clientsMutex_;
  std::map<std::string, std::weak_ptr<util::OpcUaClient>> clients_;
};

// The factory of the OPC UA middleware: one OpcUaQuib for the process. The caller owns it.
JorvFactory* newOpcUaJorvFactory(std::shared_ptr<PluginResolver> resolver, const QuibProperties& properties);

}  // namespace quib
}  // namespace tavo

#endif
