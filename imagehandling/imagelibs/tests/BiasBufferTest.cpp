// Bias slots: loading from files, storing copies, selecting and subtracting.
#include <gtest/gtest.h>
#include <hux/hux.h>

#include <memory>
#include <string>

#include "FitsFiles.h"
#include "vyx/testsupport/TestLogger.h"
#include "vyx/BiasBuffer.h"
#include "vyx/HuxHandles.h"

namespace vyx {
namespace {

using ImagePtr = HuxImagePtr;

// Every pixel gets the same value, so a test can read back one position and know what the others
// held.
ImagePtr filled(int width, int height, double value) {
  ImagePtr image(hux_image_new(width, height, HUX_TYPE_FLOAT));
  hux_image_fill(image.get(), value);
  return image;
}

// Each test runs on a new fixture object, so its slots start empty. The buffer keeps a pointer to
// the logger; log is declared before bias and therefore destroyed after it, which keeps that
// pointer valid for the buffer's whole life.
class BiasBufferTest : public ::testing::Test {
 protected:
  BiasBufferTest() { bias.set_logger(&log.logger); }

  test::TestLogger log;
  test::FitsFiles files;
  BiasBuffer bias;
};

TEST_F(BiasBufferTest, FiveSlotsFillInOrderAndNameThemselves) {
  ImagePtr image = filled(3, 2, 1.0);
  // An empty name asks for the default one, "slot_" plus the index counted from 1: slot 0 becomes
  // "slot_1".
  for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(bias.StoreHUXAsBiasImageInFreeSlot(image.get(), ""), slot);
  EXPECT_EQ(bias.StoreHUXAsBiasImageInFreeSlot(image.get(), ""), -1);
  EXPECT_EQ(bias.get_SlotName(0), "slot_1");
  EXPECT_EQ(bias.get_SlotName(4), "slot_5");
  // Copies: the caller's image stays its own.
  EXPECT_NE(bias.get_Image(0), image.get());

  // All five slots are taken here, so this also shows that storing by number replaces an occupied
  // slot.
  ASSERT_TRUE(bias.StoreHUXAsBiasImageInSlot(image.get(), "", 2));
  EXPECT_EQ(bias.get_SlotName(2), "slot_3");
  ASSERT_TRUE(bias.StoreHUXAsBiasImageInSlot(image.get(), "flat", 2));
  EXPECT_EQ(bias.get_SlotName(2), "flat");
  EXPECT_TRUE(log.capture.contains("Storing HUX image as bias image"));
}

TEST_F(BiasBufferTest, SlotNumbersOutOfRangeTouchNothing) {
  ImagePtr image = filled(3, 2, 1.0);
  // The two numbers directly outside the valid range 0..4.
  for (int slot : {-1, 5}) {
    EXPECT_EQ(bias.get_Image(slot), nullptr);
    EXPECT_EQ(bias.get_SlotName(slot), "");
    EXPECT_FALSE(bias.StoreHUXAsBiasImageInSlot(image.get(), "x", slot));
    EXPECT_FALSE(bias.LoadBiasFileInSlot(files.image(), slot));
    EXPECT_FALSE(bias.SubtractBiasImage(image.get(), slot));
    // There is no result to check; the call only has to return normally.
    bias.ClearSelected(slot);
  }
  // The constructor argument sets the number of slots. This buffer gets no logger, so storing must
  // work without one.
  BiasBuffer two(2);
  EXPECT_EQ(two.StoreHUXAsBiasImageInFreeSlot(image.get(), ""), 0);
  EXPECT_EQ(two.StoreHUXAsBiasImageInFreeSlot(image.get(), ""), 1);
  EXPECT_EQ(two.StoreHUXAsBiasImageInFreeSlot(image.get(), ""), -1);
}

TEST_F(BiasBufferTest, NullImageIsRefused) {
  EXPECT_FALSE(bias.StoreHUXAsBiasImageInSlot(nullptr, "x", 0));
  EXPECT_TRUE(log.capture.contains("Storing HUX image as bias image failed: input HUX image is NULL!"));
  // All slots are free, so -1 also reports a refused image, not just a full buffer.
  EXPECT_EQ(bias.StoreHUXAsBiasImageInFreeSlot(nullptr, "x"), -1);
}

TEST_F(BiasBufferTest, FilesLoadIntoSlotsNamedAfterTheFile) {
  const std::string path = files.image();
  ASSERT_TRUE(bias.LoadBiasFileInSlot(path, 1));
  EXPECT_EQ(bias.get_SlotName(1), "image.fits");
  EXPECT_EQ(hux_image_get_size_x(bias.get_Image(1)), 4);
  EXPECT_TRUE(log.capture.contains("Loading bias data file: " + path));
  // Slot 1 is occupied and slot 0 is not, so the search for a free slot yields 0.
  EXPECT_EQ(bias.LoadBiasFileInFreeSlot(path), 0);

  // A cube or a missing file leaves the slot as it was; another image replaces and renames it.
  EXPECT_FALSE(bias.LoadBiasFileInSlot(files.cube(), 1));
  EXPECT_EQ(bias.get_SlotName(1), "image.fits");
  const std::string missing = files.dir.file("none.fits");
  EXPECT_FALSE(bias.LoadBiasFileInSlot(missing, 1));
  EXPECT_TRUE(log.capture.contains("Error loading bias data file: " + missing));
  EXPECT_EQ(bias.get_SlotName(1), "image.fits");
  // This image is 2 pixels wide where the first was 4, so the width proves that the slot's content
  // was replaced.
  const std::string other = files.write("other.fits", test::MakeImage(-32, {2, 2}));
  ASSERT_TRUE(bias.LoadBiasFileInSlot(other, 1));
  EXPECT_EQ(bias.get_SlotName(1), "other.fits");
  EXPECT_EQ(hux_image_get_size_x(bias.get_Image(1)), 2);
  // Slots 2 to 4 are still free, so this -1 comes from the failed load.
  EXPECT_EQ(bias.LoadBiasFileInFreeSlot(missing), -1);
}

TEST_F(BiasBufferTest, SubtractionNeedsASlotImageOfTheSameSize) {
  ImagePtr bias_image = filled(3, 2, 1.5);
  ASSERT_TRUE(bias.StoreHUXAsBiasImageInSlot(bias_image.get(), "b", 0));
  ImagePtr source = filled(3, 2, 10.0);
  ASSERT_TRUE(bias.SubtractBiasImage(source.get(), 0));
  // Subtraction works in place: 10.0 - 1.5 = 8.5. These values are exact in binary, so plain
  // equality holds. Positions count from 1, which makes (3, 2) the last pixel.
  EXPECT_EQ(hux_image_get(source.get(), 3, 2, nullptr), 8.5);

  EXPECT_FALSE(bias.SubtractBiasImage(source.get(), 1));  // free slot
  // 2 x 3 has the same six pixels as 3 x 2, so comparing pixel counts would not be enough; width
  // and height must each match.
  ImagePtr other_size = filled(2, 3, 10.0);
  EXPECT_FALSE(bias.SubtractBiasImage(other_size.get(), 0));
  EXPECT_EQ(hux_image_get(other_size.get(), 1, 1, nullptr), 10.0);
  EXPECT_FALSE(bias.SubtractBiasImage(nullptr, 0));
  // Still 8.5: the refused calls did not subtract a second time.
  EXPECT_EQ(hux_image_get(source.get(), 1, 1, nullptr), 8.5);
}

TEST_F(BiasBufferTest, ClearingEmptiesSlotsAndNames) {
  ImagePtr image = filled(3, 2, 1.0);
  bias.StoreHUXAsBiasImageInFreeSlot(image.get(), "a");
  bias.StoreHUXAsBiasImageInFreeSlot(image.get(), "b");
  bias.ClearSelected(0);
  EXPECT_EQ(bias.get_Image(0), nullptr);
  EXPECT_EQ(bias.get_SlotName(0), "");
  EXPECT_EQ(bias.get_SlotName(1), "b");
  // Slot 0 is free again and comes before the untouched slots 2 to 4, so it is reused first.
  EXPECT_EQ(bias.StoreHUXAsBiasImageInFreeSlot(image.get(), "c"), 0);
  bias.ClearAll();
  for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(bias.get_Image(slot), nullptr);
}

}  // namespace
}  // namespace vyx
