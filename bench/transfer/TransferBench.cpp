// Data road benchmark: a publishing process writes stamped samples at 0.9 x 1000/interval per
// second (and once at 1000/interval) through vyxBroker; a subscriber of this process reads them
// with that reading interval. Prints, per sample size and reading interval, through one broker
// and through two: the time of one publishing call (WriteData + PublishData), the
// publish-to-ReadData latency (median, p99), the sustained samples per second of the
// subscriber, the lost samples (also those of the first second), the cost of a memcpy of the
// same size in this run (back to back, and after one interval of sleep, as the publisher copies
// between its sleeps), and the goals that apply to the road, met or missed. The subscriber
// reads every sample into the same DataSample (ReadDataInto).
//
//   transfer-bench [seconds per run, default 3] [ring slots, default 4] [road ...]
//
// A road argument "<brokers>/<MiB>/<interval ms>" (e.g. 2/4/10) runs only the roads that
// match; "*" in a field matches any value.
//
// vyxBroker is taken from VYX_OUTPUT_DIR, else from the folder of this program.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TransferTestSupport.h"
#include "peer/PeerSample.h"
#include "vyx/VyxDataTransferFactory.h"
#include "vyx/testsupport/BenchArguments.h"
#include "vyx/testsupport/BenchReport.h"
#include "vyx/testsupport/BenchTiming.h"
#include "vyx/testsupport/TempDir.h"
#include "vyx/testsupport/UniqueName.h"

namespace {

using vyx::test::MonotonicNs;

struct Road {
  int brokers;
  int size;
  int interval_ms;
  double rate_factor;  // samples per second = rate_factor x 1000 / interval
};

struct Figures {
  long published = 0;
  long received = 0;
  long lost = 0;
  long lost_first_second = 0;  // of the samples published in the first second
  long out_of_order = 0;
  double latency_median_ms = 0;
  double latency_p99_ms = 0;
  double warm_p99_ms = 0;  // samples that arrived after the first second
  double samples_per_s = 0;
  double published_per_s = 0;
  double publish_call_ms = 0;  // WriteData + PublishData per sample
  double subscribe_ms = 0;     // RegisterSubscriber (with the opening of the ring)
  bool ok = false;
};

struct MemcpyFigures {
  double fresh_ms;   // into a fresh buffer (as ReadData copies)
  double reused_ms;  // into a buffer used before, back to back
  double idle_ms;    // into a buffer used before, after one reading interval of sleep
};

// Median times of a memcpy of `size` bytes.
MemcpyFigures MemcpyMs(int size, int interval_ms) {
  const std::vector<unsigned char> source(static_cast<size_t>(size), 7);
  std::vector<unsigned char> reused(static_cast<size_t>(size));
  std::vector<double> fresh_ms;
  std::vector<double> reused_ms;
  std::vector<double> idle_ms;
  for (int i = 0; i < 50; ++i) {
    uint64_t start = MonotonicNs();
    std::vector<unsigned char> fresh(source.begin(), source.end());
    fresh_ms.push_back((MonotonicNs() - start) / 1e6);
    start = MonotonicNs();
    std::memcpy(reused.data(), source.data(), source.size());
    reused_ms.push_back((MonotonicNs() - start) / 1e6);
    if (fresh[static_cast<size_t>(i)] != reused[static_cast<size_t>(i)]) std::abort();
  }
  for (int i = 0; i < 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(interval_ms));
    const uint64_t start = MonotonicNs();
    std::memcpy(reused.data(), source.data(), source.size());
    idle_ms.push_back((MonotonicNs() - start) / 1e6);
  }
  return {vyx::bench::Percentile(fresh_ms, 0.5), vyx::bench::Percentile(reused_ms, 0.5),
          vyx::bench::Percentile(idle_ms, 0.5)};
}

// Send start to copied out, p50, of a shared-memory publish/subscribe library in copy mode (copy
// in, copy out), measured on this kind of machine at a 1 ms interval: not built here.
double CopyModeLibraryP50Ms(int size) { return size >= (4 << 20) ? 0.53 : 0.17; }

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

  const double rate_hz = road.rate_factor * 1000.0 / road.interval_ms;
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
  const uint64_t registering = MonotonicNs();
  if (subscriber->RegisterSubscriber(local.Uri(), stream, receiving ? publishing.Uri() : "", road.interval_ms) != 1) {
    std::fprintf(stderr, "subscriber not registered\n");
    return figures;
  }
  figures.subscribe_ms = (MonotonicNs() - registering) / 1e6;
  std::vector<double> latencies_ms;
  std::vector<int32_t> ids;
  std::vector<uint64_t> arrivals;
  latencies_ms.reserve(static_cast<size_t>(figures.published));
  vyx::VyxDataSubscriber* reader = subscriber.get();
  // Read into one sample of the stream's sizes, its pages touched before the stream starts.
  vyx::DataSample sample(0, vyx::META_DATA_LENGTH, road.size);
  auto connection = subscriber->connect([&] {
    const bool copied = reader->ReadDataInto(&sample);
    const uint64_t now = MonotonicNs();
    if (!copied) return;
    latencies_ms.push_back((now - vyx::test::StampOf(sample.data)) / 1e6);
    ids.push_back(sample.sample_id);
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
  const std::set<int32_t> received(ids.begin(), ids.end());
  const long first_second = std::min(figures.published, static_cast<long>(rate_hz));
  for (int32_t id = 0; id < first_second; ++id) figures.lost_first_second += received.count(id) == 0 ? 1 : 0;
  for (size_t i = 1; i < ids.size(); ++i) figures.out_of_order += ids[i] <= ids[i - 1] ? 1 : 0;
  figures.latency_median_ms = vyx::bench::Percentile(latencies_ms, 0.5);
  figures.latency_p99_ms = vyx::bench::Percentile(latencies_ms, 0.99);
  // Each process's first touch of the ring's pages is slow on some machines: the p99 of the
  // samples after the first second shows the road without it.
  std::vector<double> warm_ms;
  for (size_t i = 0; i < latencies_ms.size(); ++i) {
    if (arrivals[i] - arrivals.front() > 1000000000ull) warm_ms.push_back(latencies_ms[i]);
  }
  figures.warm_p99_ms = vyx::bench::Percentile(warm_ms, 0.99);
  if (arrivals.size() > 1) {
    figures.samples_per_s = (arrivals.size() - 1) / ((arrivals.back() - arrivals.front()) / 1e9);
  }
  figures.ok = true;
  return figures;
}

// One goal of a road: its text with the figure and the limit, and whether it is met.
struct Goal {
  std::string text;
  bool met;
};

std::vector<Goal> GoalsOf(const Road& road, const Figures& f, const MemcpyFigures& memcpy) {
  char text[160];
  std::vector<Goal> goals;
  const auto add = [&](bool met) { goals.push_back({text, met}); };
  const double publish_limit = 2 * memcpy.reused_ms + 0.1;
  std::snprintf(text, sizeof(text), "publish %.3f ms <= 2 x memcpy + 0.1 = %.3f ms", f.publish_call_ms, publish_limit);
  add(f.publish_call_ms <= publish_limit);
  if (road.rate_factor >= 1.0) {
    std::snprintf(text, sizeof(text), "sustains %.0f/s: published %.0f/s, lost %ld",
                  1000.0 / road.interval_ms * road.rate_factor, f.published_per_s, f.lost);
    add(f.published_per_s >= 0.99 * 1000.0 / road.interval_ms * road.rate_factor && f.lost == 0);
    return goals;
  }
  // Two brokers: goals at the 10 ms interval only.
  if (road.brokers == 2 && road.interval_ms < 10) return goals;
  if (road.brokers == 1) {
    const double p50_limit = 1.5 * CopyModeLibraryP50Ms(road.size) + road.interval_ms;
    std::snprintf(text, sizeof(text), "p50 %.2f ms <= 1.5 x copy-mode library + interval = %.2f ms",
                  f.latency_median_ms, p50_limit);
    add(f.latency_median_ms <= p50_limit);
  }
  const double p99_limit = road.brokers == 2 ? 2.0 * road.interval_ms + 5 : road.interval_ms + 2.0;  // 3 ms at 1 ms
  std::snprintf(text, sizeof(text), "p99 %.2f ms <= %.0f ms", f.latency_p99_ms, p99_limit);
  add(f.latency_p99_ms <= p99_limit);
  std::snprintf(text, sizeof(text), "lost %ld (first second %ld) = 0", f.lost, f.lost_first_second);
  add(f.lost == 0);
  return goals;
}

// "<brokers>/<MiB>/<interval ms>", each field a number or "*".
bool Matches(const Road& road, const std::string& pattern) {
  const int values[] = {road.brokers, road.size >> 20, road.interval_ms};
  size_t begin = 0;
  for (int value : values) {
    const size_t end = std::min(pattern.find('/', begin), pattern.size());
    const std::string field = pattern.substr(begin, end - begin);
    if (field != "*" && std::atoi(field.c_str()) != value) return false;
    begin = end + 1;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const vyx::bench::Arguments arguments(argc, argv, "[seconds per run] [ring slots] [road ...]", -1);
  const double seconds = arguments.Number(0, 3.0, 0.5, 3600.0);
  const int ring = arguments.Integer(1, 4, 1, 1024);
  const std::vector<std::string> patterns = arguments.From(2);
  const std::regex road_pattern(R"((\*|[0-9]+)/(\*|[0-9]+)/(\*|[0-9]+))");
  for (const std::string& pattern : patterns) {
    if (!std::regex_match(pattern, road_pattern)) {
      arguments.Refuse("road \"" + pattern + "\" is not <brokers>/<MiB>/<interval ms>, each a number or *");
    }
  }
  const int MIB = 1 << 20;
  std::vector<Road> roads;
  for (int brokers : {1, 2}) {
    for (int size : {1 * MIB, 4 * MIB}) {
      for (int interval : {1, 10}) roads.push_back({brokers, size, interval, 0.9});
      if (brokers == 1 && size == 4 * MIB) roads.push_back({brokers, size, 1, 1.0});
    }
  }
  if (!patterns.empty()) {
    std::vector<Road> chosen;
    for (const Road& road : roads) {
      for (const std::string& pattern : patterns) {
        if (Matches(road, pattern)) {
          chosen.push_back(road);
          break;
        }
      }
    }
    if (chosen.empty()) arguments.Refuse("no road matches");
    roads = chosen;
  }
  vyx::bench::PrintConditions();
  std::printf("data road: %.1f s per run, ring of %d slots, publish rate 0.9 x 1000/interval (x 1.0: marked)\n",
              seconds, ring);
  std::printf("%-8s %5s %6s %7s %7s %8s %6s %6s %5s %5s %5s %9s %9s %9s %7s %10s %10s %10s %8s\n", "road", "size",
              "ivl_ms", "rate/s", "pub/s", "pub_call", "publ", "recv", "lost", "lost1", "order", "lat_med", "lat_p99",
              "p99>1s", "recv/s", "memcpy_new", "memcpy_old", "memcpy_idl", "sub_reg");
  int missed = 0;
  for (const Road& road : roads) {
    const MemcpyFigures memcpy = MemcpyMs(road.size, road.interval_ms);
    const Figures f = Measure(road, seconds, ring);
    const double rate = road.rate_factor * 1000.0 / road.interval_ms;
    std::printf(
        "%-8s %4dM %6d %6.0f%s %7.0f %6.3fms %6ld %6ld %5ld %5ld %5ld %7.2fms %7.2fms %7.2fms %7.1f %8.3fms "
        "%8.3fms %8.3fms %6.1fms\n",
        road.brokers == 1 ? "1 broker" : "2 broker", road.size / MIB, road.interval_ms, rate,
        road.rate_factor >= 1.0 ? "*" : " ", f.published_per_s, f.publish_call_ms, f.published, f.received, f.lost,
        f.lost_first_second, f.out_of_order, f.latency_median_ms, f.latency_p99_ms, f.warm_p99_ms, f.samples_per_s,
        memcpy.fresh_ms, memcpy.reused_ms, memcpy.idle_ms, f.subscribe_ms);
    if (!f.ok) {
      std::printf("         goals: FAILED (the road did not run)\n");
      ++missed;
    } else {
      std::string line;
      const std::vector<Goal> goals = GoalsOf(road, f, memcpy);
      for (const Goal& goal : goals) {
        line += (line.empty() ? "" : "; ") + goal.text + (goal.met ? " met" : " MISSED");
        missed += goal.met ? 0 : 1;
      }
      const bool publish_only = road.brokers == 2 && road.interval_ms < 10;
      std::printf("         goals: %s%s\n", line.c_str(), publish_only ? " (two brokers at 1 ms: figures only)" : "");
    }
    std::fflush(stdout);
  }
  std::printf(
      "goals: publish within 2 x memcpy (of a used buffer, back to back) + 0.1 ms; one broker: p50 within 1.5 x the "
      "send-to-copied-out p50 of a copy-mode shared-memory library (0.17 ms at 1 MiB, 0.53 ms at 4 MiB, measured "
      "elsewhere on this kind of machine) + interval, nothing lost, p99 <= 3 ms at 1 ms (interval + 2 ms), 1000/s at "
      "4 MiB sustained; two brokers at 10 ms: nothing lost, also in the first second (lost1), p99 <= 2 x interval + 5 "
      "ms.\n"
      "memcpy_idl: memcpy of a used buffer after one interval of sleep (the publisher's state between samples).\n"
      "p99>1s: p99 of the samples after the first second; sub_reg: the subscriber's registration (with its ring "
      "opened). %d goal(s) missed.\n",
      missed);
  return 0;
}
