#ifndef VYX_ELEMENTS_CODEC_H
#define VYX_ELEMENTS_CODEC_H

// The encode and decode steps shared by every kind: record <-> message <-> block.

#include "MetaDataBlock.h"
#include "MetaDataConversion.h"
#include "UtcTimestamp.h"

#include <utility>
#include <vector>

namespace vyx {

// Encodes input into block and keeps it (time stamped) in elements. On failure both are
// reset. 1 on success, -1 on failure.
template <typename Message, typename Elements>
int EncodeElements(const Elements& input, Elements& elements, std::vector<unsigned char>& block) {
  Elements stamped = input;
  if (stamped.meta_data_base.utc_timestamp.empty()) {
    stamped.meta_data_base.utc_timestamp = CurrentUtcTimestamp();
  }
  Message message;
  ToMessage(stamped, message);
  if (!WriteMetaDataBlock(message, block)) {
    elements = Elements();
    return -1;
  }
  elements = std::move(stamped);
  return 1;
}

// Decodes the first length bytes into elements and keeps them as block. On failure both are
// reset. 1 on success, -1 on failure.
template <typename Message, typename Elements>
int DecodeElements(int length, const std::vector<unsigned char>& bytes, Elements& elements,
                   std::vector<unsigned char>& block) {
  elements = Elements();
  block.clear();
  Message message;
  if (!ReadMetaDataBlock(length, bytes, message)) {
    return -1;
  }
  FromMessage(message, elements);
  block.assign(bytes.begin(), bytes.begin() + length);
  return 1;
}

}  // namespace vyx

#endif
