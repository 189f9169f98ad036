// Files the FITS reader refuses, given to the viewer as a user would (-F): the viewer's log says
// that the file could not be loaded, and why.
#include <gtest/gtest.h>

#include <string>

#include "ViewerTestSupport.h"
#include "vyx/VyxViewer.h"
#include "vyx/testsupport/FitsTestWriter.h"

namespace vyx {
namespace test {
namespace {

const std::string EMPTY_PRIMARY =
    FitsHeader({FitsCard("SIMPLE", "T"), FitsCard("BITPIX", "8"), FitsCard("NAXIS", "0")});
const std::string ONE_BLOCK = FitsData(std::string(2880, '\x01'));

struct RefusedFile {
  const char* name;
  std::string bytes;
  const char* hdu;     // the -F suffix choosing the HDU
  const char* reason;  // what the refusal says
};

TEST(ViewerFileLoad, RefusedFilesAreReportedWithTheirReason) {
  const RefusedFile cases[] = {
      {"table of 2^31 rows",
       EMPTY_PRIMARY +
           FitsHeader({FitsCard("XTENSION", "'BINTABLE'"), FitsCard("BITPIX", "8"), FitsCard("NAXIS", "2"),
                       FitsCard("NAXIS1", "4"), FitsCard("NAXIS2", "2147483648"), FitsCard("PCOUNT", "0"),
                       FitsCard("GCOUNT", "1"), FitsCard("TFIELDS", "1"), FitsCard("TFORM1", "'1J'")}) +
           ONE_BLOCK,
       "[1]", "the HDU declares 8589934592 data bytes, the file holds 2880 after its header"},
      {"image beyond the file",
       FitsHeader({FitsCard("SIMPLE", "T"), FitsCard("BITPIX", "-32"), FitsCard("NAXIS", "2"),
                   FitsCard("NAXIS1", "3000"), FitsCard("NAXIS2", "2000")}) +
           ONE_BLOCK,
       "", "the HDU declares 24000000 data bytes, the file holds 2880 after its header"},
  };
  for (const RefusedFile& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir("viewer-refused");
    const std::string path = dir.file("refused.fits");
    WriteFitsBytes(path, c.bytes);
    LogCapture log(ViewerLog4cplus("VyxStandardViewer"));
    VyxViewer viewer;
    CommandLine line({"-F", path + c.hdu});
    ASSERT_TRUE(viewer.Init(line.argc(), line.argv()));
    ASSERT_TRUE(
        ServeUntil([&] { return log.contains("Could not load file '" + path + "'"); }, std::chrono::seconds(20)))
        << log.dump();
    EXPECT_TRUE(log.contains("Error loading data of file: " + path + " : ")) << log.dump();
    EXPECT_TRUE(log.contains(c.reason)) << log.dump();
  }
}

}  // namespace
}  // namespace test
}  // namespace vyx
