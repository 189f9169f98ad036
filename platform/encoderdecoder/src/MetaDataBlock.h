#ifndef VYX_METADATA_BLOCK_H
#define VYX_METADATA_BLOCK_H

#include <vector>

namespace google {
namespace protobuf {
class Message;
}
}  // namespace google

namespace vyx {

// Serialises the message into block. False, with block emptied, when the block would be
// larger than META_DATA_LENGTH.
bool WriteMetaDataBlock(const google::protobuf::Message& message, std::vector<unsigned char>& block);

// Parses the first length bytes into message. False when length is negative, beyond the
// bytes or above META_DATA_LENGTH, or when the bytes are damaged, lack a required field or
// hold a known field with another wire type (a block of another kind). Fields of unknown
// numbers (a newer producer's schema) are skipped.
bool ReadMetaDataBlock(int length, const std::vector<unsigned char>& bytes, google::protobuf::Message& message);

}  // namespace vyx

#endif
