/*
 * Generates the predictable arrays and images that stand in for real data. The value functions
 * compute one element from its index, and the others append such elements as little-endian bytes.
 * Because values depend only on the arguments, a receiver can work out what to expect.
 */
#include "vyx/simulator/SyntheticData.h"

#include "vyx/simulator/LittleEndian.h"

namespace vyx {
namespace simulator {

float OscilloscopeValue(int i) {
  if (i % 255 == 0) return 1.23456f;
  return static_cast<float>(i) / 10.0f;
}

std::vector<unsigned char> OscilloscopeTrace(int count) {
  std::vector<unsigned char> out;
  // A negative count would turn into a huge size_t, so it reserves nothing.
  out.reserve(static_cast<size_t>(count > 0 ? count : 0) * sizeof(float));
  for (int i = 0; i < count; ++i) AppendLittleEndian(out, OscilloscopeValue(i));
  return out;
}

std::vector<unsigned char> MultiDimensionalArray(int p, int q, int r, int s) {
  std::vector<unsigned char> out;
  for (int a = 0; a < p; ++a) {
    for (int b = 0; b < q; ++b) {
      for (int c = 0; c < r; ++c) {
        // The last index runs fastest, and each element is the sum of its four indices.
        for (int d = 0; d < s; ++d) AppendLittleEndian(out, static_cast<uint16_t>(a + b + c + d));
      }
    }
  }
  return out;
}

void AppendNumericalSample(int count, int k, std::vector<unsigned char>& out) {
  if (count <= 0) return;
  // Each k rotates the values 1 to count by one place: count 5 and k 7 start at 2 and give 3, 4,
  // 5, 1, 2.
  const int start = k % count;
  for (int j = 0; j < count; ++j) {
    AppendLittleEndian(out, static_cast<float>((start + j) % count + 1));
  }
}

uint16_t SegmentValue(int i, int j, unsigned chunks) {
  // With 3 chunks, i 1 and j 2 give 100 * (1 + 6) = 700. Results above 65535 wrap.
  return static_cast<uint16_t>(100u * (static_cast<unsigned>(i) + chunks * static_cast<unsigned>(j)));
}

void AppendImageSegment(unsigned width, unsigned height, int i, int j, unsigned chunks,
                        std::vector<unsigned char>& out) {
  const uint16_t value = SegmentValue(i, j, chunks);
  const size_t pixels = static_cast<size_t>(width) * height;
  out.reserve(out.size() + pixels * sizeof(uint16_t));
  for (size_t n = 0; n < pixels; ++n) AppendLittleEndian(out, value);
}

// The fraction is cut off, so k 1000 gives 65 and neighbouring pixels often share a value.
uint16_t UnsignedRamp16Value(int k) { return static_cast<uint16_t>(k * 0.0655); }

uint32_t UnsignedRamp32Value(int k) { return static_cast<uint32_t>(k) * 4294u; }

std::vector<unsigned char> UnsignedRamp(unsigned bits, int pixels) {
  std::vector<unsigned char> out;
  out.reserve(static_cast<size_t>(pixels > 0 ? pixels : 0) * bits / 8);
  for (int k = 0; k < pixels; ++k) {
    if (bits == 16) {
      AppendLittleEndian(out, UnsignedRamp16Value(k));
    } else {
      // Any width other than 16 gives 32-bit elements.
      AppendLittleEndian(out, UnsignedRamp32Value(k));
    }
  }
  return out;
}

}  // namespace simulator
}  // namespace vyx
