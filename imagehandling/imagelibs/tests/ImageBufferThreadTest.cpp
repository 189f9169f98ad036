// Samples arriving on one thread while another loads files and queries pixels, and destruction
// while a sample is being handled. Run under TSan.
#include <gtest/gtest.h>
#include <hux/hux.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "BufferFixture.h"
#include "FitsFiles.h"
#include "SampleBuilder.h"
#include "vyx/HuxHandles.h"
#include "vyx/testsupport/ProcessResources.h"
#include "vyx/testsupport/WaitUntil.h"

namespace vyx {
namespace {

class BufferThreadTest : public test::BufferFixture {
 protected:
  test::FitsFiles files;
};

TEST_F(BufferThreadTest, SamplesFileLoadsAndQueriesInterleave) {
  const std::string path = files.image();
  std::atomic<bool> done{false};
  std::thread feeder([&] {
    for (uint8_t i = 0; i < 200; ++i) {
      buffer->ProcessDataSample(test::Sample(test::Image2D(UINT8, 2, 2), std::vector<uint8_t>(4, i)));
    }
    done = true;
  });
  int loads = 0;
  // Runs until the feeder has finished, but for at least five loads, so loading is exercised even
  // when the samples are through early.
  while (!done || loads < 5) {
    ASSERT_TRUE(buffer->LoadFile(path, 0));
    ++loads;
    int rejected = 0;
    buffer->get_PixelValue(1, 1, &rejected);
    buffer->LastTimestampFromBuffer();
    // The handle takes ownership of the returned apertures and frees them at once; only the query
    // itself matters here.
    HuxAperturesPtr(buffer->get_CircularObjects(3.0));
  }
  feeder.join();
  // Read after the join. Each sample and each load must have raised exactly one signal, so a lost
  // or doubled one changes the sum.
  EXPECT_EQ(signals, 200 + loads);
}

TEST_F(BufferThreadTest, DestructionWaitsForTheSampleBeingHandled) {
  std::mutex m;
  std::condition_variable cv;
  bool entered = false;
  bool release = false;
  // The connected function blocks inside the signal, which holds ProcessDataSample in the middle
  // of its work until release is set.
  buffer->ImageDataAvailableSignal()->connect([&] {
    std::unique_lock<std::mutex> lock(m);
    entered = true;
    cv.notify_all();
    cv.wait(lock, [&] { return release; });
  });
  std::thread feeder(
      [&] { buffer->ProcessDataSample(test::Sample(test::Image2D(UINT8, 2, 2), std::vector<uint8_t>(4, 1))); });
  {
    std::unique_lock<std::mutex> lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return entered; }));
  }
  std::atomic<bool> destroyed{false};
  std::atomic<pid_t> destroying{0};
  std::thread destroyer([&] {
    // Stored before the reset so that the main thread knows which thread to watch; 0 means it has
    // not started yet.
    destroying = test::CurrentThreadId();
    buffer.reset();
    destroyed = true;
  });
  // The destructor waits (its thread sleeps) rather than returns.
  EXPECT_TRUE(test::WaitUntil([&] { return destroyed || (destroying != 0 && test::ThreadSleeps(destroying)); }));
  // The wait above ends in either case; this tells a sleeping destructor from one that has
  // returned.
  EXPECT_FALSE(destroyed);
  {
    std::lock_guard<std::mutex> lock(m);
    release = true;
  }
  cv.notify_all();
  destroyer.join();
  feeder.join();
  EXPECT_TRUE(destroyed);
}

}  // namespace
}  // namespace vyx
