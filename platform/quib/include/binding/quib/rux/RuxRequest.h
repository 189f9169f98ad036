#ifndef QUIB_RUX_RUX_REQUEST_H
#define QUIB_RUX_RUX_REQUEST_H

#include "rux.pb.h"

#include <quib/util/Deadline.h>

#include <zmq.hpp>

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

namespace google {
namespace protobuf {
class MessageLite;
}
}  // namespace google

namespace tavo {
namespace quib {

class Quib;

namespace rr {

class RuxReplyChannel;

// One received request, from its arrival until its reply is sent. Wire frames of a request
// (DEALER -> ROUTER): [service path "/<server path>/<service>"] [RuxHeader] [payload: the
// interface's _Request]; the reply echoes the first two frames: [path] [RuxHeader] [payload:
// the interface's _Reply]. Thread-safe; the first reply wins, later ones are ignored. A request
// destroyed without a reply (and not discarded) is answered with UNKNOWN_EXCEPTION "no reply
// from service". A request whose header carries the client's reply time left
// (RuxHeader.replytimems) expires when that time has passed after its arrival.
class RuxRequest {
 public:
  RuxRequest(std::shared_ptr<RuxReplyChannel> channel, std::shared_ptr<Quib> quib, zmq::message_t identity,
             zmq::message_t path, zmq::message_t header, ::tavo::quib::rux::rr::RuxHeader parsedHeader,
             zmq::message_t payload, std::string serviceName);
  ~RuxRequest();
  RuxRequest(const RuxRequest&) = delete;
  RuxRequest& operator=(const RuxRequest&) = delete;

  const std::string& getServiceName() const { return serviceName_; }
  const std::string& getClientId() const { return clientId_; }
  const ::tavo::quib::rux::rr::RuxHeader& getHeader() const { return parsedHeader_; }
  // Serialized tracing context of the client's span ("" when none).
  const std::string& getTraceContext() const { return parsedHeader_.trace(); }
  const std::shared_ptr<Quib>& getQuib() const { return quib_; }

  const void* payloadData() const { return payload_.data(); }
  std::size_t payloadSize() const { return payload_.size(); }
  // Parses the payload (false when it does not parse or lacks a required field).
  bool parsePayload(google::protobuf::MessageLite& message) const;

  void sendReply(const google::protobuf::MessageLite& reply);
  void sendReply(zmq::message_t&& replyBytes);
  // A reply holding only a ReplyHeader with the code (CompletionCode) and message ("" sends
  // no exceptionmessage).
  void sendError(int code, const std::string& message);
  bool isReplied() const { return replied_.load(); }

  // True once the client no longer waits for the reply.
  bool isExpired() const { return expires_.passed(); }
  // Gives the request up without a reply (its client gave up on it).
  void discard();
  // Server side: the bytes charged to the server's budget while the request waits for its
  // turn; released by releaseCharge (at the latest when the request is destroyed).
  void charge(std::size_t bytes);
  void releaseCharge();

 private:
  util::Deadline expires_;
  std::shared_ptr<RuxReplyChannel> channel_;
  std::shared_ptr<Quib> quib_;
  zmq::message_t identity_;
  zmq::message_t path_;
  zmq::message_t header_;
  ::tavo::quib::rux::rr::RuxHeader parsedHeader_;
  zmq::message_t payload_;
  std::string serviceName_;
  std::string clientId_;
  std::atomic<bool> replied_{false};
  std::atomic<std::size_t> charged_{0};
};

// A served entity of the rux server: the binding's dispatcher of one interface.
class RuxRrEntity {
 public:
  virtual ~RuxRrEntity() = default;
  // Called on a pool thread, one request of a client at a time. Must answer the request
  // (now or later, from any thread) through request->sendReply / sendError. An exception
  // escaping it is answered with UNKNOWN_EXCEPTION (7) and its what().
  virtual void processRequest(const std::shared_ptr<RuxRequest>& request) = 0;
  // Type hash of the interface; a request whose header holds another one is answered with
  // UNSUPPORTED (2) before processRequest.
  virtual std::uint32_t typeHash() const = 0;
};

}  // namespace rr
}  // namespace quib
}  // namespace tavo

#endif
