#ifndef VYX_SEGMENT_FILE_H
#define VYX_SEGMENT_FILE_H

#include <string>

namespace vyx {

// What the file of a segment name under /dev/shm holds, read directly from the file. The segment
// library waits without bound for a file that is empty or whose initialisation mark does not
// say "initialised" (a creator that crashed, or any local user), so a segment is opened only
// when it is COMPLETE.
enum class SegmentFileState { MISSING, COMPLETE, INCOMPLETE };

SegmentFileState InspectSegmentFile(const std::string& shm_id);

}  // namespace vyx

#endif
