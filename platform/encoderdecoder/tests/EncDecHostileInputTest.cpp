#include "MetaDataSamples.h"

#include <vyx/VyxConstants.h>

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>

namespace vyx {
namespace test {
namespace {

using Bytes = std::vector<unsigned char>;

struct HostileInput {
  std::string name;
  int length;
  Bytes bytes;
};

Bytes Prefix(const Bytes& block, size_t length) { return Bytes(block.begin(), block.begin() + length); }

Bytes RandomBytes(size_t count, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(count);
  for (unsigned char& b : bytes) {
    b = static_cast<unsigned char>(random());
  }
  return bytes;
}

// Valid protobuf that merges to a complete block of the kind, but longer than any sample's
// metadata buffer.
Bytes Repeated(const Bytes& block) {
  Bytes bytes;
  while (bytes.size() <= static_cast<size_t>(META_DATA_LENGTH)) {
    bytes.insert(bytes.end(), block.begin(), block.end());
  }
  return bytes;
}

Bytes SchemaBaseOnly() {
  vyx::MetaDataBase base;
  base.set_bytes_per_pixel(2);
  base.set_number_dimensions(2);
  base.set_utc_timestamp("now");
  base.set_complete_flag(true);
  base.set_last_segment(true);
  base.set_byte_order_little_endian(true);
  base.set_data_type(SINT16);
  const std::string wire = base.SerializeAsString();
  return Bytes(wire.begin(), wire.end());
}

std::vector<HostileInput> HostileInputsFor(const Kind& kind) {
  const Bytes block = kind.sample_block();
  const int size = static_cast<int>(block.size());
  const Bytes repeated = Repeated(block);
  std::vector<HostileInput> inputs = {
      {"no bytes", 0, {}},
      {"zero length", 0, block},
      {"negative length", -1, block},
      {"most negative length", INT_MIN, block},
      {"length one beyond the bytes", size + 1, block},
      {"largest length", INT_MAX, block},
      {"length above META_DATA_LENGTH", static_cast<int>(repeated.size()), repeated},
      {"truncated by one byte", size - 1, Prefix(block, block.size() - 1)},
      {"first half", size / 2, Prefix(block, block.size() / 2)},
      {"first byte only", 1, Prefix(block, 1)},
      {"length one beyond a short prefix", 9, Prefix(block, 8)},
      {"random bytes", 200, RandomBytes(200, 7)},
      {"unterminated varints", 64, Bytes(64, 0xFF)},
      {"text length beyond the bytes", 7, {0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0x07, 'a'}},
      {"base record only", 0, SchemaBaseOnly()},
  };
  inputs.back().length = static_cast<int>(inputs.back().bytes.size());
  for (const Kind& other : AllKinds()) {
    if (other.topic_id != kind.topic_id) {
      Bytes other_block = other.sample_block();
      inputs.push_back({std::string("block of kind ") + other.name, static_cast<int>(other_block.size()), other_block});
    }
  }
  return inputs;
}

class EncDecHostileInput : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    decoder = GetParam().create();
    block = GetParam().sample_block();
  }
  int decode(int length, const Bytes& bytes) { return GetParam().decode(*decoder, length, bytes); }

  std::unique_ptr<VyxEncDec> decoder;
  Bytes block;
};

// Every hostile input is refused, and the decoder forgets the good block it held before.
TEST_P(EncDecHostileInput, RefusedAndCleared) {
  for (const HostileInput& input : HostileInputsFor(GetParam())) {
    SCOPED_TRACE(input.name);
    ASSERT_EQ(decode(static_cast<int>(block.size()), block), 1);
    EXPECT_EQ(decode(input.length, input.bytes), -1);
    ExpectCleared(*decoder);
  }
}

// Decode reads only the first length bytes: a prefix decodes alike whether or not the rest
// of the block follows it. (A prefix that ends between fields can be a complete block.)
TEST_P(EncDecHostileInput, EveryPrefixReadsOnlyItsOwnBytes) {
  std::unique_ptr<VyxEncDec> cut_decoder = GetParam().create();
  for (size_t length = 0; length < block.size(); ++length) {
    SCOPED_TRACE(length);
    const int result = decode(static_cast<int>(length), block);
    EXPECT_EQ(GetParam().decode(*cut_decoder, static_cast<int>(length), Prefix(block, length)), result);
    EXPECT_EQ(decoder->get_meta_data(), cut_decoder->get_meta_data());
    if (result != 1) {
      ExpectCleared(*decoder);
    }
  }
}

// Damaged blocks: every byte replaced by a few values. Whatever decodes must be complete;
// whatever does not leaves the decoder cleared.
TEST_P(EncDecHostileInput, DamagedBytesNeverGiveAHalfDecodedBlock) {
  const unsigned char replacements[] = {0x00, 0x01, 0x7F, 0x80, 0xFF};
  int refused = 0;
  for (size_t at = 0; at < block.size(); ++at) {
    for (unsigned char replacement : replacements) {
      Bytes damaged = block;
      damaged[at] = replacement;
      const int result = decode(static_cast<int>(damaged.size()), damaged);
      if (result == 1) {
        EXPECT_EQ(decoder->get_meta_data(), damaged);
      } else {
        ++refused;
        EXPECT_EQ(result, -1);
        ASSERT_TRUE(decoder->get_meta_data().empty()) << "byte " << at;
        EXPECT_EQ(decoder->get_bytes_per_pixel(), 0u);
      }
    }
  }
  EXPECT_GT(refused, 0);
}

TEST_P(EncDecHostileInput, RandomBlocksAreRefused) {
  std::mt19937 random(42);
  for (int round = 0; round < 300; ++round) {
    const size_t count = random() % (META_DATA_LENGTH + 1);
    const Bytes bytes = RandomBytes(count, static_cast<unsigned>(random()));
    EXPECT_EQ(decode(static_cast<int>(count), bytes), -1) << "round " << round;
    ASSERT_TRUE(decoder->get_meta_data().empty());
  }
}

// A producer with a newer schema adds fields: the block decodes with every known field, as
// protobuf skips fields of numbers it does not know. A known field with another wire type
// stays refused.
TEST_P(EncDecHostileInput, FieldsOfANewerSchemaAreSkipped) {
  ASSERT_EQ(decode(static_cast<int>(block.size()), block), 1);
  const uint32_t bytes_per_pixel = decoder->get_bytes_per_pixel();
  const std::string timestamp = decoder->get_utc_timestamp();

  Bytes newer = block;
  const Bytes added = {0x90, 0x03, 0x07,                 // field 50, varint 7
                       0x9A, 0x03, 0x03, 'n', 'e', 'w',  // field 51, text "new"
                       0xA5, 0x03, 1,    2,   3,   4};   // field 52, fixed32
  newer.insert(newer.end(), added.begin(), added.end());
  EXPECT_EQ(decode(static_cast<int>(newer.size()), newer), 1);
  EXPECT_EQ(decoder->get_bytes_per_pixel(), bytes_per_pixel);
  EXPECT_EQ(decoder->get_utc_timestamp(), timestamp);

  Bytes mistyped = block;
  mistyped.insert(mistyped.end(), {0x08, 0x01});  // field 1 (a message) as a varint
  EXPECT_EQ(decode(static_cast<int>(mistyped.size()), mistyped), -1);
  ExpectCleared(*decoder);
}

INSTANTIATE_TEST_SUITE_P(AllKinds, EncDecHostileInput, ::testing::ValuesIn(AllKinds()),
                         [](const ::testing::TestParamInfo<Kind>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace test
}  // namespace vyx
