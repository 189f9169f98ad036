// Mutated server messages fed to the decoder: each must decode or throw UaError BadDecodingError, with no
// single allocation above 8 x input size + 64 KiB (and, in the sanitizer build, no invalid
// memory access or undefined behaviour).
#include "SampleMessages.h"
#include "ua/AnyMessage.h"
#include "ua/SecureChannel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                                         void (*freeHook)(const volatile void*));
#endif

namespace {

std::atomic<std::size_t> allocationLimit{0};  // 0: not counting
std::atomic<std::size_t> largestAllocation{0};

// Records the largest single request, not a sum. The limit serves here only as an on/off switch;
// decodeChecked makes the comparison. This runs inside operator new, so it must not allocate or it
// would call itself again.
void noteAllocation(std::size_t size) {
  if (allocationLimit.load(std::memory_order_relaxed) != 0 &&
      size > largestAllocation.load(std::memory_order_relaxed)) {
    largestAllocation.store(size, std::memory_order_relaxed);
  }
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer owns operator new; it reports every allocation to a hook instead.
namespace {
void mallocHook(const volatile void*, std::size_t size) { noteAllocation(size); }
void freeHook(const volatile void*) {}
// Initialised at namespace scope so that the hooks are in place before the tests run; the value
// itself is not read.
[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(mallocHook, freeHook);
}  // namespace
#else
namespace {
void* allocate(std::size_t size) {
  // Noted before malloc is tried, so a huge request counts even when it fails. Size 0 is raised to
  // 1 because malloc(0) may return null, which operator new must not.
  noteAllocation(size);
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    return p;
  }
  throw std::bad_alloc();
}
}  // namespace

// These replace the global operators for the whole program. The delete forms have to be replaced
// with them, since the memory now comes from malloc and must go back through free.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {
namespace {

using Input = std::vector<std::uint8_t>;

// Makes one random change to a randomly chosen seed per call. The constant engine seed repeats the
// same inputs from run to run with the same standard library. It keeps a reference to the seeds,
// which must outlive it.
class Mutator {
 public:
  explicit Mutator(const std::vector<Input>& seeds) : seeds_(seeds), random_(20261217) {}

  Input next() {
    const Input& seed = seeds_[pick(seeds_.size())];
    Input input = seed;
    // With no byte after the mode byte there is nothing to change, and pick(0) below would be out
    // of range.
    if (input.size() < 2) {
      return input;
    }
    const std::size_t at = 1 + pick(input.size() - 1);  // byte 0 selects the mode
    switch (pick(4)) {
      case 0:
        input[at] ^= static_cast<std::uint8_t>(1u << pick(8));
        break;
      case 1: {
        static const std::uint8_t special[] = {0x00, 0x7F, 0x80, 0xFF};
        input[at] = special[pick(4)];
        break;
      }
      case 2: {
        // Edge values for a signed 32-bit length, written low byte first: -2 becomes FE FF FF FF.
        // Near the end of the input only the bytes that fit are written, so the size stays the
        // same.
        static const std::int32_t special[] = {-2, -1, 0, 0x7FFFFFFF};
        const std::uint32_t v = static_cast<std::uint32_t>(special[pick(4)]);
        for (std::size_t i = 0; i < 4 && at + i < input.size(); ++i) {
          input[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        }
        break;
      }
      default: {
        const Input& other = seeds_[pick(seeds_.size())];
        const std::size_t from = pick(other.size());
        // Joins the first `at` bytes to the tail of another seed: at = 3 and from = 7 of 10 bytes
        // give 6 bytes. input is a copy, so the iterators stay valid even if both picks are the
        // same seed.
        input.resize(at);
        input.insert(input.end(), other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
        break;
      }
    }
    return input;
  }

 private:
  // A uniform index from 0 to n - 1. n must be at least 1, as 0 - 1 would wrap to the largest
  // size_t.
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

  const std::vector<Input>& seeds_;
  std::mt19937_64 random_;
};

// The peak is cleared before counting starts, and counting stops before the final check. An input
// of 1000 bytes allows a single allocation of 8000 + 65536 = 73536 bytes.
void decodeChecked(const Input& input) {
  largestAllocation = 0;
  allocationLimit = 8 * input.size() + 64 * 1024;
  try {
    fuzz::decode(input);
  } catch (const UaError& e) {
    EXPECT_EQ(e.status(), status::BadDecodingError) << e.what();
  }
  allocationLimit = 0;
  // ASSERT leaves only this function, so the callers test HasFatalFailure() to end their loops.
  ASSERT_LE(largestAllocation.load(), 8 * input.size() + 64 * 1024);
}

// Each sample message alone (mode 0) and, in chunks of at most 8192 bytes on channel 5 with
// token 9, the messages in pairs as chunk streams (mode 1).
std::vector<Input> seeds() {
  std::vector<Input> all;
  const auto messages = test::sampleMessages();
  for (const auto& m : messages) {
    Input input{0};
    input.insert(input.end(), m.bytes.begin(), m.bytes.end());
    all.push_back(input);
  }
  ChannelWriter writer;
  writer.setChannel(5, 9);
  // Takes messages 0 and 1, then 2 and 3; with an odd number the last one appears only in mode 0.
  // The index doubles as the request id, so the two messages of a stream have different ids.
  for (std::size_t i = 0; i + 1 < messages.size(); i += 2) {
    Input stream{1};
    for (std::size_t k = i; k <= i + 1; ++k) {
      for (const auto& chunk :
           writer.frame(MessageType::Message, static_cast<std::uint32_t>(k), messages[k].bytes, SendLimits{8192})) {
        stream.insert(stream.end(), chunk.begin(), chunk.end());
      }
    }
    all.push_back(stream);
  }
  return all;
}

TEST(UaFuzz, EveryTruncationOfEverySeed) {
  for (const Input& seed : seeds()) {
    // Starts at 1 so that the mode byte is always kept.
    for (std::size_t length = 1; length < seed.size(); ++length) {
      decodeChecked(Input(seed.begin(), seed.begin() + static_cast<std::ptrdiff_t>(length)));
      if (HasFatalFailure()) {
        return;
      }
    }
  }
}

TEST(UaFuzz, MutatedSeedsDecodeOrFailCleanly) {
  const std::vector<Input> all = seeds();
  Mutator mutator(all);
  for (int i = 0; i < 200000; ++i) {
    decodeChecked(mutator.next());
    if (HasFatalFailure()) {
      return;
    }
  }
}

}  // namespace
}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
