/*
 * Gives callers one place to create servers, clients, publishers and subscribers for a URI, while
 * a middleware implements just the lookup of its Quib. The creating methods are not virtual
 * (member templates cannot be), so what differs between middlewares has to sit behind getQuib().
 */
#ifndef QUIB_JORV_FACTORY_H
#define QUIB_JORV_FACTORY_H

#include <quib/Quib.h>

#include <memory>

namespace tavo {
namespace quib {

// Factory of one middleware; getQuib gives the process-wide shared Quib of that middleware.
// The other operations forward to getQuib(uri).
class JorvFactory {
 public:
  virtual ~JorvFactory() = default;
  // The methods below dereference the result unchecked, so an implementation must not return null;
  // an exception thrown here passes through them to the caller.
  virtual std::shared_ptr<Quib> getQuib(const network::uri& uri) = 0;

  // The caller owns the returned object; the factory keeps no reference to it.
  std::unique_ptr<rr::Server> createServer(const network::uri& uri, const rr::qos::QoSList& qos,
                                           const QuibProperties& properties) {
    return getQuib(uri)->createServer(uri, qos, properties);
  }
  template <class I>
  std::unique_ptr<I> getClient(const network::uri& uri, const rr::qos::QoSList& qos, const QuibProperties& properties) {
    return getQuib(uri)->template getClient<I>(uri, qos, properties);
  }
  template <class T>
  std::unique_ptr<ps::Publisher<T>> getPublisher(const network::uri& uri, const ps::qos::QoSList& qos,
                                                 const QuibProperties& properties) {
    return getQuib(uri)->template getPublisher<T>(uri, qos, properties);
  }
  template <class T>
  std::unique_ptr<ps::Subscriber<T>> getSubscriber(const network::uri& uri, const ps::qos::QoSList& qos,
                                                   const QuibProperties& properties) {
    return getQuib(uri)->template getSubscriber<T>(uri, qos, properties);
  }
};

}  // namespace quib
}  // namespace tavo

#endif
