#ifndef VYX_SIMULATOR_SYNTHETIC_DATA_H
#define VYX_SIMULATOR_SYNTHETIC_DATA_H

#include <cstdint>
#include <vector>

// Sample data of the publisher simulator's generated modes, little-endian byte vectors.
namespace vyx {
namespace simulator {

// Mode 2: `count` floats; 1.23456 where i modulo 255 is 0, else i / 10 in single precision.
std::vector<unsigned char> OscilloscopeTrace(int count);
float OscilloscopeValue(int i);

// Mode 3: unsigned 16-bit values a + b + c + d of an array [p][q][r][s], last index fastest.
std::vector<unsigned char> MultiDimensionalArray(int p, int q, int r, int s);

// Mode 4: appends `count` floats ((k + j) modulo count) + 1 for the k-th sample.
void AppendNumericalSample(int count, int k, std::vector<unsigned char>& out);

// Mode 5: appends one width x height segment at grid column i and row j of a chunks x chunks
// grid; every pixel is the unsigned 16-bit value 100 x (i + chunks x j).
void AppendImageSegment(unsigned width, unsigned height, int i, int j, unsigned chunks,
                        std::vector<unsigned char>& out);
uint16_t SegmentValue(int i, int j, unsigned chunks);

// Modes 6 and 7: `pixels` unsigned pixels of 16 bits (k x 0.0655, truncated) or 32 bits
// (k x 4294) for pixel number k.
std::vector<unsigned char> UnsignedRamp(unsigned bits, int pixels);
uint16_t UnsignedRamp16Value(int k);
uint32_t UnsignedRamp32Value(int k);

}  // namespace simulator
}  // namespace vyx

#endif
