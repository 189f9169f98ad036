// Stream acquisition through a vyxBroker process: attach texts, refused registrations, and a
// published image that arrives in the image buffer.
#include <gtest/gtest.h>
#include <hux/hux.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SampleBuilder.h"
#include "vyx/testsupport/TestLogger.h"
#include "TransferTestSupport.h"
#include "vyx/DataAcquisition.h"
#include "vyx/ImageBuffer.h"
#include "vyx/VyxDataPublisher.h"
#include "vyx/VyxDataTransferFactory.h"
#include "vyx/testsupport/UniqueName.h"

namespace vyx {
namespace {

const int SAMPLE_SIZE = 4096;

// Needs no broker, because the text is refused on its token count alone. Empty and blank texts
// give no token, the URI gives one and the last text four. The tests below attach with two, so the
// third token of the usage text is optional.
TEST(AttachTextTest, WrongNumberOfTokensCreatesNoSubscriber) {
  test::TestLogger log;
  for (const std::string text : {"", "   ", "rux.rr://127.0.0.1:1", "a b c d"}) {
    DataAcquisition acquisition;
    acquisition.set_logger(&log.logger);
    log.capture.clear();
    acquisition.AttachDataStream(text);
    EXPECT_FALSE(acquisition.get_AttachedToStream());
    EXPECT_TRUE(log.capture.contains("DataAcquisition: Attaching data stream: " + text));
    EXPECT_TRUE(
        log.capture.contains("Wrong number of arguments given to connect to data stream: "
                             "<broker-uri> <data-stream-id> <remote-broker-uri>"));
    EXPECT_FALSE(log.capture.contains("Connect data stream:"));
    // Detaching an object that is not attached says and does nothing.
    acquisition.DetachDataStream(text);
    EXPECT_FALSE(log.capture.contains("Detaching from data stream"));
  }
}

// Gives each test its own broker process and a stream name of its own. A test that needs data
// calls publish() before it attaches, since an attach to a stream without a publisher is refused.
class AcquisitionTest : public ::testing::Test {
 protected:
  AcquisitionTest() : stream(test::UniqueName("acq")) {}

  void SetUp() override {
    ASSERT_TRUE(broker.Start()) << broker.Output();
    // Points at the config folder of the started broker and is set before the buffer or a
    // publisher is created. It is process-wide, so TearDown removes it again.
    setenv("VYX_TRANSFERCONFIG_PATH", broker.ConfigFolder().c_str(), 1);
    buffer.reset(new ImageBuffer);
    buffer->set_logger(&log.logger);
    // The slot may run on another thread while the test thread polls the count, hence the atomic
    // counter.
    buffer->ImageDataAvailableSignal()->connect([this] { ++signals; });
  }

  void TearDown() override {
    // The buffer goes first, ending its subscription while the publisher and the broker still
    // exist.
    buffer.reset();
    publisher.reset();
    unsetenv("VYX_TRANSFERCONFIG_PATH");
  }

  void publish() {
    publisher = VyxDataTransferFactory::CreatePublisher(&log.logger);
    publisher->SetQoS(10000, 10);
    publisher->SetBufferSize(SAMPLE_SIZE, 8);
    // A failed assertion here leaves only this helper; the calling test goes on to its attach.
    ASSERT_EQ(publisher->RegisterPublisher(broker.Uri(), stream, false), 1) << log.capture.dump() << broker.Output();
    publisher->set_topic_id(IMAGE_2D);
  }

  // Publishes the 3 x 2 float image 0.5, 1.5, ... until the buffer shows it.
  bool publishUntilShown() {
    VyxEncDecImage2D encoder;
    encoder.Encode(test::Image2D(FLOAT32, 3, 2));
    const std::vector<uint8_t> data = test::Bytes(std::vector<float>{0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f});
    // The same sample with id 1 goes out every 100 ms until a signal is counted, for up to 60 s,
    // so one that passes before the subscription can receive does no harm. The count must be zero
    // at the start, or the first round succeeds on an old signal.
    return test::WaitUntil(
        [&] {
          publisher->WriteData(1, data, encoder.get_meta_data());
          publisher->PublishData();
          return signals > 0;
        },
        std::chrono::seconds(60), std::chrono::milliseconds(100));
  }

  test::TestLogger log;
  test::TransferBroker broker;
  std::string stream;
  std::unique_ptr<VyxDataPublisher> publisher;
  std::atomic<int> signals{0};
  std::unique_ptr<ImageBuffer> buffer;
};

TEST_F(AcquisitionTest, RefusedRegistrationLeavesNoStream) {
  DataAcquisition acquisition;
  acquisition.set_logger(&log.logger);
  acquisition.AttachDataStream(broker.Uri() + " " + stream);
  EXPECT_TRUE(log.capture.contains("Broker URI: " + broker.Uri()));
  EXPECT_TRUE(log.capture.contains("Data Stream Identifier: " + stream));
  EXPECT_TRUE(log.capture.contains("Error registering subscriber."));
  EXPECT_FALSE(acquisition.get_AttachedToStream());
  EXPECT_EQ(acquisition.get_CurrentStreamId(), "");
}

// A cancel holds for every attach that starts, until attaches are allowed again; a cancelled
// attach reaches no broker and leaves no stream.
TEST_F(AcquisitionTest, CancelledAttachesEndUntilAllowedAgain) {
  DataAcquisition acquisition;
  acquisition.set_logger(&log.logger);
  const std::string text = broker.Uri() + " " + stream;
  acquisition.CancelAttach();
  for (int attach = 0; attach < 2; ++attach) {
    // The second round shows that a cancelled attach does not use up the cancel.
    acquisition.AttachDataStream(text);
    EXPECT_FALSE(acquisition.get_AttachedToStream());
    EXPECT_EQ(acquisition.get_AttachFailure(), "cancelled");
  }
  EXPECT_EQ(log.capture.count("DataAcquisition: Attach cancelled: " + text), 2);
  EXPECT_FALSE(log.capture.contains("Broker connection established")) << log.capture.dump();
  acquisition.AllowAttach();
  acquisition.AttachDataStream(text);
  // A different failure proves that this attach got past the cancel; nothing publishes the stream
  // here.
  EXPECT_EQ(acquisition.get_AttachFailure(), "no publisher of the stream " + stream);
}

TEST_F(AcquisitionTest, PublishedImageArrivesInTheBuffer) {
  publish();
  // Surplus blanks do not count as tokens, yet the text is kept as given: the detach line further
  // down repeats it with its blanks.
  const std::string text = "  " + broker.Uri() + "   " + stream + "  ";
  buffer->AttachDataStream(text);
  ASSERT_TRUE(buffer->get_AttachedToStream()) << log.capture.dump();
  // Only the subscriber's own line names a remote broker.
  EXPECT_EQ(log.capture.count("Remote Broker URI: "), log.capture.count("VyxDataSubscriber: Remote Broker URI: "));

  ASSERT_TRUE(publishUntilShown()) << log.capture.dump();
  const hux_image* image = buffer->get_Image();
  EXPECT_EQ(hux_image_get_type(image), HUX_TYPE_FLOAT);
  EXPECT_EQ(hux_image_get(image, 1, 1, nullptr), 0.5);
  // Pixel positions count from 1, so (3, 2) is element (2 - 1) * 3 + 2 = 5 of the data, the last
  // one.
  EXPECT_EQ(hux_image_get(image, 3, 2, nullptr), 5.5);
  EXPECT_TRUE(log.capture.contains("ImageBuffer: Received data available signal"));
  EXPECT_TRUE(log.capture.contains("DataAcquisition: Received new data sample"));

  // A second attach detaches the first subscription, then the buffer receives again.
  log.capture.clear();
  buffer->AttachDataStream(broker.Uri() + " " + stream);
  EXPECT_TRUE(log.capture.contains("Detaching from data stream: " + text));
  ASSERT_TRUE(buffer->get_AttachedToStream());
  signals = 0;
  ASSERT_TRUE(publishUntilShown()) << log.capture.dump();

  buffer->DetachDataStream(broker.Uri() + " " + stream);
  EXPECT_FALSE(buffer->get_AttachedToStream());
}

// Every sample is read into the one sample that the acquisition keeps (a large sample read into
// fresh pages costs several times the copy), and each signal shows the sample just read.
TEST_F(AcquisitionTest, SamplesAreReadIntoOneKeptSample) {
  publish();
  DataAcquisition acquisition;
  acquisition.set_logger(&log.logger);
  // Copied out during the signal, because the next read overwrites the sample; storage is kept for
  // its address only.
  struct Seen {
    int32_t id;
    const uint8_t* storage;
    uint8_t first;
  };
  std::mutex mutex;
  std::vector<Seen> seen;
  acquisition.DataAvailableSignal()->connect([&] {
    const DataSample* sample = acquisition.get_DataSample();
    std::lock_guard<std::mutex> lock(mutex);
    seen.push_back({sample->sample_id, sample->data.data(), sample->data[0]});
  });
  acquisition.AttachDataStream(broker.Uri() + " " + stream);
  ASSERT_TRUE(acquisition.get_AttachedToStream()) << log.capture.dump();
  VyxEncDecImage2D encoder;
  encoder.Encode(test::Image2D(UINT8, 2, 2));
  int32_t id = 0;
  // Repeated signals for one sample prove nothing about reuse, so the wait ends only when the
  // first and last ids differ, for example 3 and 4.
  const auto distinct = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    return seen.size() >= 2 && seen.front().id != seen.back().id;
  };
  ASSERT_TRUE(test::WaitUntil(
      [&] {
        ++id;
        // All four pixels carry the low eight bits of the id (257 gives 1), which ties the bytes
        // seen to their sample; the check below casts alike.
        publisher->WriteData(id, std::vector<uint8_t>(4, static_cast<uint8_t>(id)), encoder.get_meta_data());
        publisher->PublishData();
        return distinct();
      },
      std::chrono::seconds(60), std::chrono::milliseconds(50)))
      << log.capture.dump();
  // Detached before the lock is taken, so that a slot still running can get the mutex and finish.
  acquisition.DetachDataStream(broker.Uri() + " " + stream);
  std::lock_guard<std::mutex> lock(mutex);
  for (const Seen& sample : seen) {
    EXPECT_EQ(sample.storage, seen.front().storage) << "sample " << sample.id;
    EXPECT_EQ(sample.first, static_cast<uint8_t>(sample.id)) << "sample " << sample.id;
  }
}

TEST_F(AcquisitionTest, DestroyingAnAttachedBufferStopsTheSubscription) {
  publish();
  buffer->AttachDataStream(broker.Uri() + " " + stream);
  ASSERT_TRUE(buffer->get_AttachedToStream()) << log.capture.dump();
  ASSERT_TRUE(publishUntilShown()) << log.capture.dump();
  // Keep publishing while the buffer goes away.
  std::atomic<bool> stop{false};
  std::thread feeder([&] {
    VyxEncDecImage2D encoder;
    encoder.Encode(test::Image2D(UINT8, 2, 2));
    for (int32_t id = 2; !stop; ++id) {
      publisher->WriteData(id, std::vector<uint8_t>(4, 1), encoder.get_meta_data());
      publisher->PublishData();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  // The buffer goes while the feeder's samples arrive.
  const int shown = signals;
  // Kept in a variable rather than asserted here: an early return would destroy the joinable
  // feeder thread, which ends the process. Three further signals show that samples are flowing
  // when the buffer is destroyed.
  const bool arriving = test::WaitUntil([&] { return signals >= shown + 3; });
  buffer.reset();
  stop = true;
  // Joined before TearDown resets the publisher that the feeder writes to.
  feeder.join();
  EXPECT_TRUE(arriving) << log.capture.dump();
  EXPECT_TRUE(log.capture.contains("Detaching from data stream: "));
}

}  // namespace
}  // namespace vyx
