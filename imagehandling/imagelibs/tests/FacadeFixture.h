#ifndef VYX_IMAGELIBS_TESTS_FACADE_FIXTURE_H
#define VYX_IMAGELIBS_TESTS_FACADE_FIXTURE_H

// An image-handling facade with a captured logger, counts of its two signals, and ways to feed it
// stream samples and ready images.

#include <gtest/gtest.h>
#include <hux/hux.h>

#include <atomic>
#include <memory>
#include <vector>

#include "HuxTestImages.h"
#include "SampleBuilder.h"
#include "vyx/testsupport/TestLogger.h"
#include "vyx/ImageBuffer.h"
#include "vyx/ImageHandling.h"

namespace vyx {
namespace test {

class FacadeFixture : public ::testing::Test {
 protected:
  FacadeFixture() : facade(new ImageHandling) {
    facade->set_logger(&log.logger);
    facade->CutLevelChangedSignal()->connect([this] { ++cut_signals; });
    facade->ImageAvailableInBufferSignal()->connect([this] { ++image_signals; });
  }

  // A whole FLOAT32 image of w x h values (row 1 first) as a stream sample.
  void FeedFloat(uint32_t w, uint32_t h, const std::vector<double>& values) {
    MetaDataElementsImage2D record = Image2D(FLOAT32, w, h);
    facade->get_ImageBuffer()->ProcessDataSample(
        Sample(record, Bytes(std::vector<float>(values.begin(), values.end()))));
  }

  // One segment (chunk cx, cy of nx x ny chunks of w x h) of image id as a stream sample.
  void FeedSegment(uint32_t image_id, uint32_t w, uint32_t h, uint32_t nx, uint32_t ny, uint32_t cx, uint32_t cy,
                   bool last, float value) {
    MetaDataElementsImage2D record = Image2D(FLOAT32, w, h);
    record.meta_data_base.complete_flag = false;
    record.meta_data_base.last_segment = last;
    record.number_chunks_x = nx;
    record.number_chunks_y = ny;
    record.first_pixel_x = cx * w;
    record.first_pixel_y = cy * h;
    record.image_id = image_id;
    facade->get_ImageBuffer()->ProcessDataSample(Sample(record, Bytes(std::vector<float>(w * h, value))));
  }

  // Shows a copy of image as a new buffer image (processed like a file image).
  bool Show(const hux_image* image) { return facade->get_ImageBuffer()->LoadHUXImage(hux_image_duplicate(image)); }

  double Processed(hux_size x, hux_size y) { return hux_image_get(facade->get_Image(), x, y, nullptr); }

  TestLogger log;
  std::atomic<int> cut_signals{0};
  std::atomic<int> image_signals{0};
  std::unique_ptr<ImageHandling> facade;
};

}  // namespace test
}  // namespace vyx

#endif
