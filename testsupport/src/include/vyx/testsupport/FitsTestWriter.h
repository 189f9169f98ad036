#ifndef VYX_TESTSUPPORT_FITS_TEST_WRITER_H
#define VYX_TESTSUPPORT_FITS_TEST_WRITER_H

// Writes FITS files for tests straight through cfitsio, independent of the code under test.
//
//   vyx::test::FitsImage image;
//   image.bitpix = 16;
//   image.axes = {4, 3};                       // NAXIS1 = 4 (x), NAXIS2 = 3 (y); {nx, ny, nz} for a cube
//   image.values = vyx::test::Ramp(12, 0, 1);  // physical values, x fastest, row 1 first
//   image.bzero = 32768;                       // stored = (value - bzero) / bscale
//   image.keywords = {{"OBJECT", "M31"}, {"CD1_1", -2.5e-4}, {"DATAMIN", 0LL}};
//   vyx::test::FitsTestWriter(dir.file("a.fits")).addImage(image).addTable(table).close();

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace vyx {
namespace test {

// One header keyword. A value of std::monostate writes a keyword without a value; the names
// "COMMENT" and "HISTORY" write commentary cards with the string value as text.
struct FitsKeyword {
  using Value = std::variant<std::monostate, bool, long long, double, std::string>;
  FitsKeyword(std::string keyName, Value keyValue, std::string keyComment = std::string())
      : name(std::move(keyName)), value(std::move(keyValue)), comment(std::move(keyComment)) {}
  FitsKeyword(std::string keyName, bool keyValue, std::string keyComment = std::string())
      : FitsKeyword(std::move(keyName), Value(keyValue), std::move(keyComment)) {}
  FitsKeyword(std::string keyName, int keyValue, std::string keyComment = std::string())
      : FitsKeyword(std::move(keyName), Value(static_cast<long long>(keyValue)), std::move(keyComment)) {}
  FitsKeyword(std::string keyName, long long keyValue, std::string keyComment = std::string())
      : FitsKeyword(std::move(keyName), Value(keyValue), std::move(keyComment)) {}
  FitsKeyword(std::string keyName, double keyValue, std::string keyComment = std::string())
      : FitsKeyword(std::move(keyName), Value(keyValue), std::move(keyComment)) {}
  FitsKeyword(std::string keyName, const char* keyValue, std::string keyComment = std::string())
      : FitsKeyword(std::move(keyName), Value(std::string(keyValue)), std::move(keyComment)) {}
  FitsKeyword(std::string keyName, std::string keyValue, std::string keyComment = std::string())
      : FitsKeyword(std::move(keyName), Value(std::move(keyValue)), std::move(keyComment)) {}
  std::string name;
  Value value;
  std::string comment;
};

enum class FitsCompression { None, Rice, Gzip, Gzip2, Hcompress, Plio };

// An image HDU (primary or extension). An empty axes list writes a header-only HDU (NAXIS 0).
struct FitsImage {
  int bitpix = 16;              // 8, 16, 32, 64, -32 or -64
  std::vector<long long> axes;  // NAXIS1, NAXIS2, ...
  std::vector<double> values;   // physical values of all pixels (product of axes), x fastest
  double bzero = 0.0;           // written as BZERO/BSCALE when not 0/1
  double bscale = 1.0;
  bool hasBlank = false;               // integer images: BLANK keyword ...
  long long blank = 0;                 // ... with this stored value
  std::vector<long long> blankPixels;  // indices of pixels written as BLANK (integer images)
  std::string extname;                 // EXTNAME when not empty
  std::vector<FitsKeyword> keywords;
  FitsCompression compression = FitsCompression::None;  // extensions only: a tile-compressed image
  std::vector<long long> tile;                          // tile sizes (default: one row per tile)
};

// One column of a binary table: form as in TFORM ("1J", "1E", "1D", "1K", "1I", "1B", "1L", "3J",
// "16A"...). Numeric columns take numbers (repeat values per row, row after row), or integers for
// values a double cannot hold exactly (64-bit columns); text columns texts.
struct FitsColumn {
  std::string name;
  std::string form;
  std::string unit;
  std::vector<double> numbers;
  std::vector<std::string> texts;
  std::vector<long long> integers = {};
};

struct FitsTable {
  long long rows = 0;
  std::vector<FitsColumn> columns;
  std::string extname;
  std::vector<FitsKeyword> keywords;
};

// Writes one file HDU by HDU. The file is created on construction (an existing one is replaced);
// the first added HDU is the primary one unless it is a table or a compressed image, in which case an
// empty primary HDU is written first. Errors throw std::runtime_error with cfitsio's text.
class FitsTestWriter {
 public:
  explicit FitsTestWriter(const std::string& path);
  ~FitsTestWriter();
  FitsTestWriter(const FitsTestWriter&) = delete;
  FitsTestWriter& operator=(const FitsTestWriter&) = delete;

  FitsTestWriter& addImage(const FitsImage& image);
  FitsTestWriter& addTable(const FitsTable& table);
  // Closes the file (also done by the destructor, which does not throw).
  void close();

 private:
  void ensurePrimary();
  void writeKeywords(const std::vector<FitsKeyword>& keywords);
  void check(int status, const std::string& what);

  std::string path_;
  void* file_ = nullptr;  // fitsfile*
  int hdus_ = 0;
};

// Writes a file holding one image in its primary HDU (or, when compressed, in extension 1).
void WriteFitsImage(const std::string& path, const FitsImage& image);

// n values start, start + step, ...
std::vector<double> Ramp(long long n, double start = 0.0, double step = 1.0);

// Raw FITS bytes, for files that a FITS library would refuse to write (hostile sizes, damaged
// headers, truncated data):
//   WriteFitsBytes(path, FitsHeader({FitsCard("SIMPLE", "T"), FitsCard("BITPIX", "8"), ...}) +
//                        FitsData(std::string(100, '\x01')));
// One 80-byte card "KEY     = value" (value as written in the file: "T", "8", "'IMAGE   '").
std::string FitsCard(const std::string& key, const std::string& value);
// The cards followed by END, padded with blanks to a multiple of 2880 bytes.
std::string FitsHeader(const std::vector<std::string>& cards);
// Data bytes padded with zeros to a multiple of 2880 bytes.
std::string FitsData(const std::string& bytes);
// Writes the bytes as they stand (an existing file is replaced).
void WriteFitsBytes(const std::string& path, const std::string& bytes);

// BITPIX 64 values as a file holds them: big-endian, 8 bytes each.
std::string FitsInt64Bytes(const std::vector<int64_t>& stored);
// A file of one BITPIX 64 image of the axes (NAXIS1, NAXIS2, ...) holding the stored values as
// they stand, with further cards (FitsCard("BZERO", "9223372036854775808")) before END. A FITS
// library would write stored values from physical ones through doubles, rounded beyond 2^53.
void WriteFitsInt64Image(const std::string& path, const std::vector<long long>& axes,
                         const std::vector<int64_t>& stored, const std::vector<std::string>& cards = {});

}  // namespace test
}  // namespace vyx

#endif
