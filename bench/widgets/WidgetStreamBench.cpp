// The image widget attached to a stream of 4096 x 4096 UINT16 images that the publisher simulator
// sends as fast as it can through vyxBroker on 127.0.0.1. Prints the frames published and shown
// per second, the time from a sample's publication (its metadata time) to its picture being ready
// on the GUI thread (median, p99), and a memcpy of one frame in the same run.
//
//   widgets-bench [seconds, default 10] [publishing interval ms, default 1]
#include <QApplication>
#include <QDateTime>
#include <QTimer>

#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ImageWidgetState.h"
#include "vyx/testsupport/BenchArguments.h"
#include "vyx/testsupport/BenchReference.h"
#include "vyx/testsupport/BenchReport.h"
#include "vyx/testsupport/BenchTiming.h"
#include "vyx/testsupport/ChildProcess.h"
#include "vyx/testsupport/FitsTestWriter.h"
#include "vyx/testsupport/TempDir.h"
#include "vyx/testsupport/TestBroker.h"
#include "vyx/testsupport/UniqueName.h"
#include "vyx/widgets/vyxImageWidget.hpp"

// Reads what the widget keeps of the picture it shows.
class ImageWidgetTestAccess {
 public:
  static std::string ShownTimestamp(const VyxImageWidget& widget) { return widget.d->shown_timestamp; }
};

namespace {

using Clock = std::chrono::system_clock;
const long long SIDE = 4096;

// Microseconds since the epoch of a metadata time "yyyy-MM-dd hh:mm:ss.zzzzzz" (UTC).
long long MetadataMicros(const std::string& text) {
  const QString value = QString::fromStdString(text).trimmed();
  const int dot = value.indexOf('.');
  QDateTime seconds = QDateTime::fromString(value.left(dot), "yyyy-MM-dd hh:mm:ss");
  if (!seconds.isValid()) return -1;
  seconds.setTimeSpec(Qt::UTC);
  const QString fraction = dot < 0 ? QString("0") : (value.mid(dot + 1) + "000000").left(6);
  return seconds.toMSecsSinceEpoch() * 1000 + fraction.toLongLong();
}

long long NowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

// Two unsigned 16-bit images (BITPIX 16 with BZERO 32768), each a ramp of its own.
void WriteImages(const std::string& folder) {
  for (int image = 0; image < 2; ++image) {
    vyx::test::FitsImage fits;
    fits.bitpix = 16;
    fits.bzero = 32768;
    fits.axes = {SIDE, SIDE};
    fits.values.resize(static_cast<size_t>(SIDE * SIDE));
    for (size_t i = 0; i < fits.values.size(); ++i) fits.values[i] = double((i + image * 20000) % 65536);
    vyx::test::WriteFitsImage(folder + "/frame" + std::to_string(image) + ".fits", fits);
  }
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const vyx::bench::Arguments arguments(argc, argv, "[seconds] [publishing interval ms]", 2);
  const int seconds = arguments.Integer(0, 10, 2, 3600);
  const int interval_ms = arguments.Integer(1, 1, 0, 10000);
  vyx::bench::PrintConditions();
  QApplication application(argc, argv);
  // The programs lie beside this one.
  setenv("VYX_OUTPUT_DIR", QCoreApplication::applicationDirPath().toLocal8Bit().constData(), 0);

  vyx::test::TempDir dir("widget-bench");
  const std::string folder = dir.file("images");
  std::system(("mkdir -p " + folder).c_str());
  WriteImages(folder);

  vyx::test::TestBroker broker;
  if (!broker.Start()) {
    std::fprintf(stderr, "broker did not start\n%s\n", broker.Output().c_str());
    return 1;
  }
  setenv("VYX_TRANSFERCONFIG_PATH", broker.ConfigFolder().c_str(), 1);
  const std::string stream = vyx::test::UniqueName("bench");
  vyx::test::ChildProcess publisher(vyx::test::ChildProcess::OutputDir() + "/vyxPublisherSimulator",
                                    {"-b", broker.Uri(), "-s", stream, "-v", std::to_string(interval_ms), "-i", folder},
                                    broker.Env());
  if (!publisher.waitForOutput("Metadata time: ", std::chrono::seconds(120))) {
    std::fprintf(stderr, "publisher did not start\n%s%s\n", publisher.output().c_str(), publisher.errors().c_str());
    return 1;
  }

  VyxImageWidget widget;
  widget.resize(800, 600);
  widget.setProperty("AutoScale", true);
  widget.show();

  // Each render: the picture is ready now; its sample was published at the metadata time.
  const long long warm_up_until = NowMicros() + 1000000;
  long long window_start = 0;
  long long window_end = 0;
  std::vector<double> latencies_ms;
  std::set<long long> shown;
  QObject::connect(&widget, &VyxImageWidget::UpdatedImage, [&](const QImage* const, const QTransform&, bool, double) {
    const long long now = NowMicros();
    if (now < warm_up_until || window_end != 0) return;
    if (window_start == 0) window_start = now;
    const long long published = MetadataMicros(ImageWidgetTestAccess::ShownTimestamp(widget));
    if (published <= 0 || !shown.insert(published).second) return;
    latencies_ms.push_back((now - published) / 1000.0);
  });
  widget.AttachDataStream(QString::fromStdString(broker.Uri() + " " + stream));
  QTimer::singleShot(1000 + seconds * 1000, [&] {
    window_end = NowMicros();
    application.quit();
  });
  application.exec();
  widget.DetachStream();
  publisher.signal(SIGINT);
  publisher.wait(std::chrono::seconds(30));

  // Frames published within the window, from the publisher's own metadata times.
  long published_in_window = 0;
  std::istringstream lines(publisher.output() + publisher.errors());
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find("Metadata time: ");
    if (at == std::string::npos) continue;
    const long long when = MetadataMicros(line.substr(at + 15));
    if (when >= window_start && when < window_end) ++published_in_window;
  }
  const double window_s = (window_end - window_start) / 1e6;
  std::printf("image widget, %lld x %lld UINT16 stream, publishing interval %d ms, %.1f s measured\n", SIDE, SIDE,
              interval_ms, window_s);
  std::printf("  frames published per second : %8.2f\n", published_in_window / window_s);
  std::printf("  frames shown per second     : %8.2f\n", shown.size() / window_s);
  std::printf("  publication to picture, ms  : median %8.2f  p99 %8.2f  (%zu frames)\n",
              vyx::bench::Percentile(latencies_ms, 0.5), vyx::bench::Percentile(latencies_ms, 0.99),
              latencies_ms.size());
  std::printf("  memcpy of one frame, ms     : %8.2f  (%lld bytes)\n",
              vyx::bench::MemcpyMs(size_t(SIDE * SIDE * 2), vyx::bench::Rounds::Exactly(9)), SIDE * SIDE * 2);
  return 0;
}
