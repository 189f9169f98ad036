#ifndef VYX_SIGNAL_TYPES_H
#define VYX_SIGNAL_TYPES_H

#include <boost/signals2/signal.hpp>

#include "vyx/StreamEvent.h"

namespace vyx {

// Notification without arguments and without result.
typedef boost::signals2::signal<void()> signal_t;
// What happened to an attached data stream.
typedef boost::signals2::signal<void(StreamEvent)> stream_event_signal_t;

}  // namespace vyx

#endif
