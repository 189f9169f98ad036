#ifndef VYX_STREAM_RECORDS_H
#define VYX_STREAM_RECORDS_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "vyx/VyxStatistics.h"
#include "vyx/VyxStreamForwarder.h"

namespace vyx {

class VyxDataConsumer;
class VyxDataProducer;

// Everything the broker keeps about one stream.
//
// The lifecycle lock serialises what changes the life of the stream: its segment's creation and
// deletion, its publisher's registration and unregistration, its producer's and consumer's
// creation and removal. It is held across calls that take time (endpoints, remote brokers).
// The other members are guarded by the lock of the VyxStreamRecords that holds the record;
// the endpoints are shared, so that they are used after that lock is released.
class VyxStreamRecord {
 public:
  std::mutex& lifecycle() { return lifecycle_mutex; }
  // The number of publisher changes so far (registrations and unregistrations, local or
  // reported by a remote broker). A segment-freeing thread acts only while it is unchanged.
  uint64_t generation() const { return generation_count.load(); }
  // Counts one publisher change, under lifecycle(); returns the new generation.
  uint64_t Advance() { return ++generation_count; }

  // A publisher of this host registered the stream.
  bool publisher_registered = false;
  // The stream's data topic towards subscribing brokers, or a placeholder for the publisher of
  // a stream received from another broker.
  std::shared_ptr<VyxDataProducer> producer;
  // The stream's notification topic and subscriber list (and its reception from another
  // broker).
  std::shared_ptr<VyxDataConsumer> consumer;
  // Forwarding thread of a stream that other brokers subscribe to; publishes on `producer`.
  std::unique_ptr<VyxStreamForwarder> forwarder;
  // Statistics of a stream published on this host.
  std::optional<VyxStatistics> statistics;

  // Nothing is kept: the record may go once nobody holds it.
  bool Empty() const { return !publisher_registered && !producer && !consumer && !forwarder && !statistics; }

 private:
  std::mutex lifecycle_mutex;
  std::atomic<uint64_t> generation_count{0};
};

// The broker's stream records, one per stream, under one lock. The lock is held only to read
// or change records: never while a record's lifecycle lock is taken, an endpoint or the
// segment manager is called or a thread is joined. The visitors below run under it.
class VyxStreamRecords {
 public:
  using Visitor = std::function<void(VyxStreamRecord&)>;
  using NamedVisitor = std::function<void(const std::string&, VyxStreamRecord&)>;

  // The stream's record, made on first use. Empty records nobody holds any more are dropped.
  std::shared_ptr<VyxStreamRecord> Get(const std::string& data_stream_identifier);
  // Runs `visit` on the stream's record; false when the stream has none.
  bool Visit(const std::string& data_stream_identifier, const Visitor& visit);
  // Runs `visit` on a record held by the caller.
  void Visit(VyxStreamRecord& record, const Visitor& visit);
  // Runs `visit` on every record, in the order of the stream identifiers.
  void VisitAll(const NamedVisitor& visit);

  // Shared copies of a stream's endpoints (null when it has none).
  std::shared_ptr<VyxDataConsumer> Consumer(const std::string& data_stream_identifier);
  std::shared_ptr<VyxDataProducer> Producer(const std::string& data_stream_identifier);

 private:
  std::mutex records_mutex;
  std::map<std::string, std::shared_ptr<VyxStreamRecord>> records;
};

}  // namespace vyx

#endif
