/*
 * Compile-time integers in namespace vyx; const at namespace scope gives each one internal
 * linkage, so several sources can include them without clashing definitions.
 */
#ifndef VYX_CONSTANTS_H
#define VYX_CONSTANTS_H

#include <cstdint>

namespace vyx {

const int NUMERICAL_BASE = 10;
const int HEARTBEAT_PAUSE_MS = 10;
const int THREAD_PAUSE_MS = 100;
const int THREAD_PAUSE_SEC = 1;
const int WAIT_FOR_CONNECT = 3;
const int PUBLISH_TIMEOUT = 3;
const int REGISTRATION_TIMEOUT = 3;
const int WAIT_FOR_CONNECTION = 10;
const int META_DATA_LENGTH = 1024;
const int REPLY_TIME_INFINITE = 86400;
const int ADDITIONAL_SPACE = 1500;

}  // namespace vyx

#endif
