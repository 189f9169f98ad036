/*
 * Turns each operation of an interface into one asynchronous OPC UA method call. The constructor
 * validates the URI, pairs its node ids into methods and obtains the client; a derived class then
 * uses operation(), which forwards to call(). There the arguments become variants, the request
 * goes to the client, and a continuation converts the response into the result or a failed future.
 * After close() the client pointer is null, and calls and connects return futures that fail with
 * "client closed".
 */
#ifndef QUIB_OPCUA_RR_OPCUA_CLIENT_RR_ENTITY_H
#define QUIB_OPCUA_RR_OPCUA_CLIENT_RR_ENTITY_H

#include <network/uri.hpp>
#include <quib/QuibException.h>
#include <quib/QuibProperties.h>
#include <quib/opcua/OpcUaQuib.h>
#include <quib/opcua/OpcUaUriHelper.h>
#include <quib/opcua/rr/MethodArguments.h>
#include <quib/opcua/ua/ClientServices.h>
#include <quib/opcua/util/CallSubmitTimeout.h>
#include <quib/opcua/util/HandledFailure.h>
#include <quib/opcua/util/OpcUaClient.h>
#include <quib/opcua/util/SaturatingDeadline.h>
#include <quib/rr/ClientRrEntity.h>
#include <quib/rr/qos/QoS.h>
#include <quib/util/QoSUtil.h>

#include <boost/throw_exception.hpp>

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavo {
namespace quib {
namespace rr {

// The OPC UA client of an interface form I: each operation i is one call of the method pair i
// of the URI's fragment (objectId, methodId). Holds the endpoint's shared connection.
template <class I>
class OpcUaClientRrEntity : public virtual ClientRrEntity {
 public:
  struct Method {
    opcua::ua::NodeId objectId;
    opcua::ua::NodeId methodId;
  };

  // Throws std::invalid_argument when the URI is not request/response, its ids don't pair up, or
  // the pairs differ in number from the interface's methods. The client is requested last, so a
  // URI rejected by these checks never asks for a connection.
  OpcUaClientRrEntity(const network::uri& uri, const qos::QoSList& standardQoS,
                      const QuibProperties& quibSpecificProperties, const std::shared_ptr<OpcUaQuib>& quib,
                      std::size_t methodCount)
      : m_quib(quib) {
    if (!util::OpcUaUriHelper::isReqResUri(uri)) {
      throw std::invalid_argument("URI is not request/response URI. Uri:" + uri.string());
    }
    util::OpcUaUriHelper::checkUri(uri, false, true);
    m_nodeIds = util::OpcUaUriHelper::getNodeIds(uri);
    if (m_nodeIds.size() % 2 != 0) {
      throw std::invalid_argument("even number of node IDs expected in URI fragment, n pairs of (objectId, methodId)");
    }
    const std::size_t pairs = m_nodeIds.size() / 2;
    if (pairs != methodCount) {
      throw std::invalid_argument("interface has " + std::to_string(methodCount) + " methods, but " +
                                  std::to_string(pairs) + " methods specified in URI");
    }
    // Four ids give two methods: ids 0 and 1 form method 0, ids 2 and 3 form method 1. The
    // fragment must therefore list its pairs in the order of the operation indexes.
    for (std::size_t i = 0; i < pairs; ++i) {
      m_methods.push_back({m_nodeIds[2 * i], m_nodeIds[2 * i + 1]});
    }
    m_asyncCallTimeout = util::callSubmitTimeoutMs(quibSpecificProperties);
    const std::int64_t replyTime = util::getReplyTimeQoS(standardQoS);
    // An absent reply time is stored as 0, so from here on it can't be told apart from an explicit
    // 0.
    m_replyTimeQoS = replyTime == util::NO_REPLY_TIME ? 0 : replyTime;
    m_client = quib->getClient(util::OpcUaUriHelper::endpointOf(uri), quibSpecificProperties);
  }

  std::shared_ptr<Quib> getQuib() override { return m_quib; }

  void close() override {
    // Drops only this entity's reference; a call that has already copied the pointer keeps the
    // client alive until it is done with it.
    std::lock_guard<std::mutex> lock(m_clientMutex);
    m_client.reset();
  }

  future<void> asyncConnect() override {
    auto client = connection();
    return client ? client->asyncConnect() : closedFuture<void>();
  }

  // Throws when closed, since there is no future here to carry the failure.
  ListenerRegistration registerConnectionListener(ConnectionListener listener) override {
    auto client = connection();
    if (!client) {
      boost::throw_exception(QuibException("client closed"));
    }
    return client->addConnectionCallback(std::move(listener));
  }

 protected:
  // Operation `index` with its arguments: call it as operation<R>(index, field)(arguments...).
  template <class R>
  auto operation(std::size_t index, const char* field) {
    // The lambda keeps `this` and the bare `field` pointer, so it must not outlive the entity or
    // the field text.
    return [this, index, field](const auto&... arguments) { return call<R>(index, field, arguments...); };
  }

 private:
  template <class T>
  static future<T> closedFuture() {
    return makeExceptionalFuture<T>(QuibException("client closed"));
  }

  // Hands out a copy taken under the lock, so callers use the client without holding the mutex and
  // a concurrent close() can't destroy it under them.
  std::shared_ptr<util::OpcUaClient> connection() {
    std::lock_guard<std::mutex> lock(m_clientMutex);
    return m_client;
  }

  template <class R, class... Args>
  future<R> call(std::size_t index, const std::string& field, const Args&... arguments) {
    auto client = connection();
    if (!client) {
      return closedFuture<R>();
    }
    // The holders live in this frame: the connection encodes the request before it returns.
    std::tuple<ArgumentHolder<std::decay_t<Args>>...> holders(arguments...);
    opcua::ua::CallMethodRequest request;
    // The index is not range-checked; it must be below the method count given to the constructor.
    request.objectId = m_methods[index].objectId;
    request.methodId = m_methods[index].methodId;
    // The comma fold runs left to right, so input arguments keep the order of the C++ parameters.
    std::apply([&request](const auto&... h) { (request.inputArguments.push_back(h.variant()), ...); }, holders);
    auto response = client->callMethodsAsync(&request, 1, util::deadlineAfter(m_asyncCallTimeout), m_replyTimeQoS);
    // The continuation captures `field` by value and not `this`, as it may run after call() has
    // returned.
    return response.then(boost::launch::sync, [field](future<opcua::ua::CallResponse> f) -> R {
      try {
        const opcua::ua::CallResponse r = f.get();
        if (r.results.size() != 1) {
          throw std::runtime_error("unexpected resultsSize in RPC call: " + std::to_string(r.results.size()));
        }
        // Anything but exactly 0 counts as refused, so an uncertain status such as 0x40000000
        // fails too, even if outputs came with it.
        if (r.results[0].statusCode != opcua::ua::STATUS_GOOD) {
          throw RefusedException("RPC call failed: " + opcua::ua::statusCodeName(r.results[0].statusCode));
        }
        return ResultExtractor<R>::extract(r.results[0].outputArguments, field);
      } catch (...) {
        util::rethrowHandledFailure();  // crosses to the caller's thread
      }
    });
  }

 protected:
  std::shared_ptr<OpcUaQuib> m_quib;
  std::vector<opcua::ua::NodeId> m_nodeIds;
  std::vector<Method> m_methods;
  std::shared_ptr<util::OpcUaClient> m_client;
  std::int64_t m_asyncCallTimeout = 1000;
  std::int64_t m_replyTimeQoS = 0;

 private:
  std::mutex m_clientMutex;
};

}  // namespace rr
}  // namespace quib
}  // namespace tavo

#endif
