#ifndef QUIB_OPCUA_TESTS_SAMPLE_MESSAGES_H
#define QUIB_OPCUA_TESTS_SAMPLE_MESSAGES_H

#include <cstdint>
#include <string>
#include <vector>

namespace tavo {
namespace quib {
namespace opcua {
namespace test {

struct SampleMessage {
  std::string name;
  std::vector<std::uint8_t> bytes;  // type id + body
};

// Every service structure (requests and responses) with representative content: nested
// structures, null and empty strings, arrays, variants of several types, diagnostics.
std::vector<SampleMessage> sampleMessages();

}  // namespace test
}  // namespace opcua
}  // namespace quib
}  // namespace tavo

#endif
