// Property lists: typing of header cards, typed access and list editing.
#include "HuxTestSupport.hpp"

#include <vyx/testsupport/FitsTestWriter.h>
#include <vyx/testsupport/TempDir.h>

#include <gtest/gtest.h>

#include <string>

using namespace huxtest;
using vyx::test::FitsImage;
using vyx::test::FitsKeyword;

namespace {

// Exercises property lists that come from FITS headers and lists built in memory. Two tests write
// a file into the fixture's temporary directory and load one header by its number, so the property
// types follow from the cards. The other two append properties directly and check lookup, errors
// and editing. A getter that fails returns zero or null and records an error, and zero can also be
// a real value, so the recorded error is cleared before a test and between checks that read it.
class PropertyListTest : public ::testing::Test {
 protected:
  void SetUp() override { hux_error_reset(); }
  vyx::test::TempDir dir{"hux-plist"};
};

TEST_F(PropertyListTest, CardsAreTypedByTheirValues) {
  FitsImage image;
  image.axes = {2, 2};
  image.values = {1, 2, 3, 4};
  // A FITS card has 80 characters, so this text must be spread over CONTINUE cards and joined
  // again into one property on loading.
  const std::string longText(100, 'x');
  image.keywords = {{"FLAG", true, "a flag"},        {"COUNT", 42},
                    {"HUGE", 5000000000LL},          {"RATIO", 0.25},
                    {"OBJECT", "O'Brien  "},         {"LONGTEXT", longText},
                    {"UNSET", FitsKeyword::Value{}}, {"COMMENT", "first comment"},
                    {"HISTORY", "step one"},         {"OBS DET CHIP NAME", "chip 7"}};
  const std::string path = dir.file("keys.fits");
  vyx::test::WriteFitsImage(path, image);

  // Header 0 is the primary one, the place where a SIMPLE card is found.
  ListPtr list(hux_propertylist_load(path.c_str(), 0));
  ASSERT_NE(list, nullptr) << hux_error_get_message();
  EXPECT_EQ(hux_propertylist_get_type(list.get(), "SIMPLE"), HUX_TYPE_BOOL);
  EXPECT_EQ(hux_propertylist_get_type(list.get(), "FLAG"), HUX_TYPE_BOOL);
  EXPECT_EQ(hux_propertylist_get_bool(list.get(), "FLAG"), 1);
  EXPECT_STREQ(hux_propertylist_get_comment(list.get(), "FLAG"), "a flag");
  EXPECT_EQ(hux_propertylist_get_type(list.get(), "COUNT"), HUX_TYPE_INT);
  EXPECT_EQ(hux_propertylist_get_int(list.get(), "COUNT"), 42);
  EXPECT_EQ(hux_propertylist_get_double(list.get(), "COUNT"), 42.0);  // numbers convert to double
  // 5000000000 is above the int limit of 2147483647, so the card gets the wider type, while 42
  // stays int.
  EXPECT_EQ(hux_propertylist_get_type(list.get(), "HUGE"), HUX_TYPE_LONG_LONG);
  EXPECT_EQ(hux_propertylist_get_long_long(list.get(), "HUGE"), 5000000000LL);
  EXPECT_EQ(hux_propertylist_get_type(list.get(), "RATIO"), HUX_TYPE_DOUBLE);
  EXPECT_EQ(hux_propertylist_get_double(list.get(), "RATIO"), 0.25);
  // Trailing blanks carry no meaning in a FITS string and are dropped. The quote is stored doubled
  // in the card and comes back single.
  EXPECT_STREQ(hux_propertylist_get_string(list.get(), "OBJECT"), "O'Brien");
  EXPECT_EQ(std::string(hux_propertylist_get_string(list.get(), "LONGTEXT")), longText);
  // A card without a value still becomes a property, typed as a string.
  EXPECT_EQ(hux_propertylist_get_type(list.get(), "UNSET"), HUX_TYPE_STRING);
  EXPECT_STREQ(hux_propertylist_get_string(list.get(), "HISTORY"), "step one");
  bool commentFound = false;  // cfitsio writes COMMENT cards of its own before ours
  // Several cards share this name, so the loop walks the list by 0-based index and matches the
  // text as well.
  for (hux_size i = 0; i < hux_propertylist_get_size(list.get()); ++i) {
    const hux_property* property = hux_propertylist_get(list.get(), i);
    // The name is compared first, so && keeps cards of other names, numeric ones included, from
    // being asked for a string.
    commentFound |= std::string(hux_property_get_name(property)) == "COMMENT" &&
                    std::string(hux_property_get_string(property)) == "first comment";
  }
  EXPECT_TRUE(commentFound);
  // A name this long with blanks is stored by the HIERARCH convention; the property is found under
  // the name without that prefix.
  EXPECT_STREQ(hux_propertylist_get_string(list.get(), "OBS DET CHIP NAME"), "chip 7");
  // END and CONTINUE are part of the header's structure and must not appear as properties.
  EXPECT_FALSE(hux_propertylist_has(list.get(), "END"));
  EXPECT_FALSE(hux_propertylist_has(list.get(), "CONTINUE"));

  // Cards stay in file order.
  EXPECT_STREQ(hux_property_get_name(hux_propertylist_get(list.get(), 0)), "SIMPLE");
  EXPECT_STREQ(hux_property_get_name(hux_propertylist_get(list.get(), 1)), "BITPIX");
}

TEST_F(PropertyListTest, CompressedImageShowsItsTableHeader) {
  FitsImage image;
  image.bitpix = 32;
  image.axes = {4, 4, 2};
  // The ramp length must match the axes: 4 * 4 * 2 = 32 pixels.
  image.values = vyx::test::Ramp(32);
  image.compression = vyx::test::FitsCompression::Rice;
  const std::string path = dir.file("packed.fits");
  vyx::test::WriteFitsImage(path, image);
  // A compressed image is stored as a binary table, which cannot be the primary header, so it sits
  // in header 1 and header 2 does not exist.
  ListPtr list(hux_propertylist_load(path.c_str(), 1));
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(hux_propertylist_get_string(list.get(), "XTENSION"), "BINTABLE");
  EXPECT_EQ(hux_propertylist_get_bool(list.get(), "ZIMAGE"), 1);
  EXPECT_EQ(hux_propertylist_get_int(list.get(), "ZBITPIX"), 32);
  EXPECT_EQ(hux_propertylist_get_int(list.get(), "ZNAXIS"), 3);
  EXPECT_EQ(hux_propertylist_get_int(list.get(), "ZNAXIS3"), 2);
  // This is the table's own axis count, row length by number of rows. The cards with a leading Z
  // describe the image before compression, which had 3 axes.
  EXPECT_EQ(hux_propertylist_get_int(list.get(), "NAXIS"), 2);
  EXPECT_EQ(hux_propertylist_load(path.c_str(), 2), nullptr);
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_DATA_NOT_FOUND);
}

TEST_F(PropertyListTest, MissingOrMistypedKeysReadAsZeroAndRecordAnError) {
  ListPtr list(hux_propertylist_new());
  hux_propertylist_append_string(list.get(), "NAME", "x");
  hux_propertylist_append_double(list.get(), "REAL", 2.5);
  EXPECT_EQ(hux_propertylist_get_double(list.get(), "MISSING"), 0.0);
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_DATA_NOT_FOUND);
  // Without this reset the next check of the code would pass on the error left by the call before.
  hux_error_reset();
  EXPECT_EQ(hux_propertylist_get_string(list.get(), "MISSING"), nullptr);
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_DATA_NOT_FOUND);
  hux_error_reset();
  EXPECT_EQ(hux_propertylist_get_int(list.get(), "NAME"), 0);
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_TYPE_MISMATCH);
  hux_error_reset();
  EXPECT_EQ(hux_propertylist_get_int(list.get(), "REAL"), 0);  // no silent truncation of reals
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_TYPE_MISMATCH);
  hux_error_reset();
  hux_propertylist_append_long_long(list.get(), "BIG", 1LL << 40);
  // The low 32 bits of 2^40 are zero, so a cut-down value would read 0 as well; the error code on
  // the next line is what proves the refusal.
  EXPECT_EQ(hux_propertylist_get_int(list.get(), "BIG"), 0);  // beyond int
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_TYPE_MISMATCH);
  EXPECT_EQ(hux_propertylist_has(list.get(), "MISSING"), 0);
}

TEST_F(PropertyListTest, EditingKeepsOrderAndNames) {
  ListPtr list(hux_propertylist_new());
  hux_propertylist_append_int(list.get(), "A", 1);
  hux_propertylist_append_string(list.get(), "COMMENT", "one");
  hux_propertylist_append_string(list.get(), "COMMENT", "two");
  hux_propertylist_update_double(list.get(), "A", 1.5);  // takes the new type
  hux_propertylist_update_int(list.get(), "B", 7);       // appended
  // The update of A changes the entry instead of adding one and B goes to the end, giving A,
  // COMMENT, COMMENT, B.
  EXPECT_EQ(hux_propertylist_get_size(list.get()), 4);
  EXPECT_EQ(hux_propertylist_get_type(list.get(), "A"), HUX_TYPE_DOUBLE);
  EXPECT_STREQ(hux_property_get_name(hux_propertylist_get(list.get(), 3)), "B");
  ListPtr copy(hux_propertylist_duplicate(list.get()));
  // Erasing takes out both entries of the name and returns their number. The duplicate made before
  // keeps its four.
  EXPECT_EQ(hux_propertylist_erase(list.get(), "COMMENT"), 2);
  EXPECT_EQ(hux_propertylist_get_size(list.get()), 2);
  EXPECT_EQ(hux_propertylist_get_size(copy.get()), 4);
  EXPECT_EQ(hux_propertylist_get(list.get(), 2), nullptr);
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_ACCESS_OUT_OF_RANGE);
  // Source and target are the same list, so the end must be fixed before copying; a loop that ran
  // to the growing size would not stop. Two entries become four.
  hux_propertylist_append(list.get(), list.get());
  EXPECT_EQ(hux_propertylist_get_size(list.get()), 4);
}

}  // namespace
