/*
 * Gives the tests ready-made values and a way to compare them. A URI selects the middleware, which
 * then creates empty entities; the fill overloads put recognisable contents into them, and the
 * text overloads turn them into one string, so that values from different middlewares can be
 * compared by content. Both sets of overloads nest: the packet form calls the sample form, which
 * handles the two blobs.
 */
#ifndef VYX_ICD_DATATRANSFER_OPCUA_TESTS_OPCUA_VALUE_TEST_SUPPORT_H
#define VYX_ICD_DATATRANSFER_OPCUA_TESTS_OPCUA_VALUE_TEST_SUPPORT_H

#include <quib/LoadQuib.h>

#include <memory>
#include <string>

#include "vyx/icd/datatransfer/DataPacket.h"
#include "vyx/icd/datatransfer/NotificationSample.h"
#include "vyx/icd/datatransfer/Sample.h"

namespace tavo {
namespace vyx {
namespace datatransfer {
namespace test {

// The middleware of a URI, as the system's callers get it.
inline std::shared_ptr<quib::Quib> quibFor(const std::string& uri) {
  // The URI is used twice: first to load the matching library, then, parsed, to get the middleware
  // object from it.
  return quib::loadQuibForUri(uri, {})->getQuib(network::uri(uri));
}

// A new empty value of the OPC UA binding.
template <class T>
std::shared_ptr<T> opcUaValue() {
  return quibFor("opc.ps://127.0.0.1:4840#i=1")->createDataEntity<T>();
}

// Every field, for comparisons (blobs by size and content).
inline std::string text(const quib::types::Blob& b) { return "{" + b.getMimeType() + "|" + b.getBlob() + "}"; }
// The enum is printed as its number, so values without an enumerator remain visible.
inline std::string text(const NotificationSample& n) {
  return n.getData_stream_identifier() + "/" + std::to_string(n.getNotification_type());
}
inline std::string text(const Sample& s) {
  return std::to_string(s.getTopic_id()) + "/" + std::to_string(s.getMeta_data_length()) + "/" +
         text(*s.getMeta_data()) + "/" + std::to_string(s.getSample_id()) + "/" + std::to_string(s.getData_length()) +
         "/" + text(*s.getData());
}
inline std::string text(const DataPacket& p) {
  return p.getData_stream_identifier() + "/" + std::to_string(p.getNotification_type()) + "/" +
         std::to_string(p.getSample_length()) + "/" + std::to_string(p.getWriter_index()) + "/" +
         std::to_string(p.getTimestamp()) + "/" + text(*p.getSample());
}

// The topic id is id + 1, so a mix-up of the two ids shows in the text; both lengths are taken
// from the actual strings.
inline void fill(Sample& s, std::int32_t id, const std::string& meta, const std::string& data) {
  s.setTopic_id(id + 1);
  s.setMeta_data_length(static_cast<std::int32_t>(meta.size()));
  s.getMeta_data()->setMimeType("application/meta");
  s.getMeta_data()->setBlob(meta);
  s.setSample_id(id);
  s.setData_length(static_cast<std::int32_t>(data.size()));
  s.getData()->setMimeType("");
  s.getData()->setBlob(data);
}

inline void fill(DataPacket& p, const std::string& stream, std::int32_t writer, const std::string& meta,
                 const std::string& data) {
  p.setData_stream_identifier(stream);
  p.setNotification_type(PUB_REG);
  p.setSample_length(static_cast<std::int32_t>(data.size()));
  p.setWriter_index(writer);
  // Keeps the timestamp in the top sixteen values of the unsigned range for writers from 0 up:
  // writer 3 gives ...F3 and 15 gives ...FF, without wrapping. Treating it as signed would change
  // the text.
  p.setTimestamp(0xFFFFFFFFFFFFFFF0ull + static_cast<std::uint64_t>(writer % 16));
  fill(*p.getSample(), writer, meta, data);
}

}  // namespace test
}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo

#endif
