/*
 * Tests ConfigurationMaps from the outside: files are written into temporary folders, the folders
 * are loaded, and the stored names, pixels and log lines are checked. gtest builds a new fixture
 * for each test, so logger, folder and maps start fresh. Log texts are compared literally, so
 * rewording a message in the loader means changing it here too.
 */
#include <gtest/gtest.h>
#include <hux/hux.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "vyx/testsupport/TestLogger.h"
#include "vyx/ConfigurationMaps.h"
#include "vyx/testsupport/FitsTestWriter.h"
#include "vyx/testsupport/TempDir.h"

namespace vyx {
namespace {

using test::TempDir;

class ConfigurationMapsTest : public ::testing::Test {
 protected:
  // The members already exist when this body runs, so the library is initialised after their
  // construction but before a test body writes or loads an image.
  ConfigurationMapsTest() {
    hux_init(HUX_INIT_DEFAULT);
    maps.set_logger(&log.logger);
  }

  // A 2 x 2 16-bit map: pixels (1,1), (2,1), (1,2), (2,2).
  static void writeMap(const std::string& path, const std::vector<double>& pixels) {
    test::FitsImage image;
    image.bitpix = 16;
    image.axes = {2, 2};
    image.values = pixels;
    test::WriteFitsImage(path, image);
  }

  // The store lists names in no particular order, so they are compared as a set. A set would hide
  // duplicates; a test that counts entries uses the size of the list instead.
  std::set<std::string> names() {
    const std::list<std::string> list = maps.get_ConfigurationMaps();
    return std::set<std::string>(list.begin(), list.end());
  }

  static double pixel(const hux_image* image, int x, int y) { return hux_image_get(image, x, y, nullptr); }

  // The maps object keeps a pointer to this logger. It is declared last and therefore destroyed
  // first, so the pointer stays valid for its whole life.
  test::TestLogger log;
  TempDir folder{"configmaps"};
  ConfigurationMaps maps;
};

// Three of the seven entries are stored. "b.FITS" differs in case, "c.fits.gz" ends in "gz",
// "d.fits" is a folder and "link.fits" a symbolic link.
TEST_F(ConfigurationMapsTest, StoresRegularFitsFilesByName) {
  writeMap(folder.file("a.fits"), {1, 0, 3, 2});
  writeMap(folder.file("b.FITS"), {1, 1, 1, 1});
  writeMap(folder.file("c.fits.gz"), {1, 1, 1, 1});
  writeMap(folder.file("x.y.fits"), {4, 4, 4, 4});
  writeMap(folder.file("fits"), {5, 5, 5, 5});
  ASSERT_EQ(::mkdir(folder.file("d.fits").c_str(), 0755), 0);
  // The link leads to a good map, so its absence from the names shows that links are left out, not
  // that loading failed.
  ASSERT_EQ(::symlink(folder.file("a.fits").c_str(), folder.file("link.fits").c_str()), 0);

  maps.LoadConfigurationMaps(folder.path());

  EXPECT_EQ(names(), (std::set<std::string>{"a", "x.y", "fits"}));
  EXPECT_TRUE(log.capture.contains("Loading configuration maps from file folder: " + folder.path()));
  EXPECT_TRUE(log.capture.contains("Added configuration map: a"));
  EXPECT_TRUE(log.capture.contains("Added configuration map: x.y"));
  const hux_image* a = maps.get_ConfigurationMap("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(pixel(a, 1, 1), 1.0);
  EXPECT_EQ(pixel(a, 2, 1), 0.0);
  EXPECT_EQ(pixel(a, 1, 2), 3.0);
  EXPECT_EQ(pixel(a, 2, 2), 2.0);
  EXPECT_EQ(maps.get_ConfigurationMap("A"), nullptr);
  EXPECT_EQ(maps.get_ConfigurationMap("b"), nullptr);
}

TEST_F(ConfigurationMapsTest, LoadingAgainKeepsOneEntryPerNameAndEarlierMapsValid) {
  writeMap(folder.file("a.fits"), {1, 0, 3, 2});
  maps.LoadConfigurationMaps(folder.path());
  // This raw pointer is taken before the second load and must outlive the replacement of its
  // entry.
  const hux_image* first = maps.get_ConfigurationMap("a");

  writeMap(folder.file("a.fits"), {7, 7, 7, 7});
  maps.LoadConfigurationMaps(folder.path());

  // Both loads log the map, although the second one replaces the entry instead of adding another.
  EXPECT_EQ(log.capture.count("Added configuration map: a"), 2);
  EXPECT_EQ(maps.get_ConfigurationMaps().size(), 1u);
  EXPECT_EQ(pixel(maps.get_ConfigurationMap("a"), 1, 1), 7.0);
  // The replaced map is still readable by whoever held it.
  EXPECT_EQ(pixel(first, 1, 1), 1.0);

  // A second folder adds to the first.
  TempDir other("configmaps2");
  writeMap(other.file("b.fits"), {2, 2, 2, 2});
  maps.LoadConfigurationMaps(other.path());
  EXPECT_EQ(names(), (std::set<std::string>{"a", "b"}));
}

TEST_F(ConfigurationMapsTest, EmptyFolderGivesOneWarning) {
  EXPECT_TRUE(maps.get_ConfigurationMaps().empty());
  maps.LoadConfigurationMaps(folder.path());
  EXPECT_TRUE(log.capture.contains("Could not find configuration map data files in " + folder.path()));
  // Counting the shared prefix "Could not" shows that an empty folder does not also raise the
  // "valid" warning of a folder with damaged files.
  EXPECT_EQ(log.capture.count("Could not"), 1) << log.capture.dump();
  EXPECT_TRUE(maps.get_ConfigurationMaps().empty());
}

// The "valid" warning depends on the whole store being empty, not on the result of this one
// folder, so the same damaged folder is loaded twice: with an empty store and with a filled one.
TEST_F(ConfigurationMapsTest, DamagedFileIsLoggedAndSkipped) {
  const std::string broken = folder.write("broken.fits", "SIMPLE  = this is not a FITS file\n");
  maps.LoadConfigurationMaps(folder.path());
  EXPECT_TRUE(log.capture.contains("Configuration map " + broken + " cannot be loaded"));
  EXPECT_TRUE(log.capture.contains("Could not find valid configuration map data files in " + folder.path()));

  // With a map stored earlier the store is not empty: no "valid" warning.
  TempDir good("configmaps2");
  writeMap(good.file("g.fits"), {1, 1, 1, 1});
  maps.LoadConfigurationMaps(good.path());
  // Without this the warning from the first load would still be captured and fail the EXPECT_FALSE
  // below.
  log.capture.clear();
  maps.LoadConfigurationMaps(folder.path());
  EXPECT_TRUE(log.capture.contains("Configuration map " + broken + " cannot be loaded"));
  EXPECT_FALSE(log.capture.contains("Could not find valid"));
  EXPECT_NE(maps.get_ConfigurationMap("g"), nullptr);
}

TEST_F(ConfigurationMapsTest, MissingFolderAndFileInsteadOfFolder) {
  maps.LoadConfigurationMaps(folder.file("missing"));
  EXPECT_TRUE(log.capture.contains("Could not find configuration map data folder!"));
  EXPECT_TRUE(log.capture.contains("Please place configuration map data in: " + folder.file("missing")));
  EXPECT_EQ(log.capture.count("Could not"), 1);

  log.capture.clear();
  // A plain file passes the stat check and fails only in opendir, so the message carries the
  // system's text for ENOTDIR.
  maps.LoadConfigurationMaps(folder.write("plain.txt", "x"));
  EXPECT_TRUE(log.capture.contains("Could not open configuration map data folder: Not a directory"))
      << log.capture.dump();
}

}  // namespace
}  // namespace vyx
