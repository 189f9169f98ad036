#ifndef VYX_IMAGELIBS_TESTS_BUFFER_FIXTURE_H
#define VYX_IMAGELIBS_TESTS_BUFFER_FIXTURE_H

#include <gtest/gtest.h>
#include <hux/hux.h>

#include <atomic>
#include <memory>

#include "vyx/testsupport/TestLogger.h"
#include "vyx/ImageBuffer.h"

namespace vyx {
namespace test {

// An image buffer with a captured logger and a count of its signals.
class BufferFixture : public ::testing::Test {
 protected:
  BufferFixture() : buffer(new ImageBuffer) {
    buffer->set_logger(&log.logger);
    buffer->ImageDataAvailableSignal()->connect([this] { ++signals; });
  }

  double pixel(int x, int y) { return hux_image_get(buffer->get_Image(), x, y, nullptr); }

  TestLogger log;
  std::atomic<int> signals{0};
  std::unique_ptr<ImageBuffer> buffer;
};

}  // namespace test
}  // namespace vyx

#endif
