/*
 * Checks how colour components pack into 32-bit values and how folders of colour-map files become
 * stored maps. The fixture writes small files into a temporary folder, loads them through
 * ImageColor, and the tests compare the float map, its packed counterpart and the captured log
 * messages. Maps accumulate over several loads on one object, so the outcome of a later load can
 * depend on earlier ones. For the same reason the captured log is cleared before a load whose
 * messages are checked on their own.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>

#include "vyx/testsupport/TestLogger.h"
#include "vyx/imageColor.h"
#include "vyx/testsupport/TempDir.h"

namespace vyx {
namespace {

using test::TempDir;

// The maps live in an unordered map, so names are compared as a set and no test depends on their
// order.
std::set<std::string> namesOf(const ImageColor& color) {
  const std::list<std::string> names = color.get_ColorMapsList();
  return std::set<std::string>(names.begin(), names.end());
}

// Gives the expected colour as one call: the commas of a bare brace list would split it into
// several arguments of an EXPECT_EQ macro.
std::array<float, 3> rgb(float r, float g, float b) { return {r, g, b}; }

// The object goes on the heap because each of its three scaling tables alone takes 65536 x 4 =
// 262144 bytes. log is declared before color and so outlives it, since color keeps a pointer to
// the logger.
class ColorMapsTest : public ::testing::Test {
 protected:
  ColorMapsTest() : color(new ImageColor) { color->set_logger(&log.logger); }

  // Loads one file of the given content from a fresh folder and returns its float map.
  const colorMap_t& loadOne(const std::string& content) {
    // The file name is the same in every call, so a later load overwrites the map "one" in place,
    // and a reference returned earlier then shows the new content.
    folder.write("one.lut", content);
    color->LoadColorMaps(folder.path());
    const colorMap_t* map = color->get_ColorMap("one");
    // ASSERT_NE returns without a value and would not compile in a function that has a result.
    EXPECT_NE(map, nullptr);
    return *map;
  }

  // Position of the first captured message that contains the text, or -1 when there is none, so
  // that tests can compare the order of messages.
  int indexOf(const std::string& text) const {
    const std::vector<std::string> messages = log.capture.messages();
    for (std::size_t i = 0; i < messages.size(); ++i) {
      if (messages[i].find(text) != std::string::npos) return static_cast<int>(i);
    }
    return -1;
  }

  test::TestLogger log;
  TempDir folder{"imagecolor"};
  std::unique_ptr<ImageColor> color;
};

TEST(ColorPackingTest, PacksTruncatedComponentsWithFullAlpha) {
  // 0.5 x 255 = 127.5 is truncated to 127 = 0x7F; rounding would give 0x80.
  EXPECT_EQ(PackColorARGB(1.0f, 0.5f, 0.0f), 0xFFFF7F00u);
  EXPECT_EQ(PackColorARGB(0.0f, 0.0f, 0.0f), 0xFF000000u);
  EXPECT_EQ(PackColorARGB(1.0f, 1.0f, 1.0f), 0xFFFFFFFFu);
  // Outside 0..1 the 32-bit sum wraps, as the packing rule states.
  EXPECT_EQ(PackColorARGB(2.0f, 0.0f, 0.0f), 0xFF000000u + 510u * 65536u);
  // The blue part -255 borrows from the higher bytes, alpha included: the result is 0xFEFFFF01.
  EXPECT_EQ(PackColorARGB(0.0f, 0.0f, -1.0f), 0xFF000000u - 255u);
}

TEST(ColorPackingTest, NonFiniteAndHugeComponentsAreDefined) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(PackColorARGB(nan, nan, nan), 0xFF000000u);
  // Infinite and huge products saturate to the 32-bit limits before packing.
  EXPECT_EQ(PackColorARGB(0.0f, 0.0f, inf), 0xFF000000u + 0x7FFFFFFFu);
  // 1e30 x 255 is still finite in single precision but far above the 32-bit range, so it saturates
  // just as infinity does.
  EXPECT_EQ(PackColorARGB(0.0f, 0.0f, 1e30f), PackColorARGB(0.0f, 0.0f, inf));
  // The sum wraps here as well: 0xFF000000 + 0x80000000 leaves 0x7F000000.
  EXPECT_EQ(PackColorARGB(0.0f, 0.0f, -inf), 0xFF000000u + 0x80000000u);
}

TEST_F(ColorMapsTest, EmptyFolderLeavesOnlyTheGreyMap) {
  color->LoadColorMaps(folder.path());
  EXPECT_TRUE(log.capture.contains("Loading colormaps from file folder: " + folder.path()));
  EXPECT_TRUE(log.capture.contains("Could not find colormap data files in " + folder.path()));
  // The first warning is about this folder, this one about the whole store, which held no map yet;
  // the grey map added afterwards does not count. The last test shows the two apart.
  EXPECT_TRUE(log.capture.contains("Could not find valid colormap data files in " + folder.path()));
  EXPECT_EQ(namesOf(*color), std::set<std::string>{"default_grayscale"});
}

TEST_F(ColorMapsTest, MissingFolderOrFileLogsTheThreeHintsInOrder) {
  // The content is a valid colour line, but the path names a file where a folder is expected, so
  // it must give the same hints as a missing folder.
  const std::string file = folder.write("plain.lut", "1 1 1\n");
  for (const std::string& path : {folder.file("missing"), file}) {
    log.capture.clear();
    color->LoadColorMaps(path);
    const int first = indexOf("Could not find color map data folder or specified path is not a directory!");
    const int second = indexOf("Please place colormap data in: " + path);
    const int third = indexOf(
        "Files need to contain 256 RGB definitions (one defintion per line, in the form: <red part> "
        "<green part> <blue part>, each part being a value between 0.0 and 1.0).");
    // A text that was not logged has index -1. Requiring the first index to be at least 0 and each
    // next one to be larger proves both presence and order.
    EXPECT_GE(first, 0) << log.capture.dump();
    EXPECT_GT(second, first);
    EXPECT_GT(third, second);
    EXPECT_FALSE(log.capture.contains("Could not find colormap data files"));
    // The built-in grey map is added even when the folder cannot be read.
    EXPECT_NE(color->get_GrayScaleColorMap(), nullptr);
  }
}

TEST_F(ColorMapsTest, FolderRulesSelectFilesByExactExtension) {
  folder.write("hot.lut", "1 0 0\n");
  folder.write("cool.lasc", "0 0 1\n");
  // Only the last extension is cut off, so this map is called "my.map".
  folder.write("my.map.lasc", "0 1 0\n");
  folder.write("HOT.LUT", "1 1 1\n");
  folder.write("notes.txt", "1 1 1\n");
  // The whole name is "lut", with no dot and hence no extension, so the file is skipped.
  folder.write("lut", "1 1 1\n");
  folder.write("default_grayscale.lut", "1 0 1\n");
  // A directory with a matching name must not be taken for a colour-map file.
  ASSERT_EQ(::mkdir(folder.file("x.lut").c_str(), 0755), 0);
  // A link is followed, and the map takes the link's own name: "warm" holds the content of
  // hot.lut.
  ASSERT_EQ(::symlink(folder.file("hot.lut").c_str(), folder.file("warm.lasc").c_str()), 0);
  // A pipe would block the read; it is not taken.
  ASSERT_EQ(::mkfifo(folder.file("pipe.lut").c_str(), 0644), 0);

  color->LoadColorMaps(folder.path());

  EXPECT_EQ(namesOf(*color), (std::set<std::string>{"hot", "cool", "my.map", "warm", "default_grayscale"}));
  EXPECT_TRUE(log.capture.contains("Found file: hot.lut"));
  EXPECT_TRUE(log.capture.contains("Found file: warm.lasc"));
  EXPECT_FALSE(log.capture.contains("Found file: HOT.LUT"));
  // This shared beginning covers the hint about the folder as well as both warnings about missing
  // files.
  EXPECT_FALSE(log.capture.contains("Could not find"));
  EXPECT_EQ((*color->get_ColorMap("warm"))[0], rgb(1, 0, 0));
  EXPECT_EQ(color->get_ColorMap("HOT"), nullptr);
  // The built-in grey map replaces the file of the same name.
  EXPECT_EQ((*color->get_ColorMapARGB("default_grayscale"))[0], 0xFF000000u);
  // The file of that name would have given 1 0 1 in every entry, so a match with the grey map
  // shows that the built-in one was stored last.
  EXPECT_EQ((*color->get_ColorMap("default_grayscale"))[255], (*color->get_GrayScaleColorMap())[255]);
}

TEST_F(ColorMapsTest, GreyMapEntries) {
  // Nothing is built in the constructor: before the first load even the grey map is null.
  EXPECT_EQ(color->get_GrayScaleColorMap(), nullptr);
  EXPECT_EQ(color->get_GrayScaleColorMapARGB(), nullptr);
  color->LoadColorMaps(folder.file("missing"));
  const colorMap_t& gray = *color->get_GrayScaleColorMap();
  const colorMapARGB_t& gray_argb = *color->get_GrayScaleColorMapARGB();
  for (std::uint32_t i = 0; i < 256; ++i) {
    // The product is formed in double precision and then narrowed to float; the exact comparison
    // below relies on this order.
    const float level = static_cast<float>(static_cast<float>(i) * 0.00392156862745098);
    ASSERT_EQ(gray[i], rgb(level, level, level)) << i;
    // Multiplying by 0x010101 copies i into the red, green and blue bytes, for example 128 into
    // 0x808080. Checking all 256 entries shows that truncation while packing never drops a level
    // by one.
    ASSERT_EQ(gray_argb[i], 0xFF000000u + i * 0x010101u) << i;
  }
  EXPECT_EQ(gray_argb[128], 0xFF808080u);
  EXPECT_FLOAT_EQ(gray[255][0], 1.0f);
}

TEST_F(ColorMapsTest, FileWithTrailingNewlineRepeatsItsLastLine) {
  const colorMap_t& map = loadOne("0.1 0.2 0.3\n0.4 0.5 0.6\n1.0 0.5 0.0\n");
  EXPECT_EQ(map[0], rgb(0.1f, 0.2f, 0.3f));
  EXPECT_EQ(map[1], rgb(0.4f, 0.5f, 0.6f));
  EXPECT_EQ(map[2], rgb(1.0f, 0.5f, 0.0f));
  // Entries 3 to 255 have no numbers of their own in the file and take those of the third line.
  EXPECT_EQ(map[3], map[2]);
  EXPECT_EQ(map[255], map[2]);
  EXPECT_EQ((*color->get_ColorMapARGB("one"))[2], 0xFFFF7F00u);
}

TEST_F(ColorMapsTest, LineParsing) {
  struct Case {
    std::string content;
    int entry;
    std::array<float, 3> expected;
  } cases[] = {
      // Missing numbers keep the previous line's values.
      {"0.1 0.2 0.3\n1.0 0.5", 1, {1.0f, 0.5f, 0.3f}},
      // Reading stops at the first text that is not a number.
      {"0.1 0.2 0.3\nx 0.5 0.5", 1, {0.1f, 0.2f, 0.3f}},
      {"0.1 0.2 0.3\n0.9 x 0.5", 1, {0.9f, 0.2f, 0.3f}},
      // Any blanks between numbers, signs and exponents.
      {"  +0.5\t\t2.5e-1   -0\r\n", 0, {0.5f, 0.25f, -0.0f}},
      // An empty file gives one black entry.
      {"", 0, {0.0f, 0.0f, 0.0f}},
      // A number outside the float range ends the line.
      {"0.5 1e99 0.5", 0, {0.5f, 0.0f, 0.0f}},
      // A line longer than 254 characters: its start counts, the rest of the file is not read.
      {"0.5 0.25 0.125" + std::string(300, ' ') + "\n1 1 1\n", 255, {0.5f, 0.25f, 0.125f}},
  };
  // The cases share one object and one map name, so each load overwrites the result of the case
  // before. The black entry of the empty file and the zeros after 1e99 therefore also show that no
  // values carry over from an earlier load.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    const colorMap_t& map = loadOne(c.content);
    // Negative zero equals zero in this comparison, so the sign of the "-0" case is not checked.
    EXPECT_EQ(map[c.entry], c.expected);
  }
}

TEST_F(ColorMapsTest, OnlyTheFirst256LinesCount) {
  std::string content;
  for (int i = 0; i < 300; ++i) content += (i < 256 ? "0 0 0\n" : "1 1 1\n");
  const colorMap_t& map = loadOne(content);
  EXPECT_EQ(map[255], rgb(0, 0, 0));
}

TEST_F(ColorMapsTest, NonFiniteValuesPackToDefinedColours) {
  const colorMap_t& map = loadOne("nan inf -inf\n");
  // NaN is unequal even to itself, so comparing the whole entry with rgb() would fail. Unlike
  // 1e99, the written words "nan" and "inf" are accepted as numbers and do not end the line.
  EXPECT_TRUE(std::isnan(map[0][0]));
  EXPECT_EQ((*color->get_ColorMapARGB("one"))[0], PackColorARGB(std::nanf(""), std::numeric_limits<float>::infinity(),
                                                                -std::numeric_limits<float>::infinity()));
}

TEST_F(ColorMapsTest, ReloadOverwritesInPlaceAndKeepsEarlierMaps) {
  folder.write("hot.lut", "1 0 0\n");
  color->LoadColorMaps(folder.path());
  // Both pointers are taken before the second load, which must change the maps behind them without
  // moving them.
  colorMap_t* hot = color->get_ColorMap("hot");
  colorMapARGB_t* hot_argb = color->get_ColorMapARGB("hot");

  TempDir second("imagecolor2");
  second.write("hot.lut", "0 0 1\n");
  second.write("cool.lut", "0 1 1\n");
  log.capture.clear();
  color->LoadColorMaps(second.path());

  EXPECT_EQ(color->get_ColorMap("hot"), hot);
  EXPECT_EQ(color->get_ColorMapARGB("hot"), hot_argb);
  EXPECT_EQ((*hot)[0], rgb(0, 0, 1));
  // Checks the packed map separately: both forms of the colour have to follow the reload, from red
  // to blue.
  EXPECT_EQ((*hot_argb)[0], 0xFF0000FFu);
  EXPECT_EQ(namesOf(*color), (std::set<std::string>{"hot", "cool", "default_grayscale"}));

  // An empty folder after a first load: the store is not empty, so no "valid" warning.
  TempDir empty("imagecolor3");
  log.capture.clear();
  color->LoadColorMaps(empty.path());
  EXPECT_TRUE(log.capture.contains("Could not find colormap data files in " + empty.path()));
  EXPECT_FALSE(log.capture.contains("Could not find valid colormap data files"));
}

}  // namespace
}  // namespace vyx
