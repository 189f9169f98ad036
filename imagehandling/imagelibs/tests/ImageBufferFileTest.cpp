// FITS files and ready images loaded into the image buffer's slots.
#include <gtest/gtest.h>
#include <hux/hux.h>

#include <list>
#include <string>
#include <utility>
#include <vector>

#include "BufferFixture.h"
#include "FitsFiles.h"
#include "SampleBuilder.h"

namespace vyx {
namespace {

// Loads FITS files, a ready image and a stream sample into an image buffer and checks what its
// getters then report. The fixture writes each file on request and returns its path; a successful
// load fills the buffer's slots and raises the signal that the base fixture counts. Image, header,
// table, plane and active map belong to the last load, so several tests load twice to see that
// nothing stale remains. A load that is refused must leave both the shown image and the signal
// count as they were.
class BufferFileTest : public test::BufferFixture {
 protected:
  test::FitsFiles files;
};

TEST_F(BufferFileTest, FileLoadSignalsBeforeItReturns) {
  int seen_width = 0;
  // The handler reads the width inside the signal, so a 4 afterwards shows that the slots were
  // filled before the signal and that it ran within LoadFile.
  buffer->ImageDataAvailableSignal()->connect([&] { seen_width = buffer->get_ImageWidth(); });
  const std::string path = files.image();
  ASSERT_TRUE(buffer->LoadFile(path, 0)) << log.capture.dump();
  EXPECT_EQ(signals, 1);
  EXPECT_EQ(seen_width, 4);
  EXPECT_EQ(buffer->get_ImageHeight(), 3);
  EXPECT_EQ(buffer->get_NumberAxis(), 2);
  EXPECT_EQ(buffer->get_NumberPlanes(), 1);
  // Values rise from 0 along the rows, so (4, 3) is position 2 * 4 + 3 = 11.
  EXPECT_EQ(pixel(4, 3), 11);
  EXPECT_NE(buffer->get_Wcs(), nullptr);
  EXPECT_EQ(hux_propertylist_get_int(buffer->get_PropertyList(), "BITPIX"), 16);
  EXPECT_TRUE(buffer->get_LastSegment());
  EXPECT_TRUE(buffer->get_FirstSegmentReceived());
  EXPECT_TRUE(log.capture.contains("ImageBuffer: Loading data file: " + path));
  EXPECT_EQ(buffer->get_NumberExtensions(), 0);
  EXPECT_EQ(buffer->get_PrimaryHDUInfo().image_width, 4);
}

TEST_F(BufferFileTest, FailedOpenChangesNothing) {
  ASSERT_TRUE(buffer->LoadFile(files.image(), 0));
  // Comparing the pointer later shows that the image was not even replaced by an equal one.
  const hux_image* shown = buffer->get_Image();
  const std::string missing = files.dir.file("missing.fits");
  EXPECT_FALSE(buffer->LoadFile(missing, 0));
  EXPECT_TRUE(log.capture.contains("Error loading data file: " + missing));
  EXPECT_EQ(buffer->get_Image(), shown);
  EXPECT_EQ(signals, 1);
}

// Files of one size and type refill the slots' images in place: each load shows its own values
// and its own undefined pixels, none of the file before.
TEST_F(BufferFileTest, RefilledSlotsShowEachFilesValuesAndMarks) {
  // Positions in blanks count from 0 along the rows: 5 in a 4 x 3 image is pixel (2, 2).
  const auto write = [&](const std::string& name, double start, std::vector<long long> blanks) {
    test::FitsImage image = test::MakeImage(16, {4, 3}, start);
    image.hasBlank = !blanks.empty();
    image.blank = -32768;
    image.blankPixels = std::move(blanks);
    return files.write(name, image);
  };
  const std::string plain = write("plain.fits", 0.0, {});
  const std::string other = write("other.fits", 100.0, {});
  const std::string holed = write("holed.fits", 200.0, {5});
  // The order matters: plain and other each follow holed once, so a rejection mark left over in a
  // reused image would show up.
  for (const std::string& path : {plain, other, holed, plain, holed, other}) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(buffer->LoadFile(path, 0)) << log.capture.dump();
    const double start = path == plain ? 0.0 : path == other ? 100.0 : 200.0;
    int rejected = -1;
    EXPECT_EQ(hux_image_get(buffer->get_Image(), 1, 1, &rejected), start);
    EXPECT_EQ(rejected, 0);
    // An undefined pixel reads as 0 and carries the mark, instead of the 205 that the ramp would
    // put there.
    EXPECT_EQ(hux_image_get(buffer->get_Image(), 2, 2, &rejected), path == holed ? 0.0 : start + 5);
    EXPECT_EQ(rejected, path == holed ? 1 : 0);
    EXPECT_EQ(pixel(4, 3), start + 11);
  }
}

TEST_F(BufferFileTest, CubePlaneIsChosenAndResetWhenOutOfRange) {
  const std::string path = files.cube();
  // Planes count from 0 and plane p starts at 12 p, so plane 3 starts at 36.
  ASSERT_TRUE(buffer->LoadFilePlane(path, 0, 3));
  EXPECT_EQ(buffer->get_CurrentPlane(), 3);
  EXPECT_EQ(buffer->get_NumberPlanes(), 5);
  EXPECT_EQ(buffer->get_NumberAxis(), 3);
  EXPECT_EQ(pixel(1, 1), 36);
  // Five planes end at index 4; 5 falls back to plane 0 and the load still succeeds.
  ASSERT_TRUE(buffer->LoadFilePlane(path, 0, 5));
  EXPECT_EQ(buffer->get_CurrentPlane(), 0);
  EXPECT_EQ(pixel(1, 1), 0);
  ASSERT_TRUE(buffer->LoadFilePlane(path, 0, -1));
  EXPECT_EQ(buffer->get_CurrentPlane(), 0);
}

TEST_F(BufferFileTest, BinaryTableGivesPlaceholderAndTable) {
  // The table sits in HDU 1, behind an empty primary. A one-pixel-wide image stands in for the
  // picture, so get_Image is not null after a table load.
  ASSERT_TRUE(buffer->LoadFile(files.table(), 1));
  EXPECT_TRUE(log.capture.contains("HDU contains binary table"));
  EXPECT_EQ(hux_image_get_size_x(buffer->get_Image()), 1);
  ASSERT_NE(buffer->get_BinaryTable(), nullptr);
  EXPECT_EQ(hux_table_get_nrow(buffer->get_BinaryTable()), 3);
  // The next image file drops the table.
  ASSERT_TRUE(buffer->LoadFile(files.image(), 0));
  EXPECT_EQ(buffer->get_BinaryTable(), nullptr);
}

TEST_F(BufferFileTest, VectorIsShownAsOneRow) {
  ASSERT_TRUE(buffer->LoadFile(files.vector(), 0));
  EXPECT_EQ(buffer->get_ImageWidth(), 6);
  EXPECT_EQ(buffer->get_ImageHeight(), 1);
  EXPECT_EQ(buffer->get_NumberPlanes(), 1);
  EXPECT_EQ(hux_image_get_size_x(buffer->get_Image()), 6);
  EXPECT_EQ(hux_image_get_size_y(buffer->get_Image()), 1);
  // The ramp starts at 10, so the sixth value is 15.
  EXPECT_EQ(pixel(6, 1), 15);
}

TEST_F(BufferFileTest, HeaderOnlyHduLoadsNothing) {
  ASSERT_TRUE(buffer->LoadFile(files.image(), 0));
  const hux_image* shown = buffer->get_Image();
  // HDU 0 has no data; the image in extension 1 is not loaded in its place.
  EXPECT_FALSE(buffer->LoadFile(files.emptyPrimary(), 0));
  EXPECT_EQ(buffer->get_Image(), shown);
  EXPECT_EQ(signals, 1);
}

TEST_F(BufferFileTest, ExtensionsAsOneImage) {
  const std::string path = files.mosaic();
  ASSERT_TRUE(buffer->LoadImageExtensionsAsOne(path)) << log.capture.dump();
  EXPECT_EQ(signals, 1);
  // Each cell takes the largest width and height, 100 x 120, and three images side by side make
  // 300 x 120.
  EXPECT_EQ(buffer->get_ImageWidth(), 300);
  EXPECT_EQ(buffer->get_ImageHeight(), 120);
  EXPECT_EQ(buffer->get_NumberAxis(), 2);
  // The second cell starts at column 101; its 60-wide image is centred with a margin of 20, so its
  // first column is 121.
  EXPECT_EQ(pixel(121, 1), 2);
  EXPECT_EQ(buffer->get_NumberExtensions(), 4);
  // Only the 1-D image extension is listed as invalid; the table in HDU 3 is not.
  EXPECT_EQ(buffer->get_invalid_image_hdus(), std::list<int>{4});
  ASSERT_NE(buffer->get_FitsExtensionInfo(1), nullptr);
  EXPECT_EQ(buffer->get_FitsExtensionInfo(1)->extensionName, "SCI");
  EXPECT_EQ(buffer->get_FitsExtensionInfo(5), nullptr);
}

TEST_F(BufferFileTest, ReadyImageIsTakenOver) {
  ASSERT_TRUE(buffer->LoadFile(files.image(), 0));
  const hux_image* shown = buffer->get_Image();
  EXPECT_FALSE(buffer->LoadHUXImage(nullptr));
  EXPECT_TRUE(log.capture.contains("Error loading HUX image"));
  EXPECT_EQ(buffer->get_Image(), shown);
  EXPECT_EQ(signals, 1);

  // A raw pointer, because the buffer takes the image over and shows this very object; the test
  // must not delete it.
  hux_image* image = hux_image_new(7, 5, HUX_TYPE_DOUBLE);
  hux_image_set(image, 7, 5, 42.0);
  ASSERT_TRUE(buffer->LoadHUXImage(image));
  EXPECT_EQ(signals, 2);
  EXPECT_EQ(buffer->get_Image(), image);
  EXPECT_EQ(buffer->get_ImageWidth(), 7);
  EXPECT_EQ(buffer->get_ImageHeight(), 5);
  EXPECT_EQ(buffer->get_NumberPlanes(), 1);
  EXPECT_EQ(buffer->get_NumberAxis(), 2);
  // The file loaded before had world coordinates, which must not outlive its image.
  EXPECT_EQ(buffer->get_Wcs(), nullptr);
  EXPECT_EQ(pixel(7, 5), 42.0);
}

TEST_F(BufferFileTest, FileLoadEndsTheActiveMaps) {
  test::FitsImage map = test::MakeImage(32, {2, 1}, 1.0);
  test::WriteFitsImage(files.dir.file("m.fits"), map);
  buffer->LoadConfigurationMaps(files.dir.path());
  ASSERT_TRUE(buffer->LoadActualConfigurationMap("m"));
  double value = 0.0;
  EXPECT_TRUE(buffer->get_ConfigurationMap_Value(2, 1, &value));
  ASSERT_TRUE(buffer->LoadFile(files.image(), 0));
  // The same look-up succeeded before the file load, so the load itself dropped the active map.
  EXPECT_FALSE(buffer->get_ConfigurationMap_Value(2, 1, &value));
}

TEST_F(BufferFileTest, SamplesAndFilesShareTheSlots) {
  ASSERT_TRUE(buffer->LoadFile(files.image(), 0));
  // Size and pixel type both change here and change back with the next file, so the slots cannot
  // simply be refilled in place.
  buffer->ProcessDataSample(test::Sample(test::Image2D(UINT8, 2, 2), test::Bytes(std::vector<uint8_t>{1, 2, 3, 4})));
  EXPECT_EQ(buffer->get_ImageWidth(), 2);
  EXPECT_EQ(pixel(2, 2), 4);
  ASSERT_TRUE(buffer->LoadFile(files.image(), 0));
  EXPECT_EQ(pixel(4, 3), 11);
  // After this the getters must cope with an empty buffer: pixel values read as 0 and object
  // detection returns null.
  buffer->FreeResources();
  EXPECT_EQ(buffer->get_Image(), nullptr);
  int rejected = 0;
  EXPECT_EQ(buffer->get_PixelValue(1, 1, &rejected), 0.0);
  EXPECT_EQ(buffer->get_CircularObjects(2.0), nullptr);
}

}  // namespace
}  // namespace vyx
