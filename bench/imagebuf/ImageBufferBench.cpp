// Time to turn one sample into the buffer's current image, as the reader thread does per sample,
// against a memcpy of the sample's pixels in the same run.
//
//   imagebuf-bench [rounds]
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "SampleBuilder.h"
#include "vyx/ImageBuffer.h"
#include "vyx/testsupport/BenchArguments.h"
#include "vyx/testsupport/BenchReference.h"

namespace {

using namespace vyx;

std::string NameOf(uint32_t data_type) { return DataType_Name(static_cast<DataType>(data_type)); }

// A 1000 x 1000 cube layer of the data type (the publisher's unsigned modes), in either byte order.
void WholeImage(uint32_t data_type, bool big_endian, const bench::Rounds& rounds) {
  MetaDataElementsImage3D record = test::Image3D(data_type, 1000, 1000, 1);
  record.meta_data_base.byte_order_little_endian = !big_endian;
  const std::vector<uint8_t> data(1000 * 1000 * test::WidthOf(data_type), 1);
  ImageBuffer buffer;
  std::unique_ptr<DataSample> sample;
  bench::PrintAgainstMemcpy(
      "whole image 1000 x 1000 " + NameOf(data_type) + (big_endian ? " big-endian" : " little-endian"), data.size(),
      rounds, {[&] { buffer.ProcessDataSample(std::move(sample)); }, [&] { sample = test::Sample(record, data); }});
}

// One 100 x 100 segment of a 5 x 5 chunk image (the publisher's segmented mode), pasted together
// with the copy of the previous segment.
void Segment(uint32_t data_type, const bench::Rounds& rounds) {
  MetaDataElementsImage2D record = test::Image2D(data_type, 100, 100);
  record.meta_data_base.complete_flag = false;
  record.number_chunks_x = record.number_chunks_y = 5;
  record.image_id = 1;
  const std::vector<uint8_t> data(100 * 100 * test::WidthOf(data_type), 1);
  ImageBuffer buffer;
  std::unique_ptr<DataSample> sample;
  uint32_t n = 0;
  const auto next = [&] {
    record.first_pixel_x = (n % 5) * 100;
    record.first_pixel_y = (n / 5 % 5) * 100;
    ++n;
    sample = test::Sample(record, data);
  };
  bench::PrintAgainstMemcpy("segment 100 x 100 of 5 x 5 " + NameOf(data_type), data.size(), rounds,
                            {[&] { buffer.ProcessDataSample(std::move(sample)); }, next});
}

}  // namespace

int main(int argc, char** argv) {
  const bench::Rounds rounds = bench::StartWithRounds(
      argc, argv, "image buffer, sample to current image, median wall time against a memcpy of the sample's pixels");
  WholeImage(UINT16, false, rounds);
  WholeImage(UINT16, true, rounds);
  WholeImage(UINT32, false, rounds);
  WholeImage(FLOAT32, false, rounds);
  WholeImage(FLOAT32, true, rounds);
  WholeImage(FLOAT64, true, rounds);
  Segment(SINT16, rounds);
  Segment(FLOAT32, rounds);
  return 0;
}
