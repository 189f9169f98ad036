// Prints the cost of writing a sample into a stream segment (WriteData), of copying one out
// (get_data_packet) and of the CRC-32, each next to a plain memcpy of the same size and, for
// the CRC, zlib's crc32, measured in the same run. Medians over repeated runs.
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "vyx/Crc32.h"
#include "vyx/VyxConstants.h"
#include "vyx/VyxMemoryAccessor.h"
#include "vyx/VyxMemoryManager.h"
#include "vyx/VyxSegment.h"
#include "vyx/testsupport/BenchArguments.h"
#include "vyx/testsupport/BenchReport.h"
#include "vyx/testsupport/BenchTiming.h"

namespace {

using Clock = std::chrono::steady_clock;

// Besides sizing the segment, this sets the number of memcpy targets and the warm-up counts, so a
// change here alters the measurement too.
const int32_t RING_SLOTS = 4;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Median time in seconds of one call, over `runs` calls after `warmup` unmeasured ones.
double TimeEach(int warmup, int runs, const std::function<void()>& work) {
  // MedianMs reports milliseconds; the division gives the seconds used by the other figures here.
  return vyx::bench::MedianMs(vyx::bench::Rounds::Exactly(runs, warmup), {work}) / 1e3;
}

// Wall-clock milliseconds since the epoch, used as the sample timestamp; durations come from the
// steady Clock instead, which a clock adjustment cannot disturb.
uint64_t NowMs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}

// Medians in seconds, in two pairs: each operation is divided by its own memcpy, because the write
// and read references run under different cache conditions.
struct SampleFigures {
  double write_memcpy_s, write_s, read_memcpy_s, copy_out_s;
};

// Copies the oldest queued sample out; returns its duration.
double CopyOut(vyx::VyxMemoryAccessor& reader) {
  std::string stream;
  uint32_t checksum = 0;
  int32_t sample_length = 0;
  int64_t writer_index = 0;
  uint64_t timestamp = 0;
  // Stays null if the call delivers nothing. A delivered sample belongs to this function, which
  // deletes it after the elapsed time is taken, so freeing it is not measured.
  vyx::DataSample* sample = nullptr;
  const auto start = Clock::now();
  reader.get_data_packet(&stream, &checksum, &sample_length, &writer_index, &timestamp, &sample);
  const double elapsed = Seconds(Clock::now() - start);
  if (sample == nullptr) std::fprintf(stderr, "sample dropped\n");
  delete sample;
  return elapsed;
}

// WriteData against memcpy into as many warm buffers as the ring has slots; get_data_packet
// against memcpy of the same slot, just written, into a warm buffer (same cache state).
SampleFigures MeasureSamples(vyx::VyxMemoryAccessor& writer, vyx::VyxMemoryAccessor& reader, vyx::SampleRing& ring,
                             int32_t size, int runs) {
  const std::vector<uint8_t> data(static_cast<size_t>(size), 0x5A);
  const std::vector<uint8_t> meta(vyx::META_DATA_LENGTH, 0x33);
  // Filling the targets with 1 touches their pages before timing. Cycling through four of them
  // gives memcpy a similar memory footprint to the ring: 128 MiB for samples of 32 MiB.
  std::vector<std::vector<uint8_t>> targets(RING_SLOTS, std::vector<uint8_t>(data.size(), 1));
  int64_t written = 0;
  auto write = [&] {
    writer.WriteData(-1, 0, 1, data.data(), size, meta.data(), vyx::META_DATA_LENGTH, NowMs());
    ++written;
  };

  SampleFigures f{};
  size_t next = 0;
  f.write_memcpy_s = TimeEach(RING_SLOTS, runs, [&] {
    std::memcpy(targets[next].data(), data.data(), data.size());
    next = (next + 1) % targets.size();
  });
  f.write_s = TimeEach(2 * RING_SLOTS, runs, write);

  std::vector<double> copy_outs, memcpys;
  // Even turns time get_data_packet and odd turns time memcpy, so both see the same machine load.
  // With runs = 101 there are 210 turns; the first 8 are discarded as warm-up, leaving 101 values
  // for each.
  for (int i = 0; i < 2 * (runs + RING_SLOTS); ++i) {
    write();
    // The reader is told of the write and then polled until it reports data. This wait lies
    // outside both timed sections, so the 50 microsecond sleep does not distort the figures.
    reader.NewData();
    while (!reader.get_data_available()) std::this_thread::sleep_for(std::chrono::microseconds(50));
    if (i % 2 == 0) {
      const double elapsed = CopyOut(reader);
      if (i >= 2 * RING_SLOTS) copy_outs.push_back(elapsed);
    } else {
      const uint8_t* slot = ring[static_cast<size_t>((written - 1) % RING_SLOTS)].sample.data.data();
      const auto start = Clock::now();
      std::memcpy(targets[0].data(), slot, data.size());
      const double elapsed = Seconds(Clock::now() - start);
      if (i >= 2 * RING_SLOTS) memcpys.push_back(elapsed);
      // The sample is still taken out, with its time ignored, so that it is not left for the next
      // even turn to copy. Doing this after the memcpy keeps get_data_packet from warming the
      // cache for it.
      CopyOut(reader);
    }
  }
  f.copy_out_s = vyx::bench::Median(copy_outs);
  f.read_memcpy_s = vyx::bench::Median(memcpys);
  return f;
}

// The three are run in turns, so that a change of machine load hits them alike.
void PrintCrc(size_t size, int runs) {
  std::vector<uint8_t> buffer(size);
  // Bytes run 7, 138, 13 and so on, modulo 256; as 131 is odd, all 256 values occur before the
  // pattern repeats.
  for (size_t i = 0; i < size; ++i) buffer[i] = static_cast<uint8_t>(i * 131 + 7);
  std::vector<uint8_t> target(size, 1);
  // Being volatile, the sink forces both checksums to be computed although nobody reads the
  // result.
  volatile uint32_t sink = 0;
  const std::vector<vyx::bench::Work> works = {
      {[&] { std::memcpy(target.data(), buffer.data(), size); }},
      {[&] { sink = sink + crc32_16bytes_prefetch(buffer.data(), size); }},
      {[&] { sink = sink + static_cast<uint32_t>(crc32(0xFFFFFFFFul, buffer.data(), static_cast<uInt>(size))); }}};
  // The medians come back in the order of works, which the indices on the next line rely on.
  const std::vector<double> medians = vyx::bench::MediansInTurns(vyx::bench::Rounds::Exactly(runs, 2), works);
  const double copy = medians[0] / 1e3, ours = medians[1] / 1e3, zlib = medians[2] / 1e3;  // seconds
  // Throughput uses decimal gigabytes while the size column is in MiB: 1 MiB copied in 0.1 ms
  // prints as 10.49 GB/s. The last ratio compares times, so a value below 1 means
  // crc32_16bytes_prefetch is faster than zlib.
  const double gb = static_cast<double>(size) / 1e9;
  std::printf(
      "%6zu MiB  memcpy %6.2f GB/s  crc32_16bytes_prefetch %5.2f GB/s  zlib crc32 %5.2f GB/s"
      "  time ratio ours/zlib %.2f (target <= 1.20)\n",
      size >> 20, gb / copy, gb / ours, gb / zlib, ours / zlib);
}

}  // namespace

int main(int argc, char** argv) {
  const vyx::bench::Arguments arguments(argc, argv, "", 0);
  const int32_t sizes[] = {1 << 20, 4 << 20, 32 << 20};
  vyx::bench::PrintConditions();
  // The process id in the name keeps benches running at the same time from sharing segments.
  vyx::VyxMemoryManager manager(nullptr, "bench" + std::to_string(::getpid()));

  std::printf(
      "Per sample (medians); ratios against memcpy of the same size "
      "(target <= 1.70 with checksums off)\n");
  std::printf("%8s %9s %11s %14s %6s %11s %20s %6s\n", "size", "checksum", "memcpy[us]", "WriteData[us]", "ratio",
              "memcpy[us]", "get_data_packet[us]", "ratio");
  for (const int32_t size : sizes) {
    const std::string stream = "s" + std::to_string(size);
    // Only a result of 1 counts as success; anything else ends the program with exit code 1.
    if (manager.CreateSharedMemory(stream, size, RING_SLOTS) != 1) {
      std::fprintf(stderr, "cannot create a segment of %d samples of %d bytes\n", RING_SLOTS, size);
      return 1;
    }
    const std::shared_ptr<vyx::VyxMemoryAccessor> writer = manager.get_memory_accessor(stream);
    vyx::VyxMemoryAccessor reader(manager.get_shm_id(stream), stream, nullptr, 0, 1);
    // A separate mapping of the same segment gives direct access to the ring, so the read
    // reference can copy from shared memory without going through the accessor. It must stay in
    // scope as long as ring is used.
    boost::interprocess::managed_shared_memory view(boost::interprocess::open_only, manager.get_shm_id(stream).c_str());
    vyx::SampleRing& ring = *view.find<vyx::SampleRing>(vyx::SHM_RING_NAME).first;
    reader.StartReading();
    // The 32 MiB size gets fewer runs, since each one moves 32 times the data of the smallest.
    // Both counts are odd, so the median is a single middle value.
    const int runs = size >= (32 << 20) ? 25 : 101;
    // Both passes reuse one segment and reader; only the writer's setting changes. The printed
    // target applies to the "off" row.
    for (const bool checksum : {false, true}) {
      writer->set_compute_checksum(checksum);
      const SampleFigures f = MeasureSamples(*writer, reader, ring, size, runs);
      std::printf("%4d MiB %9s %11.1f %14.1f %6.2f %11.1f %20.1f %6.2f\n", size >> 20, checksum ? "on" : "off",
                  f.write_memcpy_s * 1e6, f.write_s * 1e6, f.write_s / f.write_memcpy_s, f.read_memcpy_s * 1e6,
                  f.copy_out_s * 1e6, f.copy_out_s / f.read_memcpy_s);
    }
    // Reading is stopped before the segment is deleted; the next size starts with a new segment
    // and a new reader.
    reader.StopReading();
    manager.DeleteSharedMemory(stream);
  }

  std::printf("\nCRC-32 throughput\n");
  // This part works on ordinary process memory, so it needs no segment or accessor.
  for (const int32_t size : sizes) PrintCrc(static_cast<size_t>(size), size >= (32 << 20) ? 25 : 101);
  return 0;
}
