// The broker's heap policy.
//
// What it does. A broker that forwards a stream to other brokers copies every sample through
// its heap several times (the ring copy, the middleware's message, its serialised and its parsed
// forms). The policy keeps those copies on pages that were touched before:
//  - one malloc arena whose growth glibc advises onto transparent huge pages: the tunables
//    glibc.malloc.hugetlb=1 and glibc.malloc.arena_max=1 are added to GLIBC_TUNABLES (a user's own
//    value of either is kept) and, as malloc reads its tunables only at start, the program
//    executes itself once more (same path, arguments and process id; not in sanitizer builds,
//    whose allocator replaces malloc's);
//  - blocks below 32 MiB come from the heap and what is freed stays there (malloc's mmap and trim
//    thresholds), so that the next sample reuses the same pages;
//  - before a forwarded stream flows, the pages of the copies of one sample that are alive at a
//    time are faulted in.
// Why. A fresh 4 KiB page costs about 10 us at its first touch on the virtual machines it was
// measured on: 10.5 ms per 4 MiB block, against 0.25-0.8 ms for the same block on a
// transparent huge page. Without the policy the first samples of a stream forwarded at 4 MiB took
// 80-240 ms from publisher to remote subscriber, and some were lost; with it 7-8 ms. One arena,
// because the copies are made on the I/O, reactor, completion and forwarding threads and must
// reuse the same freed blocks (either tunable alone changed nothing measurable). The price: the
// resident set keeps what forwarding used at its peak.
//
// The setting. VYX_BROKER_HEAP_POLICY=off in the broker's environment turns the policy off: no
// second execution, glibc's defaults, nothing faulted in. For a broker run under a debugger,
// valgrind or a preloaded allocator, or with GLIBC_TUNABLES of the user's own only. Unset, empty
// or "on": on; the program does not start with another value. An environment variable, not a
// key of databroker.ini: it is needed before the configuration is read, and the second execution
// inherits it.
#ifndef VYX_BROKER_HEAP_H
#define VYX_BROKER_HEAP_H

#include <cstddef>
#include <optional>
#include <string>

namespace vyx {

class VyxBrokerHeap {
 public:
  // The environment variable of the setting.
  static const char* const SETTING;

  // The policy a value of the setting names (nullptr: unset); none for a value other than
  // "", "on" and "off".
  static std::optional<VyxBrokerHeap> FromSetting(const char* value);
  // The policy of this process, as its environment set it when first asked (on for a value that
  // FromSetting refuses: the broker's program does not start with one).
  static const VyxBrokerHeap& OfThisProcess();

  bool on() const { return on_; }

  // For the program's start, before any thread: executes the program again with the policy's
  // GLIBC_TUNABLES when they are missing (and returns only if that is not possible), then sets
  // malloc's thresholds. Nothing when off.
  void Apply(char** argv) const;
  // The thresholds alone: blocks below 32 MiB from the heap, freed memory kept. Nothing when off.
  void KeepFreedPages() const;
  // Faults in the heap pages of the copies of a forwarded sample of `sample_bytes` that are alive
  // at a time. Nothing when off.
  void PrefaultForwardedSamples(std::size_t sample_bytes) const;
  // Faults in the pages of `blocks` heap blocks of `block_size` bytes, then frees them: with the
  // thresholds set, later blocks of up to that much reuse these pages. Blocks that malloc maps on
  // their own (32 MiB or more) are left alone. Nothing when off.
  void Prefault(std::size_t block_size, int blocks) const;

  // GLIBC_TUNABLES text `tunables` ("name=value:name=value...") with the policy's tunables added
  // unless it has them already; empty when nothing is to be added.
  static std::string WithTunables(const std::string& tunables);

 private:
  explicit VyxBrokerHeap(bool on) : on_(on) {}
  void ExecuteWithTunables(char** argv) const;

  bool on_;
};

// The program's start in one call: applies the policy that the environment sets. False, with the
// reason on standard error, when the setting has a value it does not know.
bool ApplyBrokerHeapPolicy(char** argv);

}  // namespace vyx

#endif
