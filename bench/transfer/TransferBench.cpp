// Data road benchmark: a publishing process writes stamped samples at 0.9 x 1000/interval per
// second through vyxBroker; a subscriber of this process reads them with that reading interval.
// Prints, per sample size and reading interval, through one broker and through two: the
// publish-to-ReadData latency (median, p99), the sustained samples per second of the
// subscriber, the lost samples, and the cost of a memcpy of the same size.
//
//   transfer_bench [seconds per run, default 3] [ring slots, default 4]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TransferTestSupport.h"
#include "peer/PeerSample.h"
#include "vyx/VyxDataTransferFactory.h"
#include "vyx/testsupport/TempDir.h"
#include "vyx/testsupport/UniqueName.h"

namespace {

using vyx::test::MonotonicNs;

struct Road {
  int brokers;
  int size;
  int interval_ms;
};

struct Figures {
  long published = 0;
  long received = 0;
  long lost = 0;
  long out_of_order = 0;
  double latency_median_ms = 0;
  double latency_p99_ms = 0;
  double warm_p99_ms = 0;  // samples that arrived after the first second
  double samples_per_s = 0;
  double published_per_s = 0;
  double publish_call_ms = 0;  // WriteData + PublishData per sample
  bool ok = false;
};

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t index = std::min(values.size() - 1, static_cast<size_t>(fraction * values.size()));
  return values[index];
}

// Median time of a memcpy of `size` bytes into a fresh buffer (as ReadData copies) and into a
// buffer used before, in ms.
std::pair<double, double> MemcpyMs(int size) {
  const std::vector<unsigned char> source(static_cast<size_t>(size), 7);
  std::vector<unsigned char> reused(static_cast<size_t>(size));
  std::vector<double> fresh_ms;
  std::vector<double> reused_ms;
  for (int i = 0; i < 50; ++i) {
    uint64_t start = MonotonicNs();
    std::vector<unsigned char> fresh(source.begin(), source.end());
    fresh_ms.push_back((MonotonicNs() - start) / 1e6);
    start = MonotonicNs();
    std::memcpy(reused.data(), source.data(), source.size());
    reused_ms.push_back((MonotonicNs() - start) / 1e6);
    if (fresh[static_cast<size_t>(i)] != reused[static_cast<size_t>(i)]) std::abort();
  }
  return {Percentile(fresh_ms, 0.5), Percentile(reused_ms, 0.5)};
}

// From the publisher's "DONE written=<n> us=<t> us_in_calls=<c>" line.
void ReadPublisherFigures(const std::string& output, Figures* figures) {
  long written = 0;
  long us = 0;
  long us_in_calls = 0;
  const auto done = output.find("DONE written=");
  if (done == std::string::npos ||
      std::sscanf(output.c_str() + done, "DONE written=%ld us=%ld us_in_calls=%ld", &written, &us, &us_in_calls) != 3 ||
      written == 0 || us == 0) {
    return;
  }
  figures->published_per_s = written / (us / 1e6);
  figures->publish_call_ms = us_in_calls / 1e3 / written;
}

Figures Measure(const Road& road, double seconds, int ring) {
  using vyx::test::Peer;
  using vyx::test::TransferBroker;
  Figures figures;
  vyx::test::TestBrokerSettings settings = vyx::test::TransferBrokerSettings();
  settings.log_level = "WARN";
  TransferBroker publishing(settings);
  std::unique_ptr<TransferBroker> receiving;
  if (!publishing.Start()) return figures;
  if (road.brokers == 2) {
    receiving = std::make_unique<TransferBroker>(settings);
    if (!receiving->Start()) return figures;
  }
  TransferBroker& local = receiving ? *receiving : publishing;

  const double rate_hz = 0.9 * 1000.0 / road.interval_ms;
  figures.published = static_cast<long>(seconds * rate_hz);
  const std::string stream = vyx::test::UniqueName("bench");
  vyx::test::TempDir files;
  Peer publisher(publishing, "publish",
                 {"broker=" + publishing.Uri(), "stream=" + stream, "size=" + std::to_string(road.size),
                  "ring=" + std::to_string(ring), "count=" + std::to_string(figures.published),
                  "period_us=" + std::to_string(static_cast<long>(1e6 / rate_hz)), "stamp=1", "pattern=0",
                  "go_file=" + files.file("go")});
  if (!publisher.WaitFor("REGISTERED 1")) {
    std::fprintf(stderr, "publisher not registered:\n%s\n", publisher.Output().c_str());
    return figures;
  }

  setenv("VYX_TRANSFERCONFIG_PATH", local.ConfigFolder().c_str(), 1);
  auto subscriber = vyx::VyxDataTransferFactory::CreateSubscriber(static_cast<vyx::VyxLogger*>(nullptr));
  if (subscriber->RegisterSubscriber(local.Uri(), stream, receiving ? publishing.Uri() : "", road.interval_ms) != 1) {
    std::fprintf(stderr, "subscriber not registered\n");
    return figures;
  }
  std::vector<double> latencies_ms;
  std::vector<int32_t> ids;
  std::vector<uint64_t> arrivals;
  latencies_ms.reserve(static_cast<size_t>(figures.published));
  vyx::VyxDataSubscriber* reader = subscriber.get();
  auto connection = subscriber->connect([&] {
    std::unique_ptr<vyx::DataSample> sample(reader->ReadData());
    const uint64_t now = MonotonicNs();
    if (!sample) return;
    latencies_ms.push_back((now - vyx::test::StampOf(sample->data)) / 1e6);
    ids.push_back(sample->sample_id);
    arrivals.push_back(now);
  });
  // A receiving broker's subscription to the data topic settles first.
  if (receiving) std::this_thread::sleep_for(std::chrono::seconds(1));
  files.write("go", "");
  publisher.WaitFor("DONE", std::chrono::milliseconds(static_cast<long>(seconds * 3000) + 30000));
  ReadPublisherFigures(publisher.Output(), &figures);
  std::this_thread::sleep_for(std::chrono::seconds(1));  // the tail of the stream
  connection.disconnect();
  subscriber->UnregisterSubscriber();

  figures.received = static_cast<long>(std::set<int32_t>(ids.begin(), ids.end()).size());
  figures.lost = figures.published - figures.received;
  for (size_t i = 1; i < ids.size(); ++i) figures.out_of_order += ids[i] <= ids[i - 1] ? 1 : 0;
  figures.latency_median_ms = Percentile(latencies_ms, 0.5);
  figures.latency_p99_ms = Percentile(latencies_ms, 0.99);
  // Each process's first touch of the ring's pages is slow on some machines: the p99 of the
  // samples after the first second shows the road without it.
  std::vector<double> warm_ms;
  for (size_t i = 0; i < latencies_ms.size(); ++i) {
    if (arrivals[i] - arrivals.front() > 1000000000ull) warm_ms.push_back(latencies_ms[i]);
  }
  figures.warm_p99_ms = Percentile(warm_ms, 0.99);
  if (arrivals.size() > 1) {
    figures.samples_per_s = (arrivals.size() - 1) / ((arrivals.back() - arrivals.front()) / 1e9);
  }
  figures.ok = true;
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  const int ring = argc > 2 ? std::atoi(argv[2]) : 4;
  const int MIB = 1 << 20;
  std::printf("data road: %.1f s per run, ring of %d slots, publish rate 0.9 x 1000/interval\n", seconds, ring);
  std::printf("%-8s %5s %6s %7s %7s %8s %6s %6s %5s %5s %9s %9s %9s %7s %7s %10s %10s\n", "road", "size", "ivl_ms",
              "rate/s", "pub/s", "pub_call", "publ", "recv", "lost", "order", "lat_med", "lat_p99", "p99>1s", "recv/s",
              "target", "memcpy_new", "memcpy_old");
  for (int brokers : {1, 2}) {
    for (int size : {1 * MIB, 4 * MIB}) {
      const auto memcpy_ms = MemcpyMs(size);
      for (int interval : {1, 10}) {
        const Road road{brokers, size, interval};
        const Figures f = Measure(road, seconds, ring);
        const double limit = brokers == 1 ? interval + 2.0 : 2.0 * interval + 5.0;
        const bool met = f.ok && f.latency_p99_ms <= limit && (brokers == 2 || f.lost == 0);
        std::printf(
            "%-8s %4dM %6d %7.0f %7.0f %6.2fms %6ld %6ld %5ld %5ld %7.2fms %7.2fms %7.2fms %7.1f "
            "%7s %8.3fms %8.3fms\n",
            brokers == 1 ? "1 broker" : "2 broker", size / MIB, interval, 0.9 * 1000.0 / interval, f.published_per_s,
            f.publish_call_ms, f.published, f.received, f.lost, f.out_of_order, f.latency_median_ms, f.latency_p99_ms,
            f.warm_p99_ms, f.samples_per_s, f.ok ? (met ? "met" : "MISSED") : "FAILED", memcpy_ms.first,
            memcpy_ms.second);
        std::fflush(stdout);
      }
    }
  }
  std::printf(
      "target: p99 <= interval + 2 ms and nothing lost (1 broker); "
      "p99 <= 2 x interval + 5 ms (2 brokers); p99>1s: p99 of the samples after the first "
      "second\n");
  return 0;
}
