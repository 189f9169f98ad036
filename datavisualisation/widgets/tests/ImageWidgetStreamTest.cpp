// A live stream: vyxBroker and the publisher simulator on 127.0.0.1 streaming two FITS images in
// turn; the image widget attached to it goes ATTACHED then RECEIVING and shows the samples,
// coalesces a burst into few renders, and detaches or is destroyed cleanly while samples arrive.
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "ImageWidgetFixture.h"
#include "dialogs/DialogTestParts.h"
#include "vyx/testsupport/ChildProcess.h"
#include "vyx/testsupport/ProcessResources.h"
#include "vyx/testsupport/TestBroker.h"
#include "vyx/testsupport/UniqueName.h"
#include "vyx/widgets/vyxDataStreamWidget.hpp"

namespace {

using namespace std::chrono_literals;
using vyx::test::ChildProcess;
using vyx::test::ImageWidgetFixture;
using vyx::test::Ramp;
using vyx::test::Render;
using vyx::test::TestBroker;

// Pixel (x, y), 1-based with row 1 at the bottom, of streamed image 0 (the ramp from 0) or 1 (the
// ramp from 1000).
double StreamedValue(int image, int x, int y) { return image * 1000.0 + (y - 1) * 8 + (x - 1); }

// The streamed image (0 or 1) whose pixels all have their colours in the picture through the
// render's cut levels; -1 for a picture of neither.
int ShownImage(const Render& render) {
  for (int image = 0; image < 2; ++image) {
    if (ShowsThrough(render, Ramp(48, image * 1000.0, 1), 8, 6)) return image;
  }
  return -1;
}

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

  // A broker URI where none answers: an attach to it takes some 20 seconds to fail.
  std::string Nowhere() const { return "rux.rr://127.0.0.1:" + std::to_string(broker.port() + TestBroker::PORTS - 1); }

  // The note over the picture.
  QLabel* Note() const { return widget->findChild<QLabel*>("streamNote"); }

  TestBroker broker;
  std::string stream = vyx::test::UniqueName("widget");
  std::string folder;
  std::unique_ptr<ChildProcess> publisher;
};

TEST_F(ImageWidgetStream, AttachedThenReceivingAndThePictureFollowsTheSamples) {
  StartPublisher(100);
  QSignalSpy status(widget.get(), &VyxImageWidget::CurrentConnectStatus);
  std::vector<Render> renders;
  RecordRenders(&renders);
  widget->AttachDataStream(AttachText());
  ASSERT_TRUE(QTest::qWaitFor([&] { return status.count() >= 1; }, 30000)) << "not attached";
  EXPECT_EQ(status.at(0).at(1).value<ConnectionStatus>(), CONNECTION_ATTACHED);
  ASSERT_TRUE(QTest::qWaitFor([&] { return status.count() >= 2; }, 30000)) << "no sample shown";
  EXPECT_EQ(status.at(1).at(1).value<ConnectionStatus>(), CONNECTION_RECEIVING);
  EXPECT_EQ(status.at(1).at(0).toString(), AttachText());

  // Both images come through; the min/max levels of the stream's first image stay for the stream.
  std::set<int> seen;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (const Render& render : renders) seen.insert(ShownImage(render));
        return seen.count(0) == 1 && seen.count(1) == 1 && renders.size() >= 6;
      },
      30000))
      << "renders " << renders.size();
  const double low = renders.front().low;
  EXPECT_TRUE(low == 0.0 || low == 1000.0) << low;
  for (std::size_t i = 0; i < renders.size(); ++i) {
    EXPECT_EQ(renders[i].cut_emissions, 1) << "render " << i;
    EXPECT_EQ(renders[i].low, low) << "render " << i;
    EXPECT_EQ(renders[i].high, low + 47) << "render " << i;
    // Every pixel has its colour through the levels emitted with the picture.
    EXPECT_NE(ShownImage(renders[i]), -1) << "render " << i << " levels " << renders[i].low << " " << renders[i].high;
  }

  widget->DetachStream();
  EXPECT_EQ(status.last().at(1).value<ConnectionStatus>(), CONNECTION_DETACHED);
  QCoreApplication::processEvents();  // a render announced before the detach
  const std::size_t count = renders.size();
  QTest::qWait(500);
  EXPECT_EQ(renders.size(), count) << "nothing shown after the detach";

  // On screen is the last rendered picture (first row at the bottom).
  widget->SelectNewScale("16");
  for (int y = 1; y <= 6; ++y) {
    for (int x = 1; x <= 8; ++x) {
      EXPECT_EQ(ShownPixel(x, y, 6), renders.back().picture.pixel(x - 1, 6 - y) | 0xFF000000u) << x << "," << y;
    }
  }

  // Min/max levels now come from the image shown last, and its picture spans the colour map.
  const int last = ShownImage(renders.back());
  ASSERT_NE(last, -1);
  widget->SetMinMaxCuts();
  ASSERT_EQ(renders.size(), count + 1);
  const Render& levelled = renders.back();
  EXPECT_EQ(levelled.low, StreamedValue(last, 1, 1));
  EXPECT_EQ(levelled.high, StreamedValue(last, 8, 6));
  EXPECT_EQ(ShownImage(levelled), last);
  EXPECT_EQ(levelled.picture.pixel(0, 5) | 0xFF000000u, Expected(levelled.low, levelled.low, levelled.high));
  EXPECT_EQ(levelled.picture.pixel(7, 0) | 0xFF000000u, Expected(levelled.high, levelled.low, levelled.high));
  EXPECT_NE(levelled.picture.pixel(0, 5), levelled.picture.pixel(7, 0));
  EXPECT_EQ(ShownPixel(8, 6, 6), Expected(levelled.high, levelled.low, levelled.high));
}

TEST_F(ImageWidgetStream, RemoteAttachAndDetach) {
  StartPublisher(100);
  std::vector<std::string> replies;
  widget->remote_response_signal.connect([&](const std::string& text) { replies.push_back(text); });
  QSignalSpy status(widget.get(), &VyxImageWidget::CurrentConnectStatus);
  widget->ProcessRemoteCommand("attach", {broker.Uri(), stream});
  EXPECT_TRUE(replies.empty()) << "replied when the attach has ended";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !replies.empty(); }, 30000));
  ASSERT_EQ(replies, std::vector<std::string>{"OK"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return status.count() >= 2; }, 30000));
  EXPECT_EQ(status.last().at(1).value<ConnectionStatus>(), CONNECTION_RECEIVING);
  widget->ProcessRemoteCommand("detach", {});
  EXPECT_EQ(replies.back(), "OK");
  EXPECT_EQ(status.last().at(1).value<ConnectionStatus>(), CONNECTION_DETACHED);

  const std::string nowhere = "rux.rr://127.0.0.1:" + std::to_string(broker.port() + TestBroker::PORTS - 1);
  widget->ProcessRemoteCommand("attach", {nowhere, stream});
  ASSERT_TRUE(QTest::qWaitFor([&] { return replies.size() == 3; }, 60000));
  EXPECT_EQ(replies.back(), "ERROR: Could not attach to data stream '" + nowhere + " " + stream + "': the broker at " +
                                nowhere + "/broker/Broker1 cannot be reached");
}

// The viewer's data-stream field shows what the widget shows: the stream a remote attach attached,
// nothing once a file was loaded in its place.
TEST_F(ImageWidgetStream, TheDataStreamFieldFollowsRemoteAttachAndLoad) {
  StartPublisher(100);
  VyxDataStreamWidget panel;
  QObject::connect(widget.get(), &VyxImageWidget::CurrentConnectStatus, &panel, &VyxDataStreamWidget::CurrentStatus);
  auto* field = panel.findChild<QLineEdit*>("streamLineEdit");
  panel.SetDataStream("rux.rr://127.0.0.1:1 typed-before");
  std::vector<std::string> replies;
  widget->remote_response_signal.connect([&](const std::string& text) { replies.push_back(text); });
  widget->ProcessRemoteCommand("attach", {broker.Uri(), stream});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !replies.empty(); }, 30000));
  ASSERT_EQ(replies.back(), "OK");
  EXPECT_EQ(field->text(), AttachText());
  widget->ProcessRemoteCommand("load", {WriteImage("ramp.fits", 4, 3, Ramp(12))});
  ASSERT_EQ(replies.back(), "OK");
  EXPECT_EQ(field->text(), "") << "a file is shown, no stream";
}

// The data-stream dialog attaches and detaches by its text and shows the widget's stream and status:
// receiving from the live stream, nothing after its detach, a failed attach's text kept.
TEST_F(ImageWidgetStream, TheDataStreamDialogAttachesDetachesAndShowsTheState) {
  StartPublisher(100);
  auto* dialog = VyxDialogFactory::createDialog(VYX_DIALOG_DATASTREAM);
  widget->InitializeDialogMap({{VYX_DIALOG_DATASTREAM, dialog}});
  dialog->show();
  auto* field = dialog->findChild<QLineEdit*>();
  auto* status = dialog->findChild<QLabel*>("status");
  ASSERT_NE(field, nullptr);
  ASSERT_NE(status, nullptr);
  QSignalSpy connection(widget.get(), &VyxImageWidget::CurrentConnectStatus);
  field->setText(AttachText());
  vyx::test::Click(dialog, "Attach");
  ASSERT_TRUE(QTest::qWaitFor([&] { return status->text() == "receiving"; }, 30000)) << status->text().toStdString();
  EXPECT_EQ(field->text(), AttachText());
  KeepScreenshot(dialog, "vyxDataStream");
  vyx::test::Click(dialog, "Detach");
  EXPECT_EQ(status->text(), "detached");
  EXPECT_EQ(field->text(), "") << "no stream is shown";
  field->setText("stream-without-broker");
  vyx::test::Click(dialog, "Attach");
  ASSERT_TRUE(QTest::qWaitFor([&] { return connection.count() >= 4; }, 30000));
  EXPECT_EQ(status->text(), "detached");
  EXPECT_EQ(field->text(), "stream-without-broker") << "the text of the failed attach stays to be mended";
  vyx::test::Click(dialog, "Quit");
  EXPECT_FALSE(dialog->isVisible());
}

// The data-stream field of the panel and of the dialog is written when the widget's stream changes
// (attached, detached, a file loaded in its place), not when the stream's status does: what the user
// types while the attached stream goes on to "receiving" stays.
TEST_F(ImageWidgetStream, TextTypedWhileTheStreamGoesOnToReceivingStays) {
  StartPublisher(100);
  VyxDataStreamWidget panel;
  QObject::connect(widget.get(), &VyxImageWidget::CurrentConnectStatus, &panel, &VyxDataStreamWidget::CurrentStatus);
  auto* dialog = VyxDialogFactory::createDialog(VYX_DIALOG_DATASTREAM);
  widget->InitializeDialogMap({{VYX_DIALOG_DATASTREAM, dialog}});
  dialog->show();
  const std::vector<QLineEdit*> fields{panel.findChild<QLineEdit*>("streamLineEdit"), dialog->findChild<QLineEdit*>()};
  auto* status = dialog->findChild<QLabel*>("status");
  const QString typed = "rux.rr://127.0.0.1:1 typed-meanwhile";
  // The user starts typing once the stream is attached, before its first image is shown.
  QObject::connect(widget.get(), &VyxImageWidget::CurrentConnectStatus, [&](QString, ConnectionStatus attached) {
    if (attached != CONNECTION_ATTACHED) return;
    for (QLineEdit* field : fields) {
      EXPECT_EQ(field->text().toStdString(), AttachText().toStdString());
      field->setText(typed);
    }
  });
  widget->AttachDataStream(AttachText());
  ASSERT_TRUE(QTest::qWaitFor([&] { return status->text() == "receiving"; }, 30000)) << status->text().toStdString();
  for (QLineEdit* field : fields) EXPECT_EQ(field->text().toStdString(), typed.toStdString());
  widget->DetachStream();
  for (QLineEdit* field : fields) EXPECT_EQ(field->text().toStdString(), "") << "no stream is shown";
}

// The attach runs off the GUI thread: the call returns before its outcome, which comes as the
// status, the reply and the reason in the note over the picture.
TEST_F(ImageWidgetStream, TheAttachOutcomeFollowsTheCall) {
  std::vector<std::string> replies;
  widget->remote_response_signal.connect([&](const std::string& text) { replies.push_back(text); });
  QSignalSpy status(widget.get(), &VyxImageWidget::CurrentConnectStatus);
  widget->ProcessRemoteCommand("attach", {broker.Uri(), stream});  // no publisher yet
  EXPECT_TRUE(replies.empty());
  EXPECT_EQ(status.count(), 0);
  EXPECT_TRUE(Note()->isVisible());
  EXPECT_EQ(Note()->text(), "Attaching to " + AttachText() + QChar(0x2026));

  ASSERT_TRUE(QTest::qWaitFor([&] { return !replies.empty(); }, 30000));
  const std::string reason = "no publisher of the stream " + stream;
  EXPECT_EQ(replies, std::vector<std::string>{"ERROR: Could not attach to data stream '" + AttachText().toStdString() +
                                              "': " + reason});
  ASSERT_EQ(status.count(), 1);
  EXPECT_EQ(status.last().at(1).value<ConnectionStatus>(), CONNECTION_DETACHED);
  EXPECT_EQ(Note()->text(), "Could not attach to " + AttachText() + ": " + QString::fromStdString(reason));
  EXPECT_TRUE(log.capture.contains("Could not attach to data stream '" + AttachText().toStdString() + "': " + reason));
}

// While an attach waits for a broker that does not answer, the GUI thread serves its events; a
// load asked for meanwhile drops and cancels the attach and follows it.
TEST_F(ImageWidgetStream, WhileAnAttachWaitsTheWidgetServesAndALoadFollows) {
  const std::string ramp = WriteImage("ramp.fits", 4, 3, Ramp(12));
  std::vector<std::string> replies;
  widget->remote_response_signal.connect([&](const std::string& text) { replies.push_back(text); });
  QSignalSpy status(widget.get(), &VyxImageWidget::CurrentConnectStatus);
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(10);

  widget->ProcessRemoteCommand("attach", {Nowhere(), stream});
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 20; }, 10000));
  EXPECT_TRUE(replies.empty()) << "still attaching";
  EXPECT_EQ(status.count(), 0);

  widget->ProcessRemoteCommand("load", {ramp});
  EXPECT_EQ(replies, std::vector<std::string>{"ERROR: cancelled"}) << "the attach is dropped";
  ASSERT_EQ(status.count(), 1);
  EXPECT_EQ(status.last().at(1).value<ConnectionStatus>(), CONNECTION_DETACHED);
  ASSERT_TRUE(QTest::qWaitFor([&] { return replies.size() == 2; }, 60000));
  EXPECT_EQ(replies.back(), "OK") << "loaded once the attach has ended";
  EXPECT_TRUE(log.capture.contains("DataAcquisition: Attach cancelled")) << "the dropped attach is not waited out";
  widget->SelectNewScale("16");
  EXPECT_EQ(ShownPixel(4, 3, 3), Expected(11, 0, 11));
  EXPECT_EQ(status.count(), 1) << "nothing attached";
}

// A picture that no longer follows the stream is not shown as live: the lamp of the data-stream
// widget goes back to attached when the publisher leaves, and to detached when the broker is lost;
// the note over the picture says why.
TEST_F(ImageWidgetStream, ThePublisherLeavingOrTheBrokerLostIsShown) {
  VyxDataStreamWidget data_stream;
  QObject::connect(widget.get(), &VyxImageWidget::CurrentConnectStatus, &data_stream,
                   &VyxDataStreamWidget::CurrentStatus);
  auto lamp = [&] { return data_stream.findChild<QLabel*>("statusLamp")->property("status").toInt(); };
  StartPublisher(100);
  widget->AttachDataStream(AttachText());
  ASSERT_TRUE(QTest::qWaitFor([&] { return lamp() == CONNECTION_RECEIVING; }, 30000));
  EXPECT_FALSE(Note()->isVisible());

  publisher->signal(SIGINT);
  EXPECT_EQ(publisher->wait(30s), 0);
  publisher.reset();
  ASSERT_TRUE(QTest::qWaitFor([&] { return lamp() == CONNECTION_ATTACHED; }, 30000)) << "the publisher left";
  EXPECT_TRUE(Note()->isVisible());
  EXPECT_EQ(Note()->text(), "The publisher of " + AttachText() + " left: the picture is not live");

  StartPublisher(100);
  ASSERT_TRUE(QTest::qWaitFor([&] { return lamp() == CONNECTION_RECEIVING; }, 30000)) << "a publisher again";
  EXPECT_FALSE(Note()->isVisible());

  broker.Stop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return lamp() == CONNECTION_DETACHED; }, 60000)) << "the broker is gone";
  EXPECT_EQ(Note()->text(), "The connection to the broker of " + AttachText() + " is lost: detached until it is back");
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

// A widget destroyed while its attach waits for a broker that does not answer cancels the attach
// and waits for its end: once the destructor has returned, no thread of the widget uses the image
// handling, the middleware or the logger. A remote command waiting for the attach is answered first.
TEST_F(ImageWidgetStream, AWidgetEndsItsAttachBeforeItGoes) {
  auto attaching = std::make_unique<VyxImageWidget>();
  attaching->set_logger(&log.logger);
  std::vector<std::string> replies;
  attaching->remote_response_signal.connect([&](const std::string& text) { replies.push_back(text); });
  attaching->ProcessRemoteCommand("attach", {Nowhere(), stream});
  // Waiting for the broker, on the attach's thread.
  ASSERT_TRUE(log.capture.waitFor("VyxDataSubscriber: Remote Broker URI"));
  const pid_t attach_thread = log.capture.threadOf("VyxDataSubscriber: Remote Broker URI");
  EXPECT_NE(attach_thread, vyx::test::CurrentThreadId());
  attaching.reset();
  EXPECT_EQ(replies, std::vector<std::string>{"ERROR: cancelled"});
  EXPECT_FALSE(vyx::test::ThreadExists(attach_thread)) << "the attach's thread has ended";
  EXPECT_EQ(log.capture.threadOf("DataAcquisition: Attach cancelled: " + Nowhere() + " " + stream), attach_thread)
      << log.capture.dump();
}

}  // namespace
