// 1-D arrays shown through configuration maps, with information maps for the map values.
#include <gtest/gtest.h>
#include <hux/hux.h>

#include <cmath>
#include <limits>
#include <list>
#include <string>
#include <vector>

#include "BufferFixture.h"
#include "SampleBuilder.h"
#include "vyx/testsupport/FitsTestWriter.h"
#include "vyx/testsupport/TempDir.h"

namespace vyx {
namespace {

using test::BinaryxD;
using test::Bytes;
using test::Sample;

// Feeds float arrays as stream samples to an image buffer and checks the picture that a FITS
// configuration map makes of them: a map value of 3 puts element 3, counted from 1, at that pixel,
// cut to an integer. The fixture writes a map and a JSON file of the same base name into a
// temporary folder and loads both. Each sample names its map, which becomes the active one that
// later value and text look-ups read. Tests that need other maps add files to the folder and load
// it again.
const char* const INFORMATION_MAP = R"({
  "Values": { "Entry": [
    { "Value": 2, "Information": [ { "Name": "two" } ] },
    { "Value": 3, "Information": [ { "Name": "three" }, { "Unit": "V", "Range": "0..5" } ] },
    { "Value": 3, "Information": [ { "Name": "second three" } ] }
  ] }
})";

class ArrayTest : public test::BufferFixture {
 protected:
  // Failures here are checked with EXPECT because the ASSERT macros return from the function,
  // which a constructor does not allow.
  ArrayTest() {
    // M(1, 1) = 1, M(2, 1) = 0, M(1, 2) = 3, M(2, 2) = 2; rows from the bottom.
    writeMap("cmap", 32, {2, 2}, {1, 0, 3, 2});
    // The base name ties the texts to the map: a sample that names cmap also brings in cmap.json.
    folder.write("cmap.json", INFORMATION_MAP);
    EXPECT_TRUE(buffer->LoadConfigurationMaps(folder.path()));
    EXPECT_TRUE(buffer->LoadInformationMaps(folder.path()));
  }

  // Only writes the file, with values in row order from row 1; the buffer knows the map after the
  // next LoadConfigurationMaps.
  void writeMap(const std::string& name, int bitpix, std::vector<long long> axes, std::vector<double> values) {
    vyx::test::FitsImage map;
    map.bitpix = bitpix;
    map.axes = std::move(axes);
    map.values = std::move(values);
    vyx::test::WriteFitsImage(folder.file(name + ".fits"), map);
  }

  // The record carries the element count as text and the map name, so one call both selects the
  // map and builds the image.
  void feed(const std::string& map, const std::vector<float>& elements) {
    buffer->ProcessDataSample(Sample(BinaryxD(FLOAT32, std::to_string(elements.size()), map), Bytes(elements), 4096));
  }

  test::TempDir folder{"imagebuffer-maps"};
};

TEST_F(ArrayTest, ElementsBecomePixelsThroughTheMap) {
  // Map value 3 at (1, 2) picks 30.9, stored as 30; map value 0 at (2, 1) names no element and
  // gives 0.
  feed("cmap", {10.7f, 20.2f, 30.9f});
  ASSERT_EQ(signals, 1) << log.capture.dump();
  EXPECT_EQ(hux_image_get_type(buffer->get_Image()), HUX_TYPE_INT);
  EXPECT_EQ(buffer->get_ImageWidth(), 2);
  EXPECT_EQ(buffer->get_ImageHeight(), 2);
  EXPECT_EQ(pixel(1, 1), 10);
  EXPECT_EQ(pixel(2, 1), 0);
  EXPECT_EQ(pixel(1, 2), 30);
  EXPECT_EQ(pixel(2, 2), 20);
  EXPECT_TRUE(buffer->get_FirstSegmentReceived());
  EXPECT_TRUE(log.capture.contains("Try to load configuration map: cmap"));
  EXPECT_TRUE(log.capture.contains("Configuration map dimensions: 2 x 2"));
  // The header describes the array with its three elements, not the 2 x 2 picture.
  EXPECT_EQ(hux_propertylist_get_int(buffer->get_PropertyList(), "NAXIS1"), 3);

  double value = -1.0;
  // Coordinates are cut, not rounded: (1.7, 2.2) reads M(1, 2) = 3, while rounding would read M(2,
  // 2) = 2.
  EXPECT_TRUE(buffer->get_ConfigurationMap_Value(1.7, 2.2, &value));
  EXPECT_EQ(value, 3.0);
  // Two entries have the value 3 and the first one wins; the lines of all its Information objects
  // follow the number.
  EXPECT_EQ(buffer->get_TextInformation(1, 2),
            (std::list<std::string>{"3", "Name = three", "Unit = V", "Range = 0..5"}));
  EXPECT_EQ(buffer->get_TextInformationForValue(2.9), (std::list<std::string>{"2", "Name = two"}));
  EXPECT_EQ(buffer->get_TextInformationForValue(7), (std::list<std::string>{"7"}));
  // Outside the map: no value.
  EXPECT_FALSE(buffer->get_ConfigurationMap_Value(5, 1, &value));
  EXPECT_EQ(buffer->get_TextInformation(5, 1), std::list<std::string>());
}

// Information maps of another layout are kept at load; a look-up in one gives the value's number,
// and the entries it can read.
TEST_F(ArrayTest, InformationMapsOfAnotherLayoutAreCheckedAtLookUp) {
  const struct {
    const char* name;
    const char* json;
    std::list<std::string> lines_for_3;
  } maps[] = {
      {"novalues", R"({ "Other": 1 })", {"3"}},
      {"entryobject",
       R"({ "Values": { "Entry": { "a": { "Value": 3, "Information": [ { "Name": "x" } ] } } } })",
       {"3", "Name = x"}},
      {"textvalue",
       R"({ "Values": { "Entry": [ { "Value": "three" }, { "Value": 3, "Information": [ { "N": "y" } ] } ] } })",
       {"3", "N = y"}},
      {"floatvalue", R"({ "Values": { "Entry": [ { "Value": 3.5, "Information": [ { "N": "z" } ] } ] } })", {"3"}},
      {"hugevalue", R"({ "Values": { "Entry": [ { "Value": 99999999999 } ] } })", {"3"}},
      {"noinformation", R"({ "Values": { "Entry": [ { "Value": 3 } ] } })", {"3"}},
  };
  // All files must exist before the single load below.
  for (const auto& map : maps) {
    SCOPED_TRACE(map.name);
    folder.write(std::string(map.name) + ".json", map.json);
    writeMap(map.name, 32, {1, 1}, {1});
  }
  ASSERT_TRUE(buffer->LoadConfigurationMaps(folder.path()));
  ASSERT_TRUE(buffer->LoadInformationMaps(folder.path()));
  for (const auto& map : maps) {
    SCOPED_TRACE(map.name);
    feed(map.name, {1.0f});
    // The look-up cuts 3.2 to 3, but an entry's own 3.5 does not count as 3. The value need not
    // occur in the map, whose only pixel is 1.
    EXPECT_EQ(buffer->get_TextInformationForValue(3.2), map.lines_for_3);
  }
}

TEST_F(ArrayTest, MapValuesOutsideTheElementsAndUnrepresentableElementsGiveZero) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  writeMap("wild", -32, {3, 2}, {4, -1, nan, 1e30, 2.5, 1});
  // The constructor's load ran before this file existed.
  buffer->LoadConfigurationMaps(folder.path());
  const float inf = std::numeric_limits<float>::infinity();
  feed("wild", {1e20f, inf, 7.9f});
  ASSERT_EQ(signals, 1) << log.capture.dump();
  // Values 4, -1, NaN, 1e30 lie outside 1..3; 2.5 reads element 2 (infinite); 1 reads 1e20.
  for (int x = 1; x <= 3; ++x) {
    for (int y = 1; y <= 2; ++y) EXPECT_EQ(pixel(x, y), 0) << x << "/" << y;
  }
  feed("wild", {-70000.0f, 40000.9f, 7.9f});
  // 16-bit truncation of -70000 and 40000.
  EXPECT_EQ(pixel(3, 2), static_cast<int16_t>(-70000));
  // Map value 2.5 reads element 2, and 40000 wraps to -25536.
  EXPECT_EQ(pixel(2, 2), static_cast<int16_t>(40000));
}

TEST_F(ArrayTest, UnknownMapOrNoMapGiveNoImage) {
  feed("cmap", {1.0f, 2.0f, 3.0f});
  ASSERT_EQ(signals, 1);
  feed("nosuchmap", {1.0f});
  EXPECT_TRUE(log.capture.contains("Error loading configuration map: nosuchmap"));
  EXPECT_TRUE(log.capture.contains("Error creating HUX image: "));
  feed("", {1.0f, 2.0f});
  EXPECT_EQ(signals, 1);
  // The unknown map left no active map.
  double value = -1.0;
  // A failed look-up also overwrites the output: -1 becomes 0.
  EXPECT_FALSE(buffer->get_ConfigurationMap_Value(1, 1, &value));
  EXPECT_EQ(value, 0.0);
  EXPECT_EQ(buffer->get_TextInformation(1, 1), std::list<std::string>());
}

TEST_F(ArrayTest, MultiDimensionalArrayGivesNoImageButAHeader) {
  MetaDataElementsBinaryxD record = BinaryxD(SINT16, "10,20,8,42", "");
  record.meta_data_base.number_dimensions = 4;
  // 10 x 20 x 8 x 42 gives 67200 values of two bytes, hence 134400.
  buffer->ProcessDataSample(Sample(record, {}, 134400));
  EXPECT_EQ(signals, 0);
  EXPECT_TRUE(log.capture.contains("Error creating HUX image: "));
}

TEST_F(ArrayTest, ActiveMapIsChosenByName) {
  EXPECT_FALSE(buffer->LoadActualConfigurationMap("none"));
  EXPECT_TRUE(log.capture.contains("Could not load configuration map: none"));
  // Activating a map by name needs no sample, but unlike a sample it brings in no texts.
  EXPECT_TRUE(buffer->LoadActualConfigurationMap("cmap"));
  EXPECT_TRUE(log.capture.contains("Successfully loaded configuration map: cmap"));
  double value = 0.0;
  EXPECT_TRUE(buffer->get_ConfigurationMap_Value(2, 2, &value));
  EXPECT_EQ(value, 2.0);
  // No information map is active yet: the number alone.
  EXPECT_EQ(buffer->get_TextInformation(2, 2), (std::list<std::string>{"2"}));
}

}  // namespace
}  // namespace vyx
