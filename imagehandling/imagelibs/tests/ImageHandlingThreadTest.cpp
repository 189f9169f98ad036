// The facade used from a reader thread (samples) and the caller's thread (operations) at once.
#include <gtest/gtest.h>
#include <hux/hux.h>

#include <atomic>
#include <thread>
#include <vector>

#include "FacadeFixture.h"

namespace vyx {
namespace test {
namespace {

class ThreadTest : public FacadeFixture {};

TEST_F(ThreadTest, SamplesAndOperationsInterleaveSafely) {
  // A slot that calls back into the facade on the thread that emits. (It reads pixels through the
  // facade: the caller's thread reprocesses at the same time, so a pointer from get_Image is only
  // good until the next processing but one.)
  std::atomic<int> seen_in_slot{0};
  facade->ImageAvailableInBufferSignal()->connect([this, &seen_in_slot] {
    if (facade->get_Image() != nullptr && facade->ImagePixelFromImage(1, 1) > -1e9) ++seen_in_slot;
    facade->get_ScalingLut();
  });
  ImagePtr bias = MakeImage(HUX_TYPE_FLOAT, 48, 32, std::vector<double>(48 * 32, 1.0));
  ASSERT_TRUE(Show(bias.get()));
  ASSERT_TRUE(facade->StoreActualImageAsBiasInSlot("bias", 0));

  const int SAMPLES = 400;
  std::atomic<bool> done{false};
  std::thread reader([&] {
    for (int i = 0; i < SAMPLES; ++i) {
      // Alternating shapes of the same size, so the processed images are reshaped under the caller.
      const bool wide = (i / 3) % 2 == 0;
      std::vector<double> values(48 * 32, 10.0 + i);
      FeedFloat(wide ? 48 : 32, wide ? 32 : 48, values);
    }
    done = true;
  });

  int operations = 0;
  while (!done) {
    facade->set_RotateFlag(operations % 2 == 0);
    facade->set_FlipXFlag(operations % 3 == 0);
    facade->EnableBias(operations % 4 == 0);
    facade->ApplyBias(0);
    facade->ReprocessImage();
    facade->ImagePixelFromImage(3, 3);
    std::unique_ptr<HuxStatistics> stats(facade->GetStatisticsHuxImageWindow(1, 1, 8, 8));
    std::vector<int> histogram;
    facade->GetHistogramFromImage(0, 200, histogram);
    double a, b, c, d, e, f, g;
    facade->GetObjectInformation(10, 10, 9, &a, &b, &c, &d, &e, &f, &g);
    facade->ApplyCutLevelsMinMax();
    facade->GetFITSHeader();
    facade->get_ImageRotation(&a);
    facade->get_LinearScalingLut();
    if (operations % 10 == 0) facade->ResetCutLevels();
    ++operations;
  }
  reader.join();
  EXPECT_EQ(SAMPLES + 1, image_signals);
  EXPECT_EQ(SAMPLES + 1, seen_in_slot);
  EXPECT_GT(operations, 0);
  ASSERT_NE(nullptr, facade->get_Image());
}

}  // namespace
}  // namespace test
}  // namespace vyx
