// The standard viewer's dialogs and its end: the eighteen dialogs adopted by the image widget,
// closing the window with dialogs open and a live stream attached, and the destruction after it.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "ViewerTestSupport.h"
#include "vyx/ViewerDialogs.h"
#include "vyx/VyxViewer.h"
#include "vyx/dialogs/vyxDialog.hpp"
#include "vyx/testsupport/FitsTestWriter.h"
#include "vyx/testsupport/Loopback.h"
#include "vyx/testsupport/TestBroker.h"
#include "vyx/testsupport/UniqueName.h"
#include "vyx/widgets/vyxImageWidget.hpp"

namespace vyx {
namespace test {
namespace {

// Builds viewers in the test process from a CommandLine and checks their dialogs and their
// teardown. Init has to succeed before a test looks up the image widget or reads dialog_map(),
// which it does in all of them. The closing tests attach a QSignalSpy just before close(), so it
// counts the detach signals of the close alone. In the live-stream test the viewer sits in an
// inner scope, so that it is destroyed while broker, publisher and log capture still exist.
TEST(ViewerDialogs, EighteenDialogsAdoptedByTheImageWidget) {
  VyxViewer viewer;
  CommandLine line({});
  ASSERT_TRUE(viewer.Init(line.argc(), line.argv()));
  auto* image = viewer.findChild<VyxImageWidget*>("vyxImageWidget");
  // The order matters here: a QMap sorts by key, so dialog_map() cannot show the order of creation
  // and only ViewerDialogNames() can.
  const QStringList names{"vyxColourmap",         "vyxPickObject",      "vyxMagnification", "vyxBias",
                          "vyxTabularRegion",     "vyxStatistic",       "vyxHDU",           "vyxFITSHeader",
                          "vyxFITSTable",         "vyxReferenceLine",   "vyxDistance",      "vyxPVCM",
                          "vyxGraphicalElements", "vyxGraphicsControl", "vyxSlit",          "vyxCutValues",
                          "vyxScaleRotateCut",    "vyxDataStream"};
  EXPECT_EQ(ViewerDialogNames(), names) << "made in this order";
  const QMap<QString, VyxDialog*>& dialogs = viewer.dialog_map();
  ASSERT_EQ(dialogs.size(), 18);
  QSet<VyxDialog*> distinct;
  for (const QString& name : names) {
    // value() gives a null pointer for a missing key and inserts nothing. With eighteen entries
    // and eighteen names found, the map holds no others.
    VyxDialog* dialog = dialogs.value(name);
    ASSERT_NE(dialog, nullptr) << name.toStdString();
    EXPECT_EQ(dialog->GetDialogName(), name);
    EXPECT_EQ(dialog->parentWidget(), image) << "taken over by the image widget";
    // Reparenting a QWidget without passing flags makes it an embedded child, so this fails if
    // adoption drops the window flag.
    EXPECT_TRUE(dialog->isWindow());
    distinct.insert(dialog);
  }
  EXPECT_EQ(distinct.size(), 18);
}

TEST(ViewerClose, ClosingHidesTheDialogsAndDetachesOnce) {
  VyxViewer viewer;
  CommandLine line({});
  ASSERT_TRUE(viewer.Init(line.argc(), line.argv()));
  viewer.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
  QList<VyxDialog*> shown{viewer.dialog_map().value("vyxColourmap"), viewer.dialog_map().value("vyxStatistic"),
                          viewer.dialog_map().value("vyxDataStream")};
  for (VyxDialog* dialog : shown) dialog->show();
  QSignalSpy detach(&viewer, &VyxViewer::DetachStream);
  EXPECT_TRUE(viewer.close());
  // No stream was given on the command line, and the signal is still expected exactly once.
  EXPECT_EQ(detach.count(), 1);
  for (VyxDialog* dialog : viewer.dialog_map())
    EXPECT_FALSE(dialog->isVisible()) << dialog->GetDialogName().toStdString();
}

// Under the address sanitizer this shows that nothing is used after it went: the widgets, their
// dialogs and the stream go before the server, the image library and the logger.
TEST(ViewerClose, LiveStreamAndServerEndCleanly) {
  TestBroker broker;
  ASSERT_TRUE(broker.Start()) << broker.Output();
  TempDir files("viewer-close");
  FitsImage fits;
  fits.axes = {32, 24};
  fits.values = Ramp(32 * 24);
  WriteFitsImage(files.file("ramp.fits"), fits);
  const std::string stream = UniqueName("close");
  ChildProcess publisher(ChildProcess::OutputDir() + "/vyxPublisherSimulator",
                         {"-b", broker.Uri(), "-s", stream, "-v", "50", "-i", files.path()}, broker.Env());
  ASSERT_TRUE(publisher.waitForOutput("Metadata time: ", std::chrono::seconds(60))) << publisher.errors();
  // The viewer runs in this process, so the variable is set here before Init; the publisher got
  // its environment through broker.Env().
  setenv("VYX_TRANSFERCONFIG_PATH", broker.ConfigFolder().c_str(), 1);
  LogCapture log(ViewerLog4cplus("VyxStandardViewer"));
  {
    auto viewer = std::make_unique<VyxViewer>();
    CommandLine line({"-s", broker.Uri() + " " + stream, "-R", "rux.rr://127.0.0.1:" + std::to_string(FreePort())});
    ASSERT_TRUE(viewer->Init(line.argc(), line.argv()));
    auto* image = viewer->findChild<VyxImageWidget*>("vyxImageWidget");
    QSignalSpy status(image, &VyxImageWidget::CurrentConnectStatus);
    viewer->show();
    ASSERT_TRUE(ServeUntil([&] {
      for (const QList<QVariant>& emitted : status) {
        // The whole history is searched because a later status may already have followed the
        // receiving one.
        if (emitted.at(1).value<ConnectionStatus>() == CONNECTION_RECEIVING) return true;
      }
      return false;
    })) << log.dump();
    for (VyxDialog* dialog : viewer->dialog_map()) dialog->show();
    QSignalSpy detach(viewer.get(), &VyxViewer::DetachStream);
    viewer->close();
    EXPECT_EQ(detach.count(), 1);
    // No events are served between close() and this line, so the detached status has to be emitted
    // before close() returns.
    EXPECT_EQ(status.last().at(1).value<ConnectionStatus>(), CONNECTION_DETACHED);
    QTest::qWait(200);  // samples keep arriving at the detached widget's former stream
  }
  unsetenv("VYX_TRANSFERCONFIG_PATH");
  // Checked after the inner scope, once the viewer's destructor has run.
  EXPECT_TRUE(log.contains("VYX Standard Viewer was stopped."));
  EXPECT_EQ(publisher.stop(), 0) << publisher.errors();
}

}  // namespace
}  // namespace test
}  // namespace vyx
