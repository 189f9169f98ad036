// A live stream: vyxBroker and the publisher simulator on 127.0.0.1 streaming two FITS images in
// turn; the image widget attached to it goes ATTACHED then RECEIVING and shows the samples,
// coalesces a burst into few renders, and detaches or is destroyed cleanly while samples arrive.
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "ImageWidgetFixture.h"
#include "vyx/testsupport/ChildProcess.h"
#include "vyx/testsupport/TestBroker.h"
#include "vyx/testsupport/UniqueName.h"

namespace {

using namespace std::chrono_literals;
using vyx::test::ChildProcess;
using vyx::test::ImageWidgetFixture;
using vyx::test::Ramp;
using vyx::test::TestBroker;

class ImageWidgetStream : public ImageWidgetFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(broker.Start()) << broker.Output();
    ::setenv("VYX_TRANSFERCONFIG_PATH", broker.ConfigFolder().c_str(), 1);
    // Two 8 x 6 images: a ramp from 0 and a ramp from 1000.
    folder = dir.file("images");
    ASSERT_EQ(std::system(("mkdir -p " + folder).c_str()), 0);
    WriteImage("images/a.fits", 8, 6, Ramp(48, 0, 1));
    WriteImage("images/b.fits", 8, 6, Ramp(48, 1000, 1));
  }

  void TearDown() override {
    if (publisher) {
      publisher->signal(SIGINT);
      publisher->wait(30s);
    }
  }

  void StartPublisher(int interval_ms) {
    publisher = std::make_unique<ChildProcess>(
        ChildProcess::OutputDir() + "/vyxPublisherSimulator",
        std::vector<std::string>{"-b", broker.Uri(), "-s", stream, "-v", std::to_string(interval_ms), "-i", folder},
        broker.Env());
    ASSERT_TRUE(publisher->waitForOutput("Metadata time: ", 60s)) << publisher->output() << publisher->errors();
  }

  QString AttachText() const { return QString::fromStdString(broker.Uri() + " " + stream); }

  TestBroker broker;
  std::string stream = vyx::test::UniqueName("widget");
  std::string folder;
  std::unique_ptr<ChildProcess> publisher;
};

TEST_F(ImageWidgetStream, AttachedThenReceivingAndThePictureFollowsTheSamples) {
  StartPublisher(100);
  QSignalSpy status(widget.get(), &VyxImageWidget::CurrentConnectStatus);
  QSignalSpy cuts(widget.get(), &VyxImageWidget::CurrentCutValues);
  QImage last_picture;
  QObject::connect(widget.get(), &VyxImageWidget::UpdatedImage,
                   [&](const QImage* const picture, const QTransform&, bool, double) { last_picture = *picture; });
  widget->AttachDataStream(AttachText());
  ASSERT_GE(status.count(), 1);
  EXPECT_EQ(status.at(0).at(1).value<ConnectionStatus>(), CONNECTION_ATTACHED);
  ASSERT_TRUE(QTest::qWaitFor([&] { return status.count() >= 2; }, 30000)) << "no sample shown";
  EXPECT_EQ(status.at(1).at(1).value<ConnectionStatus>(), CONNECTION_RECEIVING);
  EXPECT_EQ(status.at(1).at(0).toString(), AttachText());

  // The pictures follow the samples: renders keep coming, each with the levels of a streamed image.
  const int first_renders = cuts.count();
  ASSERT_TRUE(QTest::qWaitFor([&] { return cuts.count() >= first_renders + 3; }, 30000));
  for (const auto& emission : cuts) {
    const double low = emission.at(0).toDouble();
    EXPECT_TRUE(low == 0.0 || low == 1000.0) << low;
    EXPECT_EQ(emission.at(1).toDouble(), low + 47);
  }
  widget->DetachStream();
  EXPECT_EQ(status.last().at(1).value<ConnectionStatus>(), CONNECTION_DETACHED);
  QCoreApplication::processEvents();  // a render announced before the detach
  const int renders = cuts.count();
  QTest::qWait(500);
  EXPECT_EQ(cuts.count(), renders) << "nothing shown after the detach";

  // On screen is the last rendered picture (first row at the bottom).
  widget->SelectNewScale("16");
  for (int y = 1; y <= 6; ++y) {
    for (int x = 1; x <= 8; ++x) {
      EXPECT_EQ(ShownPixel(x, y, 6), last_picture.pixel(x - 1, 6 - y) | 0xFF000000u) << x << "," << y;
    }
  }
}

TEST_F(ImageWidgetStream, RemoteAttachAndDetach) {
  StartPublisher(100);
  std::vector<std::string> replies;
  widget->remote_response_signal.connect([&](const std::string& text) { replies.push_back(text); });
  QSignalSpy status(widget.get(), &VyxImageWidget::CurrentConnectStatus);
  widget->ProcessRemoteCommand("attach", {broker.Uri(), stream});
  ASSERT_EQ(replies, std::vector<std::string>{"OK"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return status.count() >= 2; }, 30000));
  EXPECT_EQ(status.last().at(1).value<ConnectionStatus>(), CONNECTION_RECEIVING);
  widget->ProcessRemoteCommand("detach", {});
  EXPECT_EQ(replies.back(), "OK");
  EXPECT_EQ(status.last().at(1).value<ConnectionStatus>(), CONNECTION_DETACHED);

  const std::string nowhere = "rux.rr://127.0.0.1:" + std::to_string(broker.port() + TestBroker::PORTS - 1);
  widget->ProcessRemoteCommand("attach", {nowhere, stream});
  EXPECT_EQ(replies.back(), "ERROR: Could not attach to data stream '" + nowhere + " " + stream + "'");
  EXPECT_EQ(replies.size(), 3u);
}

TEST_F(ImageWidgetStream, ABurstWhileTheGuiThreadIsBusyGivesFewRenders) {
  StartPublisher(1);
  QSignalSpy status(widget.get(), &VyxImageWidget::CurrentConnectStatus);
  QSignalSpy images(widget.get(), &VyxImageWidget::UpdatedImage);
  widget->AttachDataStream(AttachText());
  ASSERT_TRUE(QTest::qWaitFor([&] { return status.count() >= 2; }, 30000));
  for (int round = 0; round < 3; ++round) {
    const int before = images.count();
    std::this_thread::sleep_for(500ms);  // samples arrive meanwhile, every millisecond
    // What was posted during the block: one render (and one more only if a sample came while it ran).
    QCoreApplication::processEvents();
    EXPECT_LE(images.count() - before, 2) << "round " << round;
  }
}

TEST_F(ImageWidgetStream, DetachAndDestroyWhileSamplesArrive) {
  StartPublisher(5);
  for (int round = 0; round < 3; ++round) {
    auto attached = std::make_unique<VyxImageWidget>();
    attached->set_logger(&log.logger);
    QSignalSpy status(attached.get(), &VyxImageWidget::CurrentConnectStatus);
    attached->AttachDataStream(AttachText());
    ASSERT_TRUE(QTest::qWaitFor([&] { return status.count() >= 2; }, 30000)) << "round " << round;
    if (round % 2 == 0) {
      attached->DetachStream();
      QTest::qWait(50);
    }
    attached.reset();  // with samples arriving and a render possibly queued
    QCoreApplication::processEvents();
  }
}

}  // namespace
