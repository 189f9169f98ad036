/*
 * Keeps one shared record per stream and runs visitors on records under a single lock. Get creates
 * a missing record and clears out empty ones nobody else holds, while the lookups by name create
 * nothing.
 */
#include "vyx/VyxStreamRecords.h"

#include "vyx/VyxDataConsumer.h"
#include "vyx/VyxDataProducer.h"

namespace vyx {

std::shared_ptr<VyxStreamRecord> VyxStreamRecords::Get(const std::string& data_stream_identifier) {
  std::lock_guard<std::mutex> lock(records_mutex);
  // A record only the map holds cannot be taken but through the map, under this lock.
  for (auto it = records.begin(); it != records.end();) {
    if (it->second.use_count() == 1 && it->second->Empty() && it->first != data_stream_identifier) {
      it = records.erase(it);
    } else {
      ++it;
    }
  }
  auto& record = records[data_stream_identifier];
  if (!record) record = std::make_shared<VyxStreamRecord>();
  return record;
}

// The visitor runs with records_mutex held, which is not recursive, so it must not call back into
// this object and should be brief. False means that the stream has no record and the visitor did
// not run.
bool VyxStreamRecords::Visit(const std::string& data_stream_identifier, const Visitor& visit) {
  std::lock_guard<std::mutex> lock(records_mutex);
  auto it = records.find(data_stream_identifier);
  if (it == records.end()) return false;
  visit(*it->second);
  return true;
}

void VyxStreamRecords::Visit(VyxStreamRecord& record, const Visitor& visit) {
  std::lock_guard<std::mutex> lock(records_mutex);
  visit(record);
}

void VyxStreamRecords::VisitAll(const NamedVisitor& visit) {
  std::lock_guard<std::mutex> lock(records_mutex);
  for (auto& entry : records) visit(entry.first, *entry.second);
}

// Copies the pointer under the lock, so the consumer stays alive for the caller after the lock is
// released. Null when there is no record or it has no consumer.
std::shared_ptr<VyxDataConsumer> VyxStreamRecords::Consumer(const std::string& data_stream_identifier) {
  std::shared_ptr<VyxDataConsumer> consumer;
  Visit(data_stream_identifier, [&](VyxStreamRecord& record) { consumer = record.consumer; });
  return consumer;
}

std::shared_ptr<VyxDataProducer> VyxStreamRecords::Producer(const std::string& data_stream_identifier) {
  std::shared_ptr<VyxDataProducer> producer;
  Visit(data_stream_identifier, [&](VyxStreamRecord& record) { producer = record.producer; });
  return producer;
}

}  // namespace vyx
