// Files whose headers cannot be trusted (written byte by byte), headers read in one pass, and
// real pixels that are infinite.
#include "HuxTestSupport.hpp"

#include <vyx/testsupport/FitsTestWriter.h>
#include <vyx/testsupport/TempDir.h>

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace huxtest;
using vyx::test::FitsCard;
using vyx::test::FitsData;
using vyx::test::FitsHeader;
using vyx::test::FitsImage;

namespace {

// The library keeps its last error code between calls, so each test starts from a reset one. Every
// write goes to the same file name, so a test must finish loading one file before it writes the
// next.
class HostileFitsTest : public ::testing::Test {
 protected:
  void SetUp() override { hux_error_reset(); }
  std::string write(const std::string& bytes) {
    const std::string path = dir.file("hostile.fits");
    vyx::test::WriteFitsBytes(path, bytes);
    return path;
  }
  vyx::test::TempDir dir{"hux-hostile"};
};

// Values are passed as text so that a test can declare something that is not a number. NAXIS
// follows from the length of axes, and an empty list gives NAXIS = 0, a header without data. The
// extra cards come after the axes, where FITS expects PCOUNT and GCOUNT.
std::string Header(const std::string& first, const std::string& bitpix, const std::vector<std::string>& axes,
                   const std::vector<std::string>& extra = {}) {
  std::vector<std::string> cards = {first, FitsCard("BITPIX", bitpix), FitsCard("NAXIS", std::to_string(axes.size()))};
  for (std::size_t i = 0; i < axes.size(); ++i) cards.push_back(FitsCard("NAXIS" + std::to_string(i + 1), axes[i]));
  cards.insert(cards.end(), extra.begin(), extra.end());
  return FitsHeader(cards);
}

// A primary header opens with SIMPLE and an extension with XTENSION, so these serve as the first
// card given to Header.
const std::string SIMPLE = FitsCard("SIMPLE", "T");
const std::string IMAGE = FitsCard("XTENSION", "'IMAGE   '");
// One full FITS block of 2880 bytes, which as 8-bit data reads as 2880 pixels of value 2.
const std::string BLOCK = FitsData(std::string(2880, '\x02'));

// Declared data beyond the file's end is refused before anything is allocated for it.
TEST_F(HostileFitsTest, DataDeclaredBeyondTheFileIsRefused) {
  // At one byte a pixel this declares 65536 * 65536 = 4294967296 bytes, a product that would wrap
  // to 0 in 32 bits.
  const std::string image = write(Header(SIMPLE, "8", {"65536", "65536"}) + BLOCK);
  EXPECT_EQ(hux_image_load(image.c_str(), HUX_TYPE_UNSPECIFIED, 0, 0), nullptr);
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_BAD_FILE_FORMAT);
  EXPECT_NE(std::string(hux_error_get_message()).find("the file holds 2880 after its header"), std::string::npos)
      << hux_error_get_message();

  const std::string vector = write(Header(SIMPLE, "8", {"300000000"}) + BLOCK);
  EXPECT_EQ(hux_vector_load(vector.c_str(), 0), nullptr);
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_BAD_FILE_FORMAT);

  // The primary header has no data, so the table is extension 1. It declares 8 * 50000000 =
  // 400000000 bytes. Its one column of 8 characters matches the row width, which leaves the size
  // as the only thing wrong.
  const std::string table =
      write(Header(SIMPLE, "8", {}) +
            Header(FitsCard("XTENSION", "'BINTABLE'"), "8", {"8", "50000000"},
                   {FitsCard("PCOUNT", "0"), FitsCard("GCOUNT", "1"), FitsCard("TFIELDS", "1"), FitsCard("TFORM1", "'8A'")}) +
            BLOCK);
  // The vector load left the same code that is expected below, so without this reset a table load
  // that set no error would still pass.
  hux_error_reset();
  EXPECT_EQ(hux_table_load(table.c_str(), 1, 0), nullptr);
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_BAD_FILE_FORMAT);

  // The same layout with all its data loads.
  const std::string whole = write(Header(SIMPLE, "8", {"40", "72"}) + BLOCK);
  ImagePtr loaded(hux_image_load(whole.c_str(), HUX_TYPE_UNSPECIFIED, 0, 0));
  ASSERT_NE(loaded, nullptr) << hux_error_get_message();
  // 40 * 72 = 2880 uses up the block exactly, so this last pixel is also the last byte of data. A
  // size check that is off by one would refuse the file.
  EXPECT_EQ(pixel(loaded.get(), 40, 72), 2);
}

// An extension with a damaged header is counted and left out; the walk goes on after it.
TEST_F(HostileFitsTest, DamagedExtensionHeadersHideNothingAfterThem) {
  const std::string good = Header(IMAGE, "16", {"2", "2"}, {FitsCard("PCOUNT", "0"), FitsCard("GCOUNT", "1")}) +
                           FitsData(std::string(8, '\x01'));
  // Without a usable BITPIX the header does not give the length of its data. Two blocks follow it,
  // so the next header can't be found by assuming that the data fill a single block.
  const std::string damaged = Header(IMAGE, "'abc'", {"2", "2"}) + BLOCK + BLOCK;
  const std::string last = Header(IMAGE, "16", {"3", "1"},
                                  {FitsCard("PCOUNT", "0"), FitsCard("GCOUNT", "1"), FitsCard("EXTNAME", "'LAST'")}) +
                           FitsData(std::string(6, '\x01'));
  const std::string path = write(Header(SIMPLE, "8", {}) + good + damaged + last);

  // This count leaves out the primary HDU, while the array below includes it: 3 extensions, but 4
  // headers, with the index equal to the HDU number.
  EXPECT_EQ(hux_fits_count_extensions(path.c_str()), 3);
  hux_size count = 0;
  hux_propertylist** headers = hux_fits_load_headers(path.c_str(), &count);
  ASSERT_NE(headers, nullptr);
  ASSERT_EQ(count, 4);
  EXPECT_NE(headers[1], nullptr);
  // The damaged HDU keeps its place as a null entry, so the ones after it keep their numbers.
  // Callers must check each entry before using it.
  EXPECT_EQ(headers[2], nullptr);
  ASSERT_NE(headers[3], nullptr);
  EXPECT_STREQ(hux_propertylist_get_string(headers[3], "EXTNAME"), "LAST");
  hux_fits_headers_delete(headers, count);

  // Loading by number follows the same numbering. A damaged header and a number past the end both
  // give null, and only the error code tells them apart.
  EXPECT_EQ(hux_propertylist_load(path.c_str(), 2), nullptr);
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_BAD_FILE_FORMAT);
  ListPtr after(hux_propertylist_load(path.c_str(), 3));
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(hux_propertylist_get_int(after.get(), "NAXIS1"), 3);
  EXPECT_EQ(hux_propertylist_load(path.c_str(), 4), nullptr);
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_DATA_NOT_FOUND);

  // The text is longer than one FITS block, so it is refused for its content and not for being too
  // short.
  const std::string text = dir.write("text.fits", std::string(3000, 'x'));
  EXPECT_EQ(hux_fits_load_headers(text.c_str(), &count), nullptr);
  // The count still held 4 from the call above, so a failed load has to set it back to 0.
  EXPECT_EQ(count, 0);
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_BAD_FILE_FORMAT);
  // A file that cannot be read as FITS gives -1, which keeps it apart from a valid file with 0
  // extensions.
  EXPECT_EQ(hux_fits_count_extensions(text.c_str()), -1);
}

// Several HDUs from one opening, in order, with null for those that do not load.
TEST_F(HostileFitsTest, LoadEachHandsOverEveryListedHdu) {
  FitsImage first;
  first.bitpix = 16;
  first.axes = {2, 1};
  first.values = {1, 2};
  FitsImage second = first;
  second.bitpix = -32;
  second.values = {3.5, 4.5};
  const std::string path = dir.file("each.fits");
  vyx::test::FitsTestWriter(path).addImage(first).addImage(second).addImage(FitsImage()).close();

  struct Seen {
    std::vector<hux_size> indices;
    std::vector<double> firsts;
  } seen;
  // The file has HDUs 0 to 2. The third, a default FitsImage, is expected to give no image, and 7
  // lies past the end.
  const hux_size hdus[] = {0, 1, 2, 7};
  hux_image_load_each(
      path.c_str(), HUX_TYPE_UNSPECIFIED, 0, hdus, 4,
      [](void* context, hux_size i, hux_image* image) {
        auto* record = static_cast<Seen*>(context);
        record->indices.push_back(i);
        // No pixel in the file is negative, so -1 can only mean that no image was handed over.
        record->firsts.push_back(image != nullptr ? pixel(image, 1, 1) : -1.0);
        // The callback owns the image it receives, and must read the pixel before deleting it.
        hux_image_delete(image);
      },
      &seen);
  EXPECT_EQ(seen.indices, (std::vector<hux_size>{0, 1, 2, 3}));
  EXPECT_EQ(seen.firsts, (std::vector<double>{1.0, 3.5, -1.0, -1.0}));
}

// Infinite pixels of a real HDU are values; NaN is rejected.
TEST_F(HostileFitsTest, InfinitiesStayValues) {
  const double inf = std::numeric_limits<double>::infinity();
  for (int bitpix : {-32, -64}) {
    SCOPED_TRACE(bitpix);
    FitsImage image;
    image.bitpix = bitpix;
    image.axes = {4, 1};
    image.values = {1.0, inf, -inf, std::numeric_limits<double>::quiet_NaN()};
    const std::string path = dir.file("inf.fits");
    vyx::test::WriteFitsImage(path, image);
    ImagePtr loaded(hux_image_load(path.c_str(), HUX_TYPE_UNSPECIFIED, 0, 0));
    ASSERT_NE(loaded, nullptr);
    // Starting from -1, which is neither answer, shows whether the call really sets the flag.
    int rejected = -1;
    EXPECT_EQ(hux_image_get(loaded.get(), 2, 1, &rejected), inf);
    EXPECT_EQ(rejected, 0);
    EXPECT_EQ(hux_image_get(loaded.get(), 3, 1, &rejected), -inf);
    EXPECT_EQ(rejected, 0);
    // Only the flag is checked here, since NaN compares unequal even to itself.
    hux_image_get(loaded.get(), 4, 1, &rejected);
    EXPECT_EQ(rejected, 1);
    // A count of 1 confirms that the NaN is the only rejected pixel and that neither infinity was
    // marked.
    EXPECT_EQ(hux_image_count_rejected(loaded.get()), 1);
  }
}

}  // namespace
