/*
 * Fills the gaps in the three value messages field by field. Presence decides, not the value, so a
 * field explicitly set to 0 is left alone and a second pass changes nothing.
 */
#include "vyx/icd/datatransfer/rux/MessageDefaults.h"

namespace tavo {
namespace vyx {
namespace datatransfer {
namespace rux {

void completeMessage(wire::NotificationSample& message) {
  if (!message.has_data_stream_identifier()) message.set_data_stream_identifier("");
  if (!message.has_notification_type()) message.set_notification_type(wire::NEW_DATA);
}

void completeMessage(wire::Sample& message) {
  if (!message.has_topic_id()) message.set_topic_id(0);
  if (!message.has_meta_data_length()) message.set_meta_data_length(0);
  // Called for its side effect: asking for the mutable nested message creates it and marks it
  // present, even when the blob is empty.
  message.mutable_meta_data();
  if (!message.has_sample_id()) message.set_sample_id(0);
  if (!message.has_data_length()) message.set_data_length(0);
  message.mutable_data();
}

void completeMessage(wire::DataPacket& message) {
  if (!message.has_data_stream_identifier()) message.set_data_stream_identifier("");
  if (!message.has_notification_type()) message.set_notification_type(wire::NEW_DATA);
  if (!message.has_sample_length()) message.set_sample_length(0);
  if (!message.has_writer_index()) message.set_writer_index(0);
  if (!message.has_timestamp()) message.set_timestamp(0);
  // Creates the sample if it is absent, then the Sample overload fills it.
  completeMessage(*message.mutable_sample());
}

}  // namespace rux
}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo
