/*
 * Pins the protobuf schema that the metadata messages are generated from, so that a change which
 * alters the encoded bytes or the rules for a complete message fails here. Enum numbers are
 * compared directly; the file, its messages and their fields are looked up through descriptors in
 * the generated pool. The last group fills a real message and checks which missing parts make
 * IsInitialized return false.
 */
#include <vyx/MetaData.pb.h>

#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::EnumDescriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;

// Enum values are part of the wire contract: samples carry them as plain numbers.
TEST(MetaDataEnums, TopicIdValues) {
  EXPECT_EQ(vyx::IMAGE_2D, 0);
  EXPECT_EQ(vyx::IMAGE_3D, 1);
  EXPECT_EQ(vyx::BINARY_xD, 2);
  // The count makes an added value fail too, until it is listed here with its number.
  EXPECT_EQ(vyx::TopicId_descriptor()->value_count(), 3);
  EXPECT_TRUE(vyx::TopicId_IsValid(0));
  EXPECT_TRUE(vyx::TopicId_IsValid(2));
  EXPECT_FALSE(vyx::TopicId_IsValid(3));
  EXPECT_FALSE(vyx::TopicId_IsValid(-1));
}

TEST(MetaDataEnums, DataTypeValues) {
  EXPECT_EQ(vyx::UINT8, 0);
  EXPECT_EQ(vyx::SINT16, 1);
  EXPECT_EQ(vyx::SINT32, 2);
  EXPECT_EQ(vyx::FLOAT32, 3);
  EXPECT_EQ(vyx::FLOAT64, 4);
  // The numbers follow neither size nor kind: UINT16 and UINT32 come after the floating point
  // types. Sorting the enum would change the meaning of samples already encoded.
  EXPECT_EQ(vyx::UINT16, 5);
  EXPECT_EQ(vyx::UINT32, 6);
  EXPECT_EQ(vyx::DataType_descriptor()->value_count(), 7);
  EXPECT_TRUE(vyx::DataType_IsValid(0));
  EXPECT_TRUE(vyx::DataType_IsValid(6));
  EXPECT_FALSE(vyx::DataType_IsValid(7));
}

// Loading the library registers "MetaData.proto" with the generated pool.
TEST(MetaDataSchema, RegisteredWithGeneratedPool) {
  const FileDescriptor* file = DescriptorPool::generated_pool()->FindFileByName("MetaData.proto");
  // Has to be an ASSERT, as the lines below dereference the pointer.
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->package(), "vyx");
  // The required labels checked further down exist in proto2 but not in proto3.
  EXPECT_EQ(file->syntax(), FileDescriptor::SYNTAX_PROTO2);
  EXPECT_EQ(file->dependency_count(), 0);
  // Matches the five layouts listed for MetaDataSchemaLayout; a new message needs an entry there
  // as well as a new count here.
  EXPECT_EQ(file->message_type_count(), 5);
  EXPECT_EQ(file->service_count(), 0);
}

// Expected shape of one message. The position in `fields` stands for the field number, so the
// order of the names matters: index 2 is field number 3.
struct MessageLayout {
  std::string message;
  std::vector<std::string> fields;    // by field number, from 1
  std::vector<std::string> optional;  // the others are required
};

// GoogleTest finds this by the argument's type and prints the message name in place of the raw
// bytes of the struct.
void PrintTo(const MessageLayout& layout, std::ostream* out) { *out << layout.message; }

// Runs the same checks once for each layout in the list below.
class MetaDataSchemaLayout : public ::testing::TestWithParam<MessageLayout> {};

// Field numbers and labels decide the block's bytes and when a message is complete.
TEST_P(MetaDataSchemaLayout, FieldNumbersAndLabels) {
  const MessageLayout& layout = GetParam();
  const Descriptor* d = DescriptorPool::generated_pool()->FindMessageTypeByName("vyx." + layout.message);
  ASSERT_NE(d, nullptr);
  // Equal counts, together with finding every number from 1 upwards, show that the numbering has
  // no gaps and no extra fields. WcsInformation, for example, must have exactly the numbers 1 to
  // 14.
  ASSERT_EQ(d->field_count(), static_cast<int>(layout.fields.size()));
  for (size_t i = 0; i < layout.fields.size(); ++i) {
    // Field numbers start at 1 and the vector at 0. The lookup is by number, so two fields that
    // swapped numbers fail the name comparison.
    const FieldDescriptor* f = d->FindFieldByNumber(static_cast<int>(i) + 1);
    ASSERT_NE(f, nullptr) << layout.message << " field " << i + 1;
    EXPECT_EQ(f->name(), layout.fields[i]);
    bool optional = std::find(layout.optional.begin(), layout.optional.end(), f->name()) != layout.optional.end();
    // A name in `optional` only has to be not required; this does not tell an optional field from
    // a repeated one.
    EXPECT_EQ(f->is_required(), !optional) << f->full_name();
    // True only for a default written in the schema; the built-in zero or empty value does not
    // count.
    EXPECT_FALSE(f->has_default_value()) << f->full_name();
  }
}

// The last argument names each test after its message, so these names must stay unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    AllMessages, MetaDataSchemaLayout,
    ::testing::Values(MessageLayout{"WcsInformation",
                                    {"reference_point_x", "reference_point_y", "ra_reference_point",
                                     "dec_reference_point", "arcsec_pixel_x", "arcsec_pixel_y", "rotation_x_axis",
                                     "cd1_1", "cd1_2", "cd2_1", "cd2_2", "epoch_equinox", "type_1", "type_2"},
                                    {}},
                      MessageLayout{"MetaDataBase",
                                    {"bytes_per_pixel", "number_dimensions", "utc_timestamp", "complete_flag",
                                     "last_segment", "byte_order_little_endian", "data_type", "description"},
                                    {"description"}},
                      MessageLayout{"MetaDataImage2D",
                                    {"meta_data_base", "number_pixels_x", "number_pixels_y", "binning_factor_x",
                                     "binning_factor_y", "first_pixel_x", "first_pixel_y", "number_chunks_x",
                                     "number_chunks_y", "image_id", "wcs_info"},
                                    {"wcs_info"}},
                      MessageLayout{"MetaDataImage3D",
                                    {"meta_data_base", "number_pixels_x", "number_pixels_y", "binning_factor_x",
                                     "binning_factor_y", "number_layers", "item_size", "wcs_info"},
                                    {"wcs_info"}},
                      MessageLayout{"MetaDataBinaryxD",
                                    {"meta_data_base", "array_dimensions", "configuration_map_name", "labels"},
                                    {"configuration_map_name", "labels"}}),
    [](const ::testing::TestParamInfo<MessageLayout>& param_info) { return param_info.param.message; });

// Starts each test with an image whose required fields are all set, those of the nested base
// included, and whose optional ones are not. Each test gets a fresh object, so clearing a field
// does not reach the next one. A new required field has to be set here too.
class MetaDataImage2DInitialisation : public ::testing::Test {
 protected:
  void SetUp() override {
    vyx::MetaDataBase* base = image.mutable_meta_data_base();
    base->set_bytes_per_pixel(2);
    base->set_number_dimensions(2);
    base->set_utc_timestamp("2024-01-02 03:04:05.000006");
    base->set_complete_flag(true);
    base->set_last_segment(true);
    base->set_byte_order_little_endian(true);
    base->set_data_type(vyx::SINT16);
    image.set_number_pixels_x(100);
    image.set_number_pixels_y(100);
    image.set_binning_factor_x(1);
    image.set_binning_factor_y(1);
    // Zero still has to be set: proto2 records whether a field was set, whatever its value, and a
    // required field left alone counts as missing.
    image.set_first_pixel_x(0);
    image.set_first_pixel_y(0);
    image.set_number_chunks_x(5);
    image.set_number_chunks_y(5);
    image.set_image_id(7);
  }
  vyx::MetaDataImage2D image;
};

TEST_F(MetaDataImage2DInitialisation, CompleteWithoutOptionalFields) { EXPECT_TRUE(image.IsInitialized()); }

TEST_F(MetaDataImage2DInitialisation, MissingRequiredFieldMakesItIncomplete) {
  // Clearing removes the mark that the field is set, not just the 7.
  image.clear_image_id();
  EXPECT_FALSE(image.IsInitialized());
}

TEST_F(MetaDataImage2DInitialisation, IncompleteNestedMessagesMakeItIncomplete) {
  // Touching the optional message makes it present, and from then on its own required fields
  // count: 1 of 14 is set.
  image.mutable_wcs_info()->set_cd1_1(1.0f);
  EXPECT_FALSE(image.IsInitialized());
  // Moves the gap to the other nested message. With wcs_info removed again below, the missing data
  // type is the only cause left.
  image.mutable_meta_data_base()->clear_data_type();
  image.clear_wcs_info();
  EXPECT_FALSE(image.IsInitialized());
}

}  // namespace
