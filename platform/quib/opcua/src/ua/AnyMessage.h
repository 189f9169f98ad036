#ifndef QUIB_OPCUA_UA_ANY_MESSAGE_H
#define QUIB_OPCUA_UA_ANY_MESSAGE_H

#include "Decoder.h"

#include <cstdint>
#include <vector>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

// Decodes a message (type id + body) of any known service structure, with the known
// ExtensionObject bodies inside it, and encodes it again into `out`. Returns false for an
// unknown type id. Throws UaError BadDecodingError on malformed input.
bool reencodeMessage(Decoder& decoder, std::vector<std::uint8_t>& out);

namespace fuzz {
// Fuzzing entry: first byte 0 -> a message for reencodeMessage; otherwise a chunk stream (of
// channel 5) for the channel reader and the reassembler, whose whole messages are decoded.
// Returns normally or throws UaError BadDecodingError (framing errors end the stream).
void decode(const std::vector<std::uint8_t>& input);
}  // namespace fuzz

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo

#endif
