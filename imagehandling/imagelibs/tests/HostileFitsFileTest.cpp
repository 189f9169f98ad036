// FITS files whose headers cannot be trusted, written byte by byte: declared sizes far beyond
// the file, truncated data, layouts without a size and damaged extension headers. Each is refused
// (or the damaged part left out) with a log line, within a small, fixed memory budget. Run under
// ASan.
#include <gtest/gtest.h>
#include <hux/hux.h>

#include <list>
#include <ostream>
#include <string>
#include <vector>

#include "BufferFixture.h"
#include "vyx/testsupport/FitsTestWriter.h"
#include "vyx/testsupport/MemoryUse.h"
#include "vyx/testsupport/TempDir.h"

namespace vyx {
namespace {

using test::FitsCard;
using test::FitsData;
using test::FitsHeader;

std::string Primary(const std::string& bitpix, const std::vector<std::string>& axes) {
  std::vector<std::string> cards = {FitsCard("SIMPLE", "T"), FitsCard("BITPIX", bitpix),
                                    FitsCard("NAXIS", std::to_string(axes.size()))};
  for (std::size_t i = 0; i < axes.size(); ++i) cards.push_back(FitsCard("NAXIS" + std::to_string(i + 1), axes[i]));
  return FitsHeader(cards);
}

std::string EmptyPrimary() { return Primary("8", {}); }

std::string Table(const std::string& row_bytes, const std::string& rows, const std::string& form) {
  return FitsHeader({FitsCard("XTENSION", "'BINTABLE'"), FitsCard("BITPIX", "8"), FitsCard("NAXIS", "2"),
                     FitsCard("NAXIS1", row_bytes), FitsCard("NAXIS2", rows), FitsCard("PCOUNT", "0"),
                     FitsCard("GCOUNT", "1"), FitsCard("TFIELDS", "1"), FitsCard("TTYPE1", "'VALUE'"),
                     FitsCard("TFORM1", form)});
}

// A 16-bit image extension whose pixels all hold value (below 256).
std::string ImageExtension(int width, int height, int value, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> cards = {FitsCard("XTENSION", "'IMAGE   '"),
                                    FitsCard("BITPIX", "16"),
                                    FitsCard("NAXIS", "2"),
                                    FitsCard("NAXIS1", std::to_string(width)),
                                    FitsCard("NAXIS2", std::to_string(height)),
                                    FitsCard("PCOUNT", "0"),
                                    FitsCard("GCOUNT", "1")};
  cards.insert(cards.end(), extra.begin(), extra.end());
  std::string pixels;
  for (int i = 0; i < width * height; ++i) pixels += std::string(1, '\0') + static_cast<char>(value);
  return FitsHeader(cards) + FitsData(pixels);
}

const std::string ONE_BLOCK = FitsData(std::string(2880, '\x01'));

struct HostileFile {
  const char* name;
  std::string bytes;
  int position;
  const char* reason;  // the refusal's own reason, which the error line ends with
};

void PrintTo(const HostileFile& c, std::ostream* os) { *os << c.name; }

const HostileFile HOSTILE_FILES[] = {
    {"ImageBeyondThePixelCap", Primary("8", {"65536", "65536"}) + ONE_BLOCK, 0,
     "Image size 65536 x 65536 is out of range"},
    {"HeightBeyond32Bits", Primary("8", {"64", "4294967297"}) + ONE_BLOCK, 0,
     "Image size 64 x 4294967297 is out of range"},
    {"CubeWidthBeyond32Bits", Primary("8", {"4294967296", "1", "2"}) + ONE_BLOCK, 0,
     "Image size 4294967296 x 1 is out of range"},
    {"ImageUnderTheCapBeyondTheFile", Primary("-64", {"6000", "6000"}) + ONE_BLOCK, 0,
     "the HDU declares 288000000 data bytes, the file holds 2880 after its header"},
    {"CubePlaneBeyondTheFile", Primary("16", {"4000", "4000", "100"}) + ONE_BLOCK, 0,
     "the HDU declares 3200000000 data bytes, the file holds 2880 after its header"},
    {"VectorBeyondTheFile", Primary("8", {"30000000"}) + ONE_BLOCK, 0,
     "the HDU declares 30000000 data bytes, the file holds 2880 after its header"},
    {"TruncatedImage", Primary("-32", {"100", "100"}) + ONE_BLOCK, 0,
     "the HDU declares 40000 data bytes, the file holds 2880 after its header"},
    {"ImageWithoutHeight",
     FitsHeader(
         {FitsCard("SIMPLE", "T"), FitsCard("BITPIX", "-32"), FitsCard("NAXIS", "2"), FitsCard("NAXIS1", "100")}) +
         ONE_BLOCK,
     0, "HDU 0 has a damaged header"},
    {"TableRowsBeyondTheFile", EmptyPrimary() + Table("4", "20000000", "'1J'") + ONE_BLOCK, 1,
     "the HDU declares 80000000 data bytes, the file holds 2880 after its header"},
    {"TextRowsBeyondTheFile", EmptyPrimary() + Table("8", "5000000", "'8A'") + ONE_BLOCK, 1,
     "the HDU declares 40000000 data bytes, the file holds 2880 after its header"},
    {"TableOf2To31Rows", EmptyPrimary() + Table("4", "2147483648", "'1J'") + ONE_BLOCK, 1,
     "the HDU declares 8589934592 data bytes, the file holds 2880 after its header"},
};

class HostileFileTest : public test::BufferFixture, public ::testing::WithParamInterface<HostileFile> {
 protected:
  test::TempDir dir{"hostile-fits"};
};

// Refused on every path: the result, the log line with the refusal's own reason (not the text of
// an earlier, unrelated error), no signal and nothing shown.
TEST_P(HostileFileTest, RefusedWithItsReasonWithinAFixedMemoryBudget) {
  const HostileFile& c = GetParam();
  const std::string path = dir.file("hostile.fits");
  test::WriteFitsBytes(path, c.bytes);
  hux_error_set_message("earlier", HUX_ERROR_UNSPECIFIED, "an unrelated earlier failure");

  const long long before = test::PeakResidentBytes();
  const bool loaded = buffer->LoadFile(path, c.position);
  const long long grown = test::PeakResidentBytes() - before;

  EXPECT_LT(grown, 4 * static_cast<long long>(c.bytes.size()) + (32LL << 20));
  // The files have no world coordinates; that is no reason for a refusal.
  for (const test::CapturedLine& line : log.capture.lines()) {
    if (line.level >= log4cplus::ERROR_LOG_LEVEL) {
      EXPECT_EQ(line.message.find("world coordinates"), std::string::npos);
    }
  }
  EXPECT_FALSE(loaded);
  EXPECT_EQ(signals, 0);
  EXPECT_EQ(buffer->get_Image(), nullptr);
  EXPECT_EQ(buffer->get_BinaryTable(), nullptr);
  // A header that cannot be read fails the opening, the rest the loading of the data.
  const bool refused_at_open = std::string(c.reason).find("damaged header") != std::string::npos;
  const std::string error_line =
      (refused_at_open ? "Error loading property list from " : "Error loading data of file: ") + path + " : ";
  std::string logged;
  for (const std::string& line : log.capture.messages()) {
    if (line.find(error_line) != std::string::npos) logged = line;
  }
  EXPECT_NE(logged.find(c.reason), std::string::npos) << log.capture.dump();
  EXPECT_FALSE(log.capture.contains("unrelated earlier failure")) << log.capture.dump();
}

INSTANTIATE_TEST_SUITE_P(AllFiles, HostileFileTest, ::testing::ValuesIn(HOSTILE_FILES),
                         [](const ::testing::TestParamInfo<HostileFile>& param_info) { return param_info.param.name; });

// A damaged extension header hides none of the extensions after it: they are counted by walking
// the headers, the damaged one gets an empty summary and a log line, the rest are listed, load
// from where the walk found them and fill their mosaic cells.
struct DamagedHeader {
  const char* name;
  std::string bytes;
};

void PrintTo(const DamagedHeader& c, std::ostream* os) { *os << c.name; }

const DamagedHeader DAMAGED_HEADERS[] = {
    {"BitpixNotANumber", FitsHeader({FitsCard("XTENSION", "'IMAGE   '"), FitsCard("BITPIX", "'abc'"),
                                     FitsCard("NAXIS", "2"), FitsCard("NAXIS1", "3"), FitsCard("NAXIS2", "3")}) +
                             ONE_BLOCK + ONE_BLOCK},
    {"NoEndCard", std::string(FitsCard("XTENSION", "'IMAGE   '") + FitsCard("BITPIX", "16") + FitsCard("NAXIS", "2"))
                      .append(2880 - 240, ' ')},
    {"NegativeAxis", FitsHeader({FitsCard("XTENSION", "'IMAGE   '"), FitsCard("BITPIX", "16"), FitsCard("NAXIS", "2"),
                                 FitsCard("NAXIS1", "-3"), FitsCard("NAXIS2", "3")}) +
                         ONE_BLOCK},
};

class DamagedExtensionTest : public test::BufferFixture, public ::testing::WithParamInterface<DamagedHeader> {
 protected:
  test::TempDir dir{"damaged-fits"};
};

TEST_P(DamagedExtensionTest, LaterExtensionsAreListedAndLoad) {
  const std::string path = dir.file("damaged.fits");
  test::WriteFitsBytes(path, Primary("16", {"4", "3"}) + FitsData(std::string(24, '\x01')) + ImageExtension(5, 2, 1) +
                                 GetParam().bytes + ImageExtension(6, 2, 3, {FitsCard("EXTNAME", "'LAST    '")}) +
                                 ImageExtension(3, 2, 4));

  ASSERT_TRUE(buffer->LoadFile(path, 0)) << log.capture.dump();
  EXPECT_EQ(buffer->get_NumberExtensions(), 4);
  ASSERT_NE(buffer->get_FitsExtensionInfo(1), nullptr);
  EXPECT_EQ(buffer->get_FitsExtensionInfo(1)->image_width, 5);
  ASSERT_NE(buffer->get_FitsExtensionInfo(2), nullptr);
  EXPECT_EQ(buffer->get_FitsExtensionInfo(2)->extension, "");
  ASSERT_NE(buffer->get_FitsExtensionInfo(3), nullptr);
  EXPECT_EQ(buffer->get_FitsExtensionInfo(3)->extensionName, "LAST");
  EXPECT_EQ(buffer->get_FitsExtensionInfo(3)->image_width, 6);
  EXPECT_TRUE(log.capture.contains("Error loading property list from " + path + " : HDU 2 has a damaged header"))
      << log.capture.dump();

  // The damaged HDU itself is refused with a log line; nothing else changes.
  log.capture.clear();
  EXPECT_FALSE(buffer->LoadFile(path, 2));
  EXPECT_TRUE(log.capture.contains("HDU 2 has a damaged header")) << log.capture.dump();
  EXPECT_EQ(signals, 1);

  // The two after it load with their own pixels.
  for (const int hdu : {3, 4}) {
    SCOPED_TRACE(hdu);
    ASSERT_TRUE(buffer->LoadFile(path, hdu)) << log.capture.dump();
    EXPECT_EQ(buffer->get_ImageWidth(), hdu == 3 ? 6 : 3);
    EXPECT_EQ(pixel(1, 1), hdu);
    EXPECT_EQ(pixel(buffer->get_ImageWidth(), 2), hdu);
  }

  // The mosaic lists the damaged HDU as invalid and fills a cell of 6 x 3 for each of the others.
  ASSERT_TRUE(buffer->LoadImageExtensionsAsOne(path)) << log.capture.dump();
  EXPECT_EQ(buffer->get_invalid_image_hdus(), std::list<int>{2});
  ASSERT_EQ(buffer->get_ImageWidth(), 24);
  EXPECT_EQ(pixel(2, 1), 257);  // the primary image, centred in the first cell
  EXPECT_EQ(pixel(7, 2), 1);    // extension 1
  EXPECT_EQ(pixel(13, 2), 3);   // extension 3
  EXPECT_EQ(pixel(20, 2), 4);   // extension 4
  EXPECT_EQ(pixel(19, 1), 0);   // the margin left of extension 4
}

INSTANTIATE_TEST_SUITE_P(AllDamages, DamagedExtensionTest, ::testing::ValuesIn(DAMAGED_HEADERS),
                         [](const ::testing::TestParamInfo<DamagedHeader>& param_info) {
                           return param_info.param.name;
                         });

}  // namespace
}  // namespace vyx
