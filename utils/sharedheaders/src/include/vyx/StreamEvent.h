#ifndef VYX_STREAM_EVENT_H
#define VYX_STREAM_EVENT_H

namespace vyx {

// What happened to a subscribed data stream after its registration, as the subscriber learns it
// from the broker.
enum class StreamEvent {
  PUBLISHER_LEFT,  // the publisher unregistered, or its shared memory was deleted: no new samples
  PUBLISHER_BACK,  // a publisher registered again and the stream's ring is read again
  BROKER_LOST,     // the connection to the broker is lost; the subscriber registers again by itself
  BROKER_BACK,     // registered again after a lost connection
};

}  // namespace vyx

#endif
