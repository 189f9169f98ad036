/*
 * Carries a request to its service and the reply back to the I/O thread. A request owns the frames
 * it arrived with; the first reply, error or discard settles it, and a reply moves the routing id,
 * path and header frames out again through the RuxReplyChannel. Waiting requests and unsent
 * replies draw on one atomic byte count in that channel. A request destroyed unsettled answers
 * with an error, so that its client is not left waiting.
 */
#include <quib/rux/RuxRequest.h>

#include <google/protobuf/message_lite.h>

#include <algorithm>

#include "RuxReplyChannel.h"

namespace tavo {
namespace quib {
namespace rr {

std::size_t RuxReplyChannel::sizeOf(const std::vector<zmq::message_t>& frames) {
  std::size_t bytes = 0;
  for (const auto& frame : frames) bytes += frame.size();
  return bytes;
}

void RuxReplyChannel::push(std::vector<zmq::message_t>&& frames) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    // Charged under the lock, before the I/O thread can take the frames, so that the release
    // cannot come before the charge. The bound is not checked here: replies may pass it, and
    // tryCharge() then refuses new requests.
    queuedBytes_ += sizeOf(frames);
    queue_.push_back(std::move(frames));
  }
  wakeup_.signal();
}

bool RuxReplyChannel::tryCharge(std::size_t bytes) {
  std::size_t current = queuedBytes_.load();
  do {
    // With a bound of 1000 and 900 queued, 100 more bytes pass and 101 are refused. A failed
    // exchange reloads current, so the bound is checked again.
    if (current + bytes > maxQueuedBytes_) return false;
  } while (!queuedBytes_.compare_exchange_weak(current, current + bytes));
  return true;
}

void RuxReplyChannel::takeAll(std::deque<std::vector<zmq::message_t>>& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  out.swap(queue_);
}

void RuxReplyChannel::close() {
  // Declared before the lock, so the dropped frames are freed after the mutex is released.
  std::deque<std::vector<zmq::message_t>> dropped;
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  dropped.swap(queue_);
}

namespace {
std::string hex(const zmq::message_t& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  const auto* data = static_cast<const unsigned char*>(bytes.data());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    text += digits[data[i] >> 4];
    text += digits[data[i] & 15];
  }
  return text;
}
}  // namespace

// Members are initialized in the order the class declares them: expires_ has to come before
// parsedHeader_, which empties the parameter it reads, and identity_ before clientId_. The cap on
// the reply time keeps the signed cast from going negative: 2^64-1 would otherwise become -1.
RuxRequest::RuxRequest(std::shared_ptr<RuxReplyChannel> channel, std::shared_ptr<Quib> quib, zmq::message_t identity,
                       zmq::message_t path, zmq::message_t header, ::tavo::quib::rux::rr::RuxHeader parsedHeader,
                       zmq::message_t payload, std::string serviceName)
    : expires_(parsedHeader.has_replytimems() ? util::Deadline::after(static_cast<std::int64_t>(std::min<std::uint64_t>(
                                                    parsedHeader.replytimems(), util::Deadline::LONGEST_MS + 1)))
                                              : util::Deadline::never()),
      channel_(std::move(channel)),
      quib_(std::move(quib)),
      identity_(std::move(identity)),
      path_(std::move(path)),
      header_(std::move(header)),
      parsedHeader_(std::move(parsedHeader)),
      payload_(std::move(payload)),
      serviceName_(std::move(serviceName)),
      clientId_(hex(identity_)) {}

RuxRequest::~RuxRequest() {
  releaseCharge();
  if (!replied_.load()) sendError(::tavo::quib::rux::rr::UNKNOWN_EXCEPTION, "no reply from service");
}

void RuxRequest::charge(std::size_t bytes) { charged_ = bytes; }

void RuxRequest::releaseCharge() {
  // The exchange lets both the strand task and the destructor call this while the bytes go back
  // once.
  const std::size_t bytes = charged_.exchange(0);
  if (bytes > 0) channel_->release(bytes);
}

void RuxRequest::discard() { replied_.store(true); }

bool RuxRequest::parsePayload(google::protobuf::MessageLite& message) const {
  return message.ParseFromArray(payload_.data(), static_cast<int>(payload_.size()));
}

void RuxRequest::sendReply(const google::protobuf::MessageLite& reply) {
  zmq::message_t bytes(reply.ByteSizeLong());
  reply.SerializePartialToArray(bytes.data(), static_cast<int>(bytes.size()));
  sendReply(std::move(bytes));
}

void RuxRequest::sendReply(zmq::message_t&& replyBytes) {
  // The first caller wins, on whichever thread, so the frames below are moved out once; a later
  // reply or error is dropped.
  if (replied_.exchange(true)) return;
  std::vector<zmq::message_t> frames;
  frames.reserve(4);
  frames.push_back(std::move(identity_));
  frames.push_back(std::move(path_));
  frames.push_back(std::move(header_));
  frames.push_back(std::move(replyBytes));
  channel_->push(std::move(frames));
}

void RuxRequest::sendError(int code, const std::string& message) {
  ::tavo::quib::rux::rr::ErrorReply reply;
  auto* header = reply.mutable_header();
  header->set_code(static_cast<::tavo::quib::rux::rr::CompletionCode>(code));
  if (!message.empty()) header->set_exceptionmessage(message);
  sendReply(reply);
}

}  // namespace rr
}  // namespace quib
}  // namespace tavo
