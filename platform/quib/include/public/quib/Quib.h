#ifndef QUIB_QUIB_H
#define QUIB_QUIB_H

#include <network/uri.hpp>
#include <quib/QuibProperties.h>
#include <quib/QuibTypeTraits.h>
#include <quib/ps/Publisher.h>
#include <quib/ps/Subscriber.h>
#include <quib/ps/qos/QoS.h>
#include <quib/rr/Server.h>
#include <quib/rr/qos/QoS.h>

#include <memory>
#include <string>

namespace tavo {
namespace quib {

// One middleware (e.g. "rux": ZeroMQ+protobuf). Creates servers, clients, publishers,
// subscribers and values; finds the binding of a type by its QuibTypeTraits. Shared.
class Quib : public std::enable_shared_from_this<Quib> {
 public:
  virtual ~Quib() = default;
  virtual std::string getName() const = 0;

  virtual std::unique_ptr<rr::Server> createServer(const network::uri& uri, const rr::qos::QoSList& qos,
                                                   const QuibProperties& properties) = 0;

  // A client of interface form I (e.g. DataBrokerRegistrationSync) at
  // "<server URI>/<service name>". It connects in the background.
  template <class I>
  std::unique_ptr<I> getClient(const network::uri& uri, const rr::qos::QoSList& qos, const QuibProperties& properties) {
    using Traits = TraitsOf<I>;
    return std::unique_ptr<I>(static_cast<I*>(createClient(Traits::name, Traits::libraryName, uri, qos, properties)));
  }

  template <class T>
  std::unique_ptr<ps::Publisher<T>> getPublisher(const network::uri& uri, const ps::qos::QoSList& qos,
                                                 const QuibProperties& properties) {
    using Traits = TraitsOf<T>;
    return std::unique_ptr<ps::Publisher<T>>(
        static_cast<ps::Publisher<T>*>(createPublisher(Traits::name, Traits::libraryName, uri, qos, properties)));
  }

  template <class T>
  std::unique_ptr<ps::Subscriber<T>> getSubscriber(const network::uri& uri, const ps::qos::QoSList& qos,
                                                   const QuibProperties& properties) {
    using Traits = TraitsOf<T>;
    return std::unique_ptr<ps::Subscriber<T>>(
        static_cast<ps::Subscriber<T>*>(createSubscriber(Traits::name, Traits::libraryName, uri, qos, properties)));
  }

  template <class T>
  std::unique_ptr<ps::MrvSubscriber<T>> getMrvSubscriber(const network::uri& uri, const ps::qos::QoSList& qos,
                                                         const QuibProperties& properties) {
    using Traits = TraitsOf<T>;
    return std::unique_ptr<ps::MrvSubscriber<T>>(static_cast<ps::MrvSubscriber<T>*>(
        createMrvSubscriber(Traits::name, Traits::libraryName, uri, qos, properties)));
  }

  // A new empty value of T's binding.
  template <class T>
  std::shared_ptr<T> createDataEntity() {
    using Traits = TraitsOf<T>;
    return std::shared_ptr<T>(static_cast<T*>(createDataEntity(Traits::name, Traits::libraryName)));
  }

  // Untyped forms: each returns the binding entry point's object (ownership to the caller),
  // already converted by the binding to the type named by typeName.
  virtual void* createClient(const std::string& typeName, const std::string& libraryName, const network::uri& uri,
                             const rr::qos::QoSList& qos, const QuibProperties& properties) = 0;
  virtual void* createPublisher(const std::string& typeName, const std::string& libraryName, const network::uri& uri,
                                const ps::qos::QoSList& qos, const QuibProperties& properties) = 0;
  virtual void* createSubscriber(const std::string& typeName, const std::string& libraryName, const network::uri& uri,
                                 const ps::qos::QoSList& qos, const QuibProperties& properties) = 0;
  virtual void* createMrvSubscriber(const std::string& typeName, const std::string& libraryName,
                                    const network::uri& uri, const ps::qos::QoSList& qos,
                                    const QuibProperties& properties) = 0;
  virtual void* createDataEntity(const std::string& typeName, const std::string& libraryName) = 0;
};

}  // namespace quib
}  // namespace tavo

#endif
