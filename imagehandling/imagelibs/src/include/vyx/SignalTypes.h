#ifndef VYX_SIGNAL_TYPES_H
#define VYX_SIGNAL_TYPES_H

#include <boost/signals2/signal.hpp>

namespace vyx {

// Notification without arguments and without result.
typedef boost::signals2::signal<void()> signal_t;

}  // namespace vyx

#endif
