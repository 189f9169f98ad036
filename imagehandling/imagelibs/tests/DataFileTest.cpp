// The FITS reader over generated files of every HDU class.
#include <gtest/gtest.h>
#include <hux/hux.h>

#include <cstdint>
#include <cstdio>
#include <list>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "FitsFiles.h"
#include "vyx/testsupport/TestLogger.h"
#include "vyx/DataFile.h"
#include "vyx/HuxHandles.h"

namespace vyx {
namespace {

// Expected answers of the reader's four kind flags, in the order in which the tests list them;
// every use here sets exactly one of them.
struct Kind {
  bool image, vector, cube, table;
};

class DataFileTest : public ::testing::Test {
 protected:
  DataFileTest() { file.set_logger(&log.logger); }

  void expectKind(const Kind& kind) {
    EXPECT_EQ(file.get_IsImage(), kind.image);
    EXPECT_EQ(file.get_IsVector(), kind.vector);
    EXPECT_EQ(file.get_IsCube(), kind.cube);
    EXPECT_EQ(file.get_IsBintable(), kind.table);
  }

  void expectShape(int axes, int width, int height, int planes) {
    EXPECT_EQ(file.get_NumberAxis(), axes);
    EXPECT_EQ(file.get_ImageWidth(), width);
    EXPECT_EQ(file.get_ImageHeight(), height);
    EXPECT_EQ(file.get_NumberPlanes(), planes);
  }

  // Positions count from 1, as in HUX images. The null argument drops the pixel's rejected flag,
  // so a rejected pixel would read like a good one.
  static double at(const hux_image* image, int x, int y) { return hux_image_get(image, x, y, nullptr); }

  test::TestLogger log;
  test::FitsFiles files;
  DataFile file;
};

using ImagePtr = HuxImagePtr;
using test::FitsImage;
using test::FitsTestWriter;

TEST_F(DataFileTest, PrimaryImage) {
  const std::string path = files.image();
  ASSERT_TRUE(file.OpenFile(path, 0)) << log.capture.dump();
  expectKind({true, false, false, false});
  expectShape(2, 4, 3, 1);
  EXPECT_EQ(file.get_NumberExtensions(), 0);
  EXPECT_EQ(file.get_FileName(), path);
  const FitsExtension primary = file.get_PrimaryHDUInfo();
  EXPECT_EQ(primary.extension, "IMAGE");
  EXPECT_EQ(primary.extensionName, "");
  EXPECT_EQ(primary.image_width, 4);
  EXPECT_EQ(primary.image_height, 3);
  EXPECT_TRUE(log.capture.contains("DataFile: Opening data file: " + path));

  ImagePtr image = HuxOwned(file.LoadImage(0));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(hux_image_get_type(image.get()), HUX_TYPE_INT);
  // The pixels count up from 0 along the rows, so (4, 3) holds (3 - 1) * 4 + 3 = 11.
  EXPECT_EQ(at(image.get(), 4, 3), 11);
  EXPECT_NE(HuxOwned(file.LoadWCS()), nullptr);
  const HuxPropertyListPtr header(file.LoadPropertyList());
  EXPECT_EQ(hux_propertylist_get_int(header.get(), "NAXIS1"), 4);

  // The combined calls open the file again and compare its kind before they load. A wrong kind
  // gives null and a log line, not an exception.
  EXPECT_NE(HuxOwned(file.OpenAndLoadImage(path, 0)), nullptr);
  EXPECT_EQ(file.OpenAndLoadCube(path, 0, 0), nullptr);
  EXPECT_TRUE(log.capture.contains("File does not contain cube data: " + path));
  EXPECT_EQ(file.OpenAndLoadVector(path, 0), nullptr);
  EXPECT_TRUE(log.capture.contains("File does not contain vector data: " + path));
}

// The opening walks the headers once: header and world coordinates come from that walk, and the
// data is read from where it found it, so a file replaced since is refused, not read at positions
// of the other file.
TEST_F(DataFileTest, LoadsUseTheOpeningsWalkAndRefuseAChangedFile) {
  const std::string path = files.dir.file("walked.fits");
  // The two files differ in pixel type, in values and in OBJECT, so each result tells which of
  // them it came from. Only the first is given coordinate keywords.
  FitsImage first = test::MakeImage(16, {4, 3});
  first.keywords = {{"OBJECT", "first"}, {"CTYPE1", "RA---TAN"}, {"CTYPE2", "DEC--TAN"}, {"CRVAL1", 150.0},
                    {"CRVAL2", -30.0},   {"CDELT1", -1e-4},      {"CDELT2", 1e-4}};
  FitsTestWriter(path).addImage(FitsImage()).addImage(first).close();
  ASSERT_TRUE(file.OpenFile(path, 1)) << log.capture.dump();

  FitsImage second = test::MakeImage(-32, {4, 3}, 100.0);
  second.keywords = {{"OBJECT", "second"}};
  const std::string replacement = files.dir.file("replacement.fits");
  FitsTestWriter(replacement).addImage(second).addImage(second).close();
  ASSERT_EQ(std::rename(replacement.c_str(), path.c_str()), 0);

  const HuxPropertyListPtr header(file.LoadPropertyList());
  ASSERT_NE(header, nullptr);
  EXPECT_STREQ(hux_propertylist_get_string(header.get(), "OBJECT"), "first");
  EXPECT_NE(HuxOwned(file.LoadWCS()), nullptr);
  // The pixels are not held from the opening, so this load has to go to the file, finds it changed
  // and gives null with the reason in get_LoadError().
  EXPECT_EQ(file.LoadImage(0), nullptr);
  EXPECT_NE(file.get_LoadError().find("changed since its headers were read"), std::string::npos)
      << file.get_LoadError();

  ASSERT_TRUE(file.OpenFile(path, 1));
  ImagePtr image = HuxOwned(file.LoadImage(0));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(at(image.get(), 1, 1), 100.0);
}

TEST_F(DataFileTest, CubePlanes) {
  const std::string path = files.cube();
  ASSERT_TRUE(file.OpenFile(path, 0));
  expectKind({false, false, true, false});
  expectShape(3, 4, 3, 5);
  // The plane, the second argument, counts from 0: plane 2 of 4 x 3 pixels starts after 2 * 12 =
  // 24 values, and the values count up from 0.
  ImagePtr plane = HuxOwned(file.OpenAndLoadCube(path, 2, 0));
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(hux_image_get_type(plane.get()), HUX_TYPE_FLOAT);
  EXPECT_EQ(at(plane.get(), 1, 1), 24);
  // Plane 9 of five passes the kind check and fails in the load itself, hence the HUX error line;
  // the image call below is refused by kind.
  EXPECT_EQ(file.OpenAndLoadCube(path, 9, 0), nullptr);
  EXPECT_TRUE(log.capture.contains("Error loading HUX image from " + path + " : "));
  EXPECT_EQ(file.OpenAndLoadImage(path, 0), nullptr);
  EXPECT_TRUE(log.capture.contains("File does not contain image data: " + path));
}

TEST_F(DataFileTest, Vector) {
  const std::string path = files.vector();
  ASSERT_TRUE(file.OpenFile(path, 0));
  expectKind({false, true, false, false});
  expectShape(1, 6, 1, 1);  // one plane: shown as one row
  const HuxVectorPtr vector(file.OpenAndLoadVector(path, 0));
  ASSERT_NE(vector, nullptr);
  EXPECT_EQ(hux_vector_get_size(vector.get()), 6);
  // HUX vector positions count from 0, unlike image positions, so 5 is the last of six.
  EXPECT_EQ(hux_vector_get(vector.get(), 5), 15.0);
}

TEST_F(DataFileTest, BinaryTableOpensAsTableWithAPlaceholderImage) {
  const std::string path = files.table();
  ASSERT_TRUE(file.OpenFile(path, 1)) << log.capture.dump();
  expectKind({false, false, false, true});
  EXPECT_EQ(file.get_NumberPlanes(), 1);
  EXPECT_TRUE(log.capture.contains("HDU 1 contains binary table"));
  // A table HDU still gives a 1 x 1 int image, so a caller that loads an image gets one and not
  // null; the rows themselves come from LoadBinaryTable. Width and height then read 1 as well.
  ImagePtr placeholder = HuxOwned(file.LoadImage(0));
  ASSERT_NE(placeholder, nullptr);
  EXPECT_EQ(hux_image_get_size_x(placeholder.get()), 1);
  EXPECT_EQ(hux_image_get_type(placeholder.get()), HUX_TYPE_INT);
  EXPECT_EQ(file.get_ImageWidth(), 1);
  EXPECT_EQ(file.get_ImageHeight(), 1);
  EXPECT_TRUE(log.capture.contains("HDU 1 of file " + path + " has no image data"));
  const HuxTablePtr table(file.LoadBinaryTable(1));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(hux_table_get_nrow(table.get()), 3);
  EXPECT_EQ(file.LoadBinaryTable(5), nullptr);
  EXPECT_TRUE(log.capture.contains("Error loading binary table: "));

  const FitsExtension* events = file.get_FitsExtensionInfo(1);
  ASSERT_NE(events, nullptr);
  EXPECT_EQ(events->extension, "BINTABLE");
  EXPECT_EQ(events->extensionName, "EVENTS");
  // The primary HDU of a table file is header-only; at position 0 it is an image without axes.
  ASSERT_TRUE(file.OpenFile(path, 0));
  // Kind and shape belong to the opened position, not to the file. With no axes, width and height
  // still read 1, while the plane count is 0.
  expectKind({true, false, false, false});
  expectShape(0, 1, 1, 0);
}

TEST_F(DataFileTest, TileCompressedImageAndCubeReadTheirCompressionAxes) {
  const std::string image_path = files.compressed({5, 4});
  // A tile-compressed image is stored as a binary table, whose NAXIS keywords describe row bytes
  // and rows; the shape has to come from the ZNAXIS keywords for the HDU to count as an image.
  ASSERT_TRUE(file.OpenFile(image_path, 1)) << log.capture.dump();
  expectKind({true, false, false, false});
  expectShape(2, 5, 4, 1);
  EXPECT_TRUE(log.capture.contains("HDU 1 contains compressed binary table with image data"));
  ImagePtr image = HuxOwned(file.LoadImage(0));
  ASSERT_NE(image, nullptr);
  // The last pixel is (4 - 1) * 5 + 4 = 19; in the cube below, plane 2 starts at 2 * 20 = 40.
  EXPECT_EQ(at(image.get(), 5, 4), 19);

  const std::string cube_path = files.compressed({5, 4, 3});
  ASSERT_TRUE(file.OpenFile(cube_path, 1)) << log.capture.dump();
  expectKind({false, false, true, false});
  expectShape(3, 5, 4, 3);
  ImagePtr plane = HuxOwned(file.LoadImage(2));
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(at(plane.get(), 1, 1), 40);
  // The summary is taken from the raw header.
  const FitsExtension* summary = file.get_FitsExtensionInfo(1);
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->extension, "BINTABLE");
}

TEST_F(DataFileTest, FourAxesAndMissingFilesFail) {
  const std::string path = files.fourAxes();
  // The file is found and its header read, yet a fourth axis makes the opening fail. Each failure
  // in this test comes back as false or null, with the reason logged for the openings.
  EXPECT_FALSE(file.OpenFile(path, 0));
  EXPECT_TRUE(log.capture.contains("File contains 4 axes"));
  const std::string missing = files.dir.file("missing.fits");
  EXPECT_FALSE(file.OpenFile(missing, 0));
  EXPECT_TRUE(log.capture.contains("Error opening data file: " + missing + " : No such file or directory"));
  EXPECT_EQ(file.OpenAndLoadImage(missing, 0), nullptr);
  const std::string not_fits = files.dir.write("text.fits", "not a FITS file");
  EXPECT_FALSE(file.OpenFile(not_fits, 0));
  EXPECT_TRUE(log.capture.contains("Error loading property list from " + not_fits + " : "));
}

TEST_F(DataFileTest, ExtensionSummariesAndBoundedLookUps) {
  ASSERT_TRUE(file.OpenFile(files.mosaic(), 0));
  ASSERT_EQ(file.get_NumberExtensions(), 4);
  // Extensions are looked up by HDU position, 1 to 4 here. The primary has get_PrimaryHDUInfo()
  // instead, so 0 gives null just as -1 and 5 do.
  EXPECT_EQ(file.get_FitsExtensionInfo(0), nullptr);
  EXPECT_EQ(file.get_FitsExtensionInfo(5), nullptr);
  EXPECT_EQ(file.get_FitsExtensionInfo(-1), nullptr);
  const FitsExtension* sci = file.get_FitsExtensionInfo(1);
  ASSERT_NE(sci, nullptr);
  EXPECT_EQ(sci->number_axis, 2);
  EXPECT_EQ(sci->image_width, 60);
  EXPECT_EQ(sci->image_height, 120);
  EXPECT_EQ(sci->extension, "IMAGE");
  EXPECT_EQ(sci->extensionName, "SCI");
  EXPECT_EQ(file.get_FitsExtensionInfo(2)->extensionName, "IMAGE");  // no EXTNAME
  EXPECT_EQ(file.get_FitsExtensionInfo(3)->extension, "BINTABLE");
  EXPECT_EQ(file.get_FitsExtensionInfo(4)->image_height, 1);  // 1-D
}

TEST_F(DataFileTest, MosaicCentresEachImageInItsCell) {
  const std::string path = files.mosaic();
  ASSERT_TRUE(file.OpenFile(path, 0));
  ImagePtr mosaic = HuxOwned(file.LoadImageExtensionsAsOne(0));
  ASSERT_NE(mosaic, nullptr) << log.capture.dump();
  // A cell is as wide as the widest image and as tall as the tallest: 100 x 120 for images of 100
  // x 80, 60 x 120 and 100 x 100, which makes 300 x 120 for three cells side by side. Half the
  // spare room goes before an image: (120 - 80) / 2 = 20 rows for the primary, so it starts at row
  // 21.
  EXPECT_EQ(hux_image_get_size_x(mosaic.get()), 300);
  EXPECT_EQ(hux_image_get_size_y(mosaic.get()), 120);
  EXPECT_EQ(file.get_ImageWidth(), 300);
  EXPECT_EQ(file.get_ImageHeight(), 120);
  // The one-axis HDU 4 is listed as unusable; the table in HDU 3 gets no cell either, but is not
  // listed.
  EXPECT_EQ(file.get_invalid_image_hdus(), std::list<int>{4});
  // Primary at (1, 21) .. (100, 100), extension 1 at (121, 1) .. (180, 120), extension 2 at
  // (201, 11) .. (300, 110).
  EXPECT_EQ(at(mosaic.get(), 1, 21), 1);
  EXPECT_EQ(at(mosaic.get(), 100, 100), 1);
  EXPECT_EQ(at(mosaic.get(), 1, 20), 0);
  EXPECT_EQ(at(mosaic.get(), 1, 101), 0);
  EXPECT_EQ(at(mosaic.get(), 120, 60), 0);
  EXPECT_EQ(at(mosaic.get(), 121, 1), 2);
  EXPECT_EQ(at(mosaic.get(), 180, 120), 2);
  EXPECT_EQ(at(mosaic.get(), 181, 60), 0);
  EXPECT_EQ(at(mosaic.get(), 201, 11), 3);
  EXPECT_EQ(at(mosaic.get(), 300, 110), 3);
  EXPECT_EQ(at(mosaic.get(), 201, 10), 0);
  expectKind({true, false, false, false});
  EXPECT_EQ(file.get_NumberAxis(), 2);
  EXPECT_EQ(file.get_NumberPlanes(), 1);
}

TEST_F(DataFileTest, MosaicWithoutPrimaryImageShowsTheExtensionAlone) {
  const std::string path = files.emptyPrimary();
  ASSERT_TRUE(file.OpenFile(path, 0));
  expectKind({true, false, false, false});
  EXPECT_EQ(file.get_NumberPlanes(), 0);
  // An HDU without data takes no cell: the mosaic is 3 pixels wide, the width of the extension
  // alone, and HDU 0 is listed as invalid.
  ImagePtr mosaic = HuxOwned(file.LoadImageExtensionsAsOne(0));
  ASSERT_NE(mosaic, nullptr);
  EXPECT_TRUE(log.capture.contains("HDU 0 of file " + path + " has no or invalid image data"));
  EXPECT_EQ(file.get_invalid_image_hdus(), std::list<int>{0});
  EXPECT_EQ(hux_image_get_size_x(mosaic.get()), 3);
  EXPECT_EQ(at(mosaic.get(), 1, 1), 5);
}

// Cells of different pixel types: the mosaic takes a type that holds every cell's values, and
// each value reads back exactly.
struct MixedCells {
  // Becomes part of the GoogleTest name, so it must be unique and is best kept to letters and
  // digits.
  const char* name;
  std::vector<std::pair<int, std::vector<double>>> cells;  // BITPIX and the two values of a 2 x 1 cell
  hux_type type;
};

// GoogleTest prints parameters through this overload; without it a failure would show the raw
// bytes of the struct.
void PrintTo(const MixedCells& c, std::ostream* os) { *os << c.name; }

// A float holds every integer up to 2^24 = 16777216. All 16-bit values fit, so short and float
// share a float; 16777217 does not, so an int beside a float needs a double. A double in turn
// holds -5000000001. The fractions in the float cells are exact in binary, so the test can compare
// for equality. The short comes before the float, so the type of the first cell cannot decide
// alone.
const MixedCells MIXED_CELLS[] = {
    {"IntegersStayInt", {{16, {1, -2}}, {32, {2000000000, -7}}, {8, {255, 0}}}, HUX_TYPE_INT},
    {"ShortAndFloatGiveFloat", {{16, {-32768, 7}}, {-32, {2.75, -0.15625}}}, HUX_TYPE_FLOAT},
    {"ShortFloatAndLongGiveDouble", {{16, {-7, 3}}, {-32, {2.75, -0.5}}, {64, {3e9, -5000000001}}}, HUX_TYPE_DOUBLE},
    {"IntAndFloatGiveDouble", {{32, {2147483647, 16777217}}, {-32, {0.25, 0x1p100}}}, HUX_TYPE_DOUBLE},
    {"DoubleFirst", {{-64, {0.1, 1e-300}}, {16, {5, 6}}}, HUX_TYPE_DOUBLE},
};

class MixedMosaicTest : public DataFileTest, public ::testing::WithParamInterface<MixedCells> {};

TEST_P(MixedMosaicTest, HoldsEveryCellsValuesExactly) {
  const MixedCells& c = GetParam();
  const std::string path = files.dir.file("mixed.fits");
  FitsTestWriter writer(path);
  for (const auto& cell : c.cells) {
    FitsImage image = test::MakeImage(cell.first, {2, 1});
    image.values = cell.second;
    writer.addImage(image);
  }
  writer.close();

  ASSERT_TRUE(file.OpenFile(path, 0));
  ImagePtr mosaic = HuxOwned(file.LoadImageExtensionsAsOne(0));
  ASSERT_NE(mosaic, nullptr) << log.capture.dump();
  EXPECT_EQ(hux_image_get_type(mosaic.get()), c.type);
  ASSERT_EQ(hux_image_get_size_x(mosaic.get()), static_cast<hux_size>(2 * c.cells.size()));
  for (std::size_t j = 0; j < c.cells.size(); ++j) {
    // Cells of equal size leave no margin, so cell j fills columns 2j + 1 and 2j + 2: cell 1 is
    // columns 3 and 4.
    EXPECT_EQ(at(mosaic.get(), static_cast<int>(2 * j + 1), 1), c.cells[j].second[0]) << "cell " << j;
    EXPECT_EQ(at(mosaic.get(), static_cast<int>(2 * j + 2), 1), c.cells[j].second[1]) << "cell " << j;
  }
  EXPECT_TRUE(file.get_invalid_image_hdus().empty());
  EXPECT_FALSE(log.capture.contains("Error copying HUX image")) << log.capture.dump();
}

INSTANTIATE_TEST_SUITE_P(AllMixes, MixedMosaicTest, ::testing::ValuesIn(MIXED_CELLS),
                         [](const ::testing::TestParamInfo<MixedCells>& param_info) { return param_info.param.name; });

TEST_F(DataFileTest, MosaicOfAPlaneThatTheImagesLackIsNull) {
  ASSERT_TRUE(file.OpenFile(files.mosaic(), 0));
  // No cell has a plane 1, so there is no mosaic. The line for HDU 2 shows that later cells are
  // tried after the first has failed.
  EXPECT_EQ(file.LoadImageExtensionsAsOne(1), nullptr);
  EXPECT_TRUE(log.capture.contains("Error copying HUX image of HDU 0: "));
  EXPECT_TRUE(log.capture.contains("Error copying HUX image of HDU 2: "));
}

// A primary 4 x 3 x 2 cube, a 4 x 3 image and a 2 x 2 x 2 cube: plane 1 of the mosaic has the
// primary's plane in its first cell and leaves the image's cell empty, the error logged; the cube
// extension is no cell. Only a first cell that fails gives no mosaic.
TEST_F(DataFileTest, AMosaicCellThatLacksThePlaneStaysEmpty) {
  const std::string path = files.dir.file("planes.fits");
  FitsTestWriter(path)
      .addImage(test::MakeImage(16, {4, 3, 2}, 1.0))
      .addImage(test::MakeImage(16, {4, 3}, 201.0))
      .addImage(test::MakeImage(16, {2, 2, 2}, 301.0))
      .close();
  for (int plane : {1, 0}) {
    SCOPED_TRACE(plane);
    ASSERT_TRUE(file.OpenFile(path, 0));
    ImagePtr mosaic = HuxOwned(file.LoadImageExtensionsAsOne(plane));
    ASSERT_NE(mosaic, nullptr) << log.capture.dump();
    ASSERT_EQ(hux_image_get_size_x(mosaic.get()), 8);
    ASSERT_EQ(hux_image_get_size_y(mosaic.get()), 3);
    for (int y = 1; y <= 3; ++y) {
      for (int x = 1; x <= 4; ++x) {
        const double index = (y - 1) * 4 + (x - 1);
        // Pixel (2, 3) of plane 1, for example, has index 2 * 4 + 1 = 9 and reads 1 + 12 + 9 = 22.
        // In the second cell the image has only plane 0, so plane 1 leaves zeros there.
        EXPECT_EQ(at(mosaic.get(), x, y), 1.0 + 12 * plane + index) << x << "," << y;
        EXPECT_EQ(at(mosaic.get(), 4 + x, y), plane == 1 ? 0.0 : 201.0 + index) << x << "," << y;
      }
    }
    std::list<int> invalid = file.get_invalid_image_hdus();
    invalid.sort();
    EXPECT_EQ(invalid, plane == 1 ? (std::list<int>{1, 2}) : (std::list<int>{2}));
    // A cell that fails after the first is logged and listed, but does not count as a failed load.
    EXPECT_EQ(file.get_LoadError(), "");
  }
  EXPECT_TRUE(log.capture.contains("Error copying HUX image of HDU 1: ")) << log.capture.dump();

  // A first cell without the plane: no mosaic, and why.
  ASSERT_TRUE(file.OpenFile(path, 0));
  EXPECT_EQ(file.LoadImageExtensionsAsOne(2), nullptr);
  EXPECT_NE(file.get_LoadError().find("HDU 0: "), std::string::npos) << file.get_LoadError();
}

// A BITPIX 64 file of `planes` planes of 2 x 1 pixels (an image for one plane) holding `values`,
// with further header cards (BZERO, ...).
void WriteInt64File(const std::string& path, const std::vector<int64_t>& values, int planes = 1,
                    const std::vector<std::string>& cards = {}) {
  // For one plane the third axis is left out, so that the file opens as an image, not as a cube.
  // The values are two per plane, in plane order.
  test::WriteFitsInt64Image(path, planes > 1 ? std::vector<long long>{2, 1, planes} : std::vector<long long>{2, 1},
                            values, cards);
}

// Integers beyond 2^53 read as doubles, rounded: a load says so, naming one of them; values
// within 2^53 and real files load without a word. The physical values count, however BZERO
// brings the stored ones into range.
struct RoundingCase {
  const char* name;
  std::vector<int64_t> stored;  // BITPIX 64 values, written as they stand
  // The number as the log prints it, after rounding to double, in up to 17 significant digits.
  const char* warning;          // empty: none
  std::vector<std::string> cards = {};
  std::vector<double> physical = {};  // empty: the stored values
};

void PrintTo(const RoundingCase& c, std::ostream* os) { *os << c.name; }

class RoundedIntegersTest : public DataFileTest, public ::testing::WithParamInterface<RoundingCase> {};

TEST_P(RoundedIntegersTest, AreReportedWhenLoaded) {
  const RoundingCase& c = GetParam();
  const std::string path = files.dir.file("integers.fits");
  WriteInt64File(path, c.stored, 1, c.cards);
  ASSERT_TRUE(file.OpenFile(path, 0)) << log.capture.dump();
  ImagePtr image = HuxOwned(file.LoadImage(0));
  ASSERT_NE(image, nullptr) << log.capture.dump();
  EXPECT_EQ(at(image.get(), 1, 1), c.physical.empty() ? static_cast<double>(c.stored[0]) : c.physical[0]);
  EXPECT_EQ(at(image.get(), 2, 1), c.physical.empty() ? static_cast<double>(c.stored[1]) : c.physical[1]);
  const std::string line = "DataFile: HDU 0 of file " + path + " holds integers beyond 2^53";
  if (*c.warning == '\0') {
    EXPECT_FALSE(log.capture.contains(line)) << log.capture.dump();
  } else {
    EXPECT_TRUE(log.capture.contains(line + " (such as " + c.warning + ")")) << log.capture.dump();
  }
  // Said once per file and HDU: a reused image, and the file opened again as each step of the
  // viewer opens it, load without a second warning.
  log.capture.clear();
  // Both ways of loading, into an image that exists and into a new one, stay silent now, so the
  // reader's note of what it has reported outlives an OpenFile.
  ASSERT_TRUE(file.LoadImageInto(image.get(), 0));
  ASSERT_TRUE(file.OpenFile(path, 0));
  image = HuxOwned(file.LoadImage(0));
  ASSERT_NE(image, nullptr);
  EXPECT_FALSE(log.capture.contains(line)) << log.capture.dump();
}

// Doubles beyond 2^53 skip odd integers: -(2^53) - 1 becomes -9007199254740992, which is the
// number the warning names. With BZERO the stored number may be huge and the physical one small:
// INT64_MIN + 999 plus 2^63 is 999, and 2^60 + 3 minus 2^60 is 3. The offset has to be applied
// before the conversion, since 2^60 + 3 as a double is 2^60 and would leave 0.
const RoundingCase ROUNDING_CASES[] = {
    {"Beyond", {(int64_t{1} << 62) + 1, 5}, "4.6116860184273879e+18"},
    {"NegativeBeyond", {7, -(int64_t{1} << 53) - 1}, "-9007199254740992"},
    {"Within", {(int64_t{1} << 53) - 1, -(int64_t{1} << 53) + 1}, ""},
    {"UnsignedWithin",
     {INT64_MIN + 999, INT64_MIN + 1000},
     "",
     {test::FitsCard("BZERO", "9223372036854775808")},
     {999, 1000}},
    {"OffsetWithin",
     {(int64_t{1} << 60) + 3, (int64_t{1} << 60) - 3},
     "",
     {test::FitsCard("BZERO", "-1152921504606846976")},
     {3, -3}},
    {"UnsignedBeyond",
     {INT64_MIN + 5, INT64_MIN + (int64_t{1} << 53) + 1},
     "9007199254740992",
     {test::FitsCard("BZERO", "9223372036854775808")},
     {5, 9007199254740992.0}},
};

INSTANTIATE_TEST_SUITE_P(Files, RoundedIntegersTest, ::testing::ValuesIn(ROUNDING_CASES),
                         [](const ::testing::TestParamInfo<RoundingCase>& param_info) {
                           return param_info.param.name;
                         });

// The planes of a cube are looked at as they are loaded: the first plane beyond 2^53 warns, once
// for the HDU; another file warns on its own, and so does the same file written anew.
TEST_F(DataFileTest, RoundedIntegersOfACubeAreReportedOncePerFileAndHDU) {
  const std::string path = files.dir.file("cube.fits");
  const int64_t beyond = (int64_t{1} << 60) + 1;
  // Two values per plane: only plane 2, the last, holds a value beyond 2^53.
  WriteInt64File(path, {1, 2, 3, 4, beyond, 6}, 3);
  const std::string line = "DataFile: HDU 0 of file " + path + " holds integers beyond 2^53";
  // Opens the file every time, as the note of reported HDUs must survive that. A failed assertion
  // leaves only the lambda, not the test.
  const auto load = [&](const std::string& name, int plane) {
    ASSERT_TRUE(file.OpenFile(name, 0)) << log.capture.dump();
    ImagePtr image = HuxOwned(file.LoadImage(plane));
    ASSERT_NE(image, nullptr) << log.capture.dump();
  };
  load(path, 0);
  load(path, 1);
  EXPECT_EQ(log.capture.count(line), 0) << log.capture.dump();
  load(path, 2);
  EXPECT_EQ(log.capture.count(line), 1) << log.capture.dump();
  for (int plane : {0, 1, 2, 2}) load(path, plane);
  EXPECT_EQ(log.capture.count(line), 1) << log.capture.dump();

  const std::string other = files.dir.file("other.fits");
  WriteInt64File(other, {beyond, 1});
  load(other, 0);
  EXPECT_EQ(log.capture.count("DataFile: HDU 0 of file " + other + " holds integers beyond 2^53"), 1);

  // 400 values of 8 bytes are 3200 bytes, more than one 2880-byte FITS block, where the six of
  // before took 48. The rewritten file thus differs in size, not only in content.
  std::vector<int64_t> longer(2 * 200, 1);  // written anew, a block longer
  longer[0] = beyond;
  WriteInt64File(path, longer, 200);
  load(path, 0);
  EXPECT_EQ(log.capture.count(line), 2) << log.capture.dump();
}

}  // namespace
}  // namespace vyx
