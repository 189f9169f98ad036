#ifndef VYX_SEGMENT_FILE_H
#define VYX_SEGMENT_FILE_H

#include <string>

#include "vyx/VyxSegmentLayout.h"

namespace vyx {

// What the file of a segment name under /dev/shm holds, read directly from the file before it
// is mapped. /dev/shm is writable for every local user, and a creator may have crashed half-way:
// the segment library waits without bound for a file that is empty or whose initialisation mark
// does not say "initialised", and follows whatever offsets the file holds. A segment is opened
// only when it is SOUND: initialised, stamped, and its layout record fits the file
// (VyxSegmentLayout.h).
enum class SegmentFileState { MISSING, SOUND, DAMAGED };

struct SegmentFileCheck {
  SegmentFileState state = SegmentFileState::MISSING;
  std::string problem;  // DAMAGED: what is wrong
  SegmentStamp stamp{};
  SegmentLayout layout{};  // SOUND: checked against the file
};

SegmentFileCheck InspectSegmentFile(const std::string& shm_id);

}  // namespace vyx

#endif
