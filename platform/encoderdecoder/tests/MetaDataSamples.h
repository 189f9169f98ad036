#ifndef VYX_TEST_METADATA_SAMPLES_H
#define VYX_TEST_METADATA_SAMPLES_H

// Filled input records with a distinct value in every field, and checks of decoded getters.

#include <vyx/VyxEncDecBinaryxD.h>
#include <vyx/VyxEncDecImage2D.h>
#include <vyx/VyxEncDecImage3D.h>

#include <memory>
#include <ostream>
#include <vector>

namespace vyx {
namespace test {

MetaDataElementsImage2D SampleImage2D();
MetaDataElementsImage3D SampleImage3D();
MetaDataElementsBinaryxD SampleBinaryxD();

void ExpectBase(const VyxEncDec& decoded, const ::MetaDataBase& expected);
void ExpectWcs(const VyxEncDec& decoded, const ::WcsInformation& expected);
void ExpectImage2D(const VyxEncDecImage2D& decoded, const MetaDataElementsImage2D& expected);
void ExpectImage3D(const VyxEncDecImage3D& decoded, const MetaDataElementsImage3D& expected);
void ExpectBinaryxD(const VyxEncDecBinaryxD& decoded, const MetaDataElementsBinaryxD& expected);

// Every getter gives 0 or an empty text and the block is empty.
void ExpectCleared(const VyxEncDec& decoder);

// One encoder/decoder kind, driven through the base class.
struct Kind {
  const char* name;
  TopicId topic_id;
  std::unique_ptr<VyxEncDec> (*create)();
  // The block of the kind's sample record.
  std::vector<unsigned char> (*sample_block)();
  int (*decode)(VyxEncDec& decoder, int length, const std::vector<unsigned char>& bytes);
};

const std::vector<Kind>& AllKinds();

inline void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

}  // namespace test
}  // namespace vyx

#endif
