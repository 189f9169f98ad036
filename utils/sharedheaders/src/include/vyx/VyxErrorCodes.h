#ifndef VYX_ERROR_CODES_H
#define VYX_ERROR_CODES_H

// Result codes of registrations besides 1 (success) and -1 (refused or failed).
const int MEMORY_ERROR = -2;          // no space for a stream segment
const int STREAM_ID_ERROR = -3;       // stream name taken by a producer at the subscriber's own broker
const int REMOTE_BROKERS_ERROR = -4;  // the subscriber's broker receives from as many remote brokers as it may
const int NO_FREE_PORT_ERROR = -5;    // a broker has no free port left in its range for the stream's topic

#endif
