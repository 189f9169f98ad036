// A small publisher or subscriber over libvyx-transfer, driven by the end-to-end tests.
//
//   transfer-test-peer publish   broker=URI stream=S size=N ring=N count=N period_ms=N crc=0|1
//                                first_id=N go_file=PATH hold=0|1 forever=0|1 period_us=N
//                                stamp=0|1 pattern=0|1 prime=0|1
//     (period_us overrides period_ms; stamp=1 puts the CLOCK_MONOTONIC time of the write, in
//     ns, into the first 8 data bytes; pattern=0 sends zeros of full size instead of the
//     checkable pattern, built once; prime=1 writes a sample with id -1 every period while it
//     waits for the go file, by which a test sees that the road carries samples)
//   transfer-test-peer subscribe broker=URI stream=S remote=URI interval_ms=N size=N
//                                delay_first_read_ms=N stall_after_first_ms=N stats_after=N
//                                reuse=0|1
//     (reuse=1 reads every sample into one DataSample with ReadDataInto)
//
// Standard output (line-buffered): "REGISTERED <result>", per received sample
// "SAMPLE <id> <intact 0|1>", "NULL" for ReadData without a sample, "STATS ...",
// "DONE written=<n> us=<publishing time> us_in_calls=<time in WriteData and PublishData>",
// "UNREGISTERED <result>", and the library's log lines. SIGTERM/SIGINT end the program after
// an orderly unregistration.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "PeerSample.h"
#include "vyx/VyxDataTransferFactory.h"
#include "vyx/VyxLogger.h"

namespace {

std::atomic<bool> stop_requested{false};

void OnStopSignal(int) { stop_requested = true; }

class Arguments {
 public:
  Arguments(int argc, char** argv) {
    for (int i = 2; i < argc; ++i) {
      const std::string item = argv[i];
      const auto equals = item.find('=');
      if (equals == std::string::npos) throw std::invalid_argument("expected key=value: " + item);
      values[item.substr(0, equals)] = item.substr(equals + 1);
    }
  }
  std::string Text(const std::string& key, const std::string& fallback = "") const {
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
  }
  long Number(const std::string& key, long fallback) const {
    auto it = values.find(key);
    return it == values.end() ? fallback : std::stol(it->second);
  }

 private:
  std::map<std::string, std::string> values;
};

// One write per line, so that log lines of other threads never split it.
void Say(const std::string& line) {
  const std::string text = line + "\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void SleepMs(long ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool FileExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

int Publish(const Arguments& args, vyx::VyxLogger* logger) {
  const int size = static_cast<int>(args.Number("size", 1024));
  const long count = args.Number("count", 10);
  const std::chrono::microseconds period(args.Number("period_us", args.Number("period_ms", 50) * 1000));
  const bool stamp = args.Number("stamp", 0) != 0;
  const bool pattern = args.Number("pattern", 1) != 0;
  const int32_t first_id = static_cast<int32_t>(args.Number("first_id", 0));
  const std::string go_file = args.Text("go_file");
  const bool hold = args.Number("hold", 0) != 0;
  const bool forever = args.Number("forever", 0) != 0;
  const bool prime = args.Number("prime", 0) != 0;

  auto publisher = vyx::VyxDataTransferFactory::CreatePublisher(logger);
  publisher->SetQoS(10000, 10);
  publisher->SetBufferSize(size, static_cast<int>(args.Number("ring", 8)));
  const int result = publisher->RegisterPublisher(args.Text("broker"), args.Text("stream"), args.Number("crc", 0) != 0);
  Say("REGISTERED " + std::to_string(result));
  if (result != 1) return 0;
  publisher->set_topic_id(vyx::test::PEER_TOPIC_ID);
  const vyx::test::PeerSampleBytes priming = vyx::test::PeerSample(-1, size);
  while (!go_file.empty() && !FileExists(go_file) && !stop_requested) {
    if (prime && publisher->WriteData(-1, priming.data, priming.meta_data)) publisher->PublishData();
    std::this_thread::sleep_for(prime ? period : std::chrono::microseconds(10000));
  }

  int32_t id = first_id;
  vyx::test::PeerSampleBytes sample;
  if (!pattern) sample.data.assign(static_cast<size_t>(size), 0);
  const auto start = std::chrono::steady_clock::now();
  auto next = start;
  std::chrono::nanoseconds in_calls(0);  // spent in WriteData and PublishData
  for (long written = 0; (forever || written < count) && !stop_requested;) {
    if (pattern) sample = vyx::test::PeerSample(id, size);
    if (stamp) vyx::test::StampMonotonicNs(sample.data);
    try {
      const auto call = std::chrono::steady_clock::now();
      if (publisher->WriteData(id, sample.data, sample.meta_data)) {
        publisher->PublishData();
        ++id;
        ++written;
      }
      in_calls += std::chrono::steady_clock::now() - call;
    } catch (const std::exception& e) {
      Say(std::string("WRITE_FAILED ") + e.what());
    }
    // A call that overran its period delays the schedule: never a burst above the rate.
    next = std::max(next + period, std::chrono::steady_clock::now());
    std::this_thread::sleep_until(next);
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  using std::chrono::microseconds;
  Say("DONE written=" + std::to_string(id - first_id) +
      " us=" + std::to_string(std::chrono::duration_cast<microseconds>(elapsed).count()) +
      " us_in_calls=" + std::to_string(std::chrono::duration_cast<microseconds>(in_calls).count()));
  while (hold && !stop_requested) SleepMs(10);
  Say("UNREGISTERED " + std::to_string(publisher->UnregisterPublisher()));
  return 0;
}

int Subscribe(const Arguments& args, vyx::VyxLogger* logger) {
  const int size = static_cast<int>(args.Number("size", 1024));
  const long delay_first_read_ms = args.Number("delay_first_read_ms", 0);
  const long stall_after_first_ms = args.Number("stall_after_first_ms", 0);
  const long stats_after = args.Number("stats_after", 0);
  const bool reuse = args.Number("reuse", 0) != 0;

  auto subscriber = vyx::VyxDataTransferFactory::CreateSubscriber(logger);
  subscriber->SetQoS(10000, 10);
  const int result = subscriber->RegisterSubscriber(args.Text("broker"), args.Text("stream"), args.Text("remote"),
                                                    static_cast<int32_t>(args.Number("interval_ms", 5)));
  Say("REGISTERED " + std::to_string(result));
  if (result != 1) return 0;

  long calls = 0;
  long received = 0;
  vyx::DataSample reused(0, 0, 0);
  vyx::VyxDataSubscriber* reader = subscriber.get();
  auto connection = subscriber->connect([&] {
    ++calls;
    if (calls == 1) SleepMs(delay_first_read_ms);
    std::unique_ptr<vyx::DataSample> read;
    if (!reuse) read.reset(reader->ReadData());
    const vyx::DataSample* sample = reuse ? (reader->ReadDataInto(&reused) ? &reused : nullptr) : read.get();
    if (!sample) {
      Say("NULL");
    } else {
      ++received;
      Say("SAMPLE " + std::to_string(sample->sample_id) + " " +
          (vyx::test::PeerSampleIntact(*sample, size) ? "1" : "0"));
    }
    if (calls == 1) SleepMs(stall_after_first_ms);
    if (stats_after > 0 && received == stats_after) {
      const vyx::VyxStatistics s = reader->get_statistics();
      Say("STATS samples=" + std::to_string(s.total_samples) + " bytes=" + std::to_string(s.total_bytes) +
          " subscribers=" + std::to_string(s.num_subscribers) + " capacity=" + std::to_string(s.queue_capacity) +
          " last=" + s.last_received_str.substr(0, s.last_received_str.find('\n')));
    }
  });
  while (!stop_requested) SleepMs(10);
  connection.disconnect();
  Say("UNREGISTERED " + std::to_string(subscriber->UnregisterSubscriber()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  signal(SIGTERM, OnStopSignal);
  signal(SIGINT, OnStopSignal);
  if (argc < 2) {
    std::cerr << "usage: transfer-test-peer publish|subscribe key=value..." << std::endl;
    return 2;
  }
  const std::string mode = argv[1];
  // Created first, destroyed last.
  auto logger = std::make_unique<vyx::VyxLogger>("TransferTestPeer", argv[0]);
  try {
    const Arguments args(argc, argv);
    if (mode == "publish") return Publish(args, logger.get());
    if (mode == "subscribe") return Subscribe(args, logger.get());
  } catch (const std::exception& e) {
    std::cerr << "transfer-test-peer: " << e.what() << std::endl;
    return 2;
  }
  std::cerr << "unknown mode " << mode << std::endl;
  return 2;
}
