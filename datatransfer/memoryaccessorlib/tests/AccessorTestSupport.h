/*
 * Shared helpers for tests that write samples through one accessor and read them back through
 * another. Test bytes come from a formula, so the expected content is recomputed from size and
 * seed instead of being stored. Reading wraps the accessor's out-parameter call in a record that
 * owns the sample and shows which outputs were left alone.
 */
#ifndef VYX_MEMORYACCESSOR_ACCESSOR_TEST_SUPPORT_H
#define VYX_MEMORYACCESSOR_ACCESSOR_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <log4cplus/logger.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "TestSegment.h"
#include "vyx/VyxLogger.h"
#include "vyx/VyxMemoryAccessor.h"
#include "vyx/testsupport/LogCapture.h"
#include "vyx/testsupport/UniqueName.h"

namespace vyx {
namespace test {

inline log4cplus::Logger AllLevelsLogger() {
  log4cplus::Logger l = log4cplus::Logger::getInstance(UniqueName("t"));
  l.setLogLevel(log4cplus::ALL_LOG_LEVEL);
  return l;
}

// Byte i is (i * 31 + seed * 7 + 1) mod 256: seed 2 gives 15, 46, 77. Negative seeds wrap, so seed
// -8 starts at 201.
inline std::vector<uint8_t> Pattern(size_t size, int seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 31 + seed * 7 + 1);
  return bytes;
}

inline uint64_t NowMs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}

// What get_data_packet hands out; the out-parameters start with marker values.
struct ReadResult {
  std::unique_ptr<DataSample> sample;
  std::string stream = "untouched";
  uint32_t checksum = 0xDEADBEEF;
  int32_t sample_length = -7;
  int64_t writer_index = -7;
  uint64_t timestamp = 7;
};

inline ReadResult Read(VyxMemoryAccessor& accessor) {
  ReadResult r;
  DataSample* sample = nullptr;
  accessor.get_data_packet(&r.stream, &r.checksum, &r.sample_length, &r.writer_index, &r.timestamp, &sample);
  // The caller owns the sample handed out; null stays null.
  r.sample.reset(sample);
  return r;
}

// A logger that keeps every line, for assertions on the accessor's log texts.
class LoggedTest : public ::testing::Test {
 protected:
  // Must stay declared before logger and capture, which are initialised from it.
  log4cplus::Logger log4 = AllLevelsLogger();
  VyxLogger logger{log4};
  LogCapture capture{log4};
};

}  // namespace test
}  // namespace vyx

#endif
