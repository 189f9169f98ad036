/*
 * Writes FITS files for tests in two ways. FitsTestWriter keeps one cfitsio file open, to which
 * addImage and addTable append HDUs, while hdus_ tells whether a primary HDU exists yet. The free
 * functions from FitsCard on assemble headers and data as raw bytes without the library. cfitsio
 * calls do nothing once their status is non-zero, so one check() after a group of calls reports
 * the first failure. Call close() at the end to learn of errors, because the destructor drops
 * them.
 */
#include "vyx/testsupport/FitsTestWriter.h"

#include <fitsio.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace vyx {
namespace test {

namespace {

fitsfile* handle(void* file) { return static_cast<fitsfile*>(file); }

int compressionType(FitsCompression compression) {
  switch (compression) {
    case FitsCompression::Rice:
      return RICE_1;
    case FitsCompression::Gzip:
      return GZIP_1;
    case FitsCompression::Gzip2:
      return GZIP_2;
    case FitsCompression::Hcompress:
      return HCOMPRESS_1;
    case FitsCompression::Plio:
      return PLIO_1;
    case FitsCompression::None:
      break;
  }
  return 0;
}

long long pixelCount(const std::vector<long long>& axes) {
  // An image without axes has no pixels, so the product must not start at 1 for it. An axis of
  // length 0 also gives 0.
  long long count = axes.empty() ? 0 : 1;
  for (long long axis : axes) count *= axis;
  return count;
}

// Stored value of a physical value: (value - bzero) / bscale, rounded for integer images.
double storedValue(const FitsImage& image, double value) {
  // With bzero 32768 and bscale 1, the value 40000 is stored as 7232. bscale must not be 0. Under
  // the default rounding mode halves go to the even neighbour, so 2.5 becomes 2.
  const double stored = (value - image.bzero) / image.bscale;
  return image.bitpix > 0 ? std::nearbyint(stored) : stored;
}

template <typename T>
void writeStored(fitsfile* file, int datatype, const std::vector<double>& stored, int* status) {
  std::vector<T> values(stored.size());
  // Integer images arrive here already rounded, so the cast cuts off no fraction. The values must
  // lie within the range of T.
  for (size_t i = 0; i < stored.size(); ++i) values[i] = static_cast<T>(stored[i]);
  fits_write_img(file, datatype, 1, static_cast<LONGLONG>(values.size()), values.data(), status);
}

}  // namespace

FitsTestWriter::FitsTestWriter(const std::string& path) : path_(path) {
  // cfitsio refuses to create a file that already exists.
  std::remove(path.c_str());
  fitsfile* file = nullptr;
  int status = 0;
  // This variant takes the path literally; the general create call would interpret brackets and
  // other characters of cfitsio's extended file names.
  fits_create_diskfile(&file, path.c_str(), &status);
  check(status, "create " + path);
  file_ = file;
}

FitsTestWriter::~FitsTestWriter() {
  // The status is ignored because a destructor must not throw. After close() the pointer is null
  // and nothing is left to do.
  if (file_ != nullptr) {
    int status = 0;
    fits_close_file(handle(file_), &status);
  }
}

void FitsTestWriter::check(int status, const std::string& what) {
  if (status == 0) return;
  char text[FLEN_STATUS] = {0};
  fits_get_errstatus(status, text);
  // cfitsio keeps a process-wide stack of messages. Emptying it stops this failure from showing up
  // in the report of a later one.
  fits_clear_errmsg();
  throw std::runtime_error("FitsTestWriter: " + what + ": " + text);
}

void FitsTestWriter::ensurePrimary() {
  // Tables, and compressed images, which are stored as tables, cannot be the primary HDU. An empty
  // image with no axes takes that place if nothing has been written yet.
  if (hdus_ > 0) return;
  int status = 0;
  fits_create_img(handle(file_), 8, 0, nullptr, &status);
  check(status, "empty primary HDU");
  hdus_ = 1;
}

void FitsTestWriter::writeKeywords(const std::vector<FitsKeyword>& keywords) {
  fitsfile* file = handle(file_);
  for (const FitsKeyword& keyword : keywords) {
    int status = 0;
    char* comment = keyword.comment.empty() ? nullptr : const_cast<char*>(keyword.comment.c_str());
    char* name = const_cast<char*>(keyword.name.c_str());
    const FitsKeyword::Value& value = keyword.value;
    // These two keywords hold free text and may repeat, so they have calls of their own. A value
    // that is not a string is written as empty text, and the comment field is not used.
    if (keyword.name == "COMMENT" || keyword.name == "HISTORY") {
      const std::string text = std::holds_alternative<std::string>(value) ? std::get<std::string>(value) : "";
      if (keyword.name == "COMMENT") {
        fits_write_comment(file, text.c_str(), &status);
      } else {
        fits_write_history(file, text.c_str(), &status);
      }
    } else if (std::holds_alternative<std::monostate>(value)) {
      // Writes the keyword with an undefined value, which differs from an empty string.
      fits_write_key_null(file, name, comment, &status);
    } else if (std::holds_alternative<bool>(value)) {
      // cfitsio reads a TLOGICAL value through an int pointer, so the bool needs an int of its
      // own.
      int logical = std::get<bool>(value) ? 1 : 0;
      fits_write_key(file, TLOGICAL, name, &logical, comment, &status);
    } else if (std::holds_alternative<long long>(value)) {
      LONGLONG integer = std::get<long long>(value);
      fits_write_key(file, TLONGLONG, name, &integer, comment, &status);
    } else if (std::holds_alternative<double>(value)) {
      double real = std::get<double>(value);
      fits_write_key(file, TDOUBLE, name, &real, comment, &status);
    } else {
      const std::string& text = std::get<std::string>(value);
      // A card has 80 columns; the name and "= " take 10 and the quotes 2, which leaves 68. Longer
      // text is continued over several cards.
      if (text.size() > 68) {
        fits_write_key_longstr(file, name, text.c_str(), comment, &status);
      } else {
        fits_write_key(file, TSTRING, name, const_cast<char*>(text.c_str()), comment, &status);
      }
    }
    // The status is checked for each keyword, so that the error names the one that failed.
    check(status, "keyword " + keyword.name);
  }
}

FitsTestWriter& FitsTestWriter::addImage(const FitsImage& image) {
  fitsfile* file = handle(file_);
  const bool compressed = image.compression != FitsCompression::None;
  if (compressed) ensurePrimary();
  const long long count = pixelCount(image.axes);
  // Checked before the image HDU is created, so a mismatch does not leave one without its pixels.
  if (static_cast<long long>(image.values.size()) != count) {
    throw std::runtime_error("FitsTestWriter: " + std::to_string(image.values.size()) + " values for " +
                             std::to_string(count) + " pixels");
  }
  int status = 0;
  if (compressed) {
    // The settings belong to the open file and act on the next image created, so they have to come
    // before fits_create_imgll.
    fits_set_compression_type(file, compressionType(image.compression), &status);
    // Real pixels are compressed without quantization, so they come back exactly.
    if (image.bitpix < 0) fits_set_quantize_level(file, 0.0f, &status);
    // The sizes are copied because cfitsio takes them as long. Without a tile, cfitsio picks its
    // default tiling.
    if (!image.tile.empty()) {
      std::vector<long> tile(image.tile.begin(), image.tile.end());
      fits_set_tile_dim(file, static_cast<int>(tile.size()), tile.data(), &status);
    }
    check(status, "compression settings");
  }
  std::vector<long long> axes = image.axes;
  // If this is the first HDU of the file, a plain image becomes the primary one.
  fits_create_imgll(file, image.bitpix, static_cast<int>(axes.size()), axes.empty() ? nullptr : axes.data(), &status);
  check(status, "image HDU");
  if (compressed) {
    fits_set_compression_type(file, 0, &status);  // later HDUs are plain again
    check(status, "compression reset");
  }
  ++hdus_;
  // The defaults 0 and 1 change nothing, so the two keywords are written only when at least one
  // differs.
  const bool scaled = image.bzero != 0.0 || image.bscale != 1.0;
  if (scaled) {
    fits_write_key(file, TDOUBLE, const_cast<char*>("BZERO"), const_cast<double*>(&image.bzero), nullptr, &status);
    fits_write_key(file, TDOUBLE, const_cast<char*>("BSCALE"), const_cast<double*>(&image.bscale), nullptr, &status);
    check(status, "BZERO/BSCALE");
  }
  if (image.hasBlank) {
    LONGLONG blank = image.blank;
    fits_write_key(file, TLONGLONG, const_cast<char*>("BLANK"), &blank, nullptr, &status);
    check(status, "BLANK");
  }
  if (!image.extname.empty()) {
    fits_write_key(file, TSTRING, const_cast<char*>("EXTNAME"), const_cast<char*>(image.extname.c_str()), nullptr,
                   &status);
    check(status, "EXTNAME");
  }
  writeKeywords(image.keywords);
  // An image without pixels is complete with its header.
  if (count == 0) return *this;

  std::vector<double> stored(image.values.size());
  for (size_t i = 0; i < stored.size(); ++i) stored[i] = storedValue(image, image.values[i]);
  // Blank pixels are set after the scaling, because BLANK is compared with stored values, not
  // physical ones. An index out of range throws; a negative one turns into a huge size_t and
  // throws as well.
  for (long long index : image.blankPixels) stored.at(static_cast<size_t>(index)) = static_cast<double>(image.blank);
  // Write the stored values as they are: cfitsio must not scale them once more.
  fits_set_hdustruc(file, &status);
  // Has to follow the call above, which reads BSCALE and BZERO from the header and would put their
  // scaling back in force. The scale comes first here, then the zero.
  fits_set_bscale(file, 1.0, 0.0, &status);
  fits_set_imgnull(file, 0, &status);
  switch (image.bitpix) {  // the file's own element type: compressed HDUs take nothing else
    case 8:
      writeStored<unsigned char>(file, TBYTE, stored, &status);
      break;
    case 16:
      writeStored<short>(file, TSHORT, stored, &status);
      break;
    case 32:
      writeStored<int>(file, TINT, stored, &status);
      break;
    case 64:
      writeStored<LONGLONG>(file, TLONGLONG, stored, &status);
      break;
    case -32:
      writeStored<float>(file, TFLOAT, stored, &status);
      break;
    default:
      // Serves bitpix -64.
      writeStored<double>(file, TDOUBLE, stored, &status);
      break;
  }
  check(status, "pixels");
  return *this;
}

FitsTestWriter& FitsTestWriter::addTable(const FitsTable& table) {
  ensurePrimary();
  fitsfile* file = handle(file_);
  // The arrays only borrow the strings of the table, which outlives the cfitsio call. The casts
  // are needed because the library takes non-const pointers.
  std::vector<char*> names;
  std::vector<char*> forms;
  std::vector<char*> units;
  for (const FitsColumn& column : table.columns) {
    names.push_back(const_cast<char*>(column.name.c_str()));
    forms.push_back(const_cast<char*>(column.form.c_str()));
    units.push_back(const_cast<char*>(column.unit.c_str()));
  }
  int status = 0;
  fits_create_tbl(file, BINARY_TBL, table.rows, static_cast<int>(table.columns.size()), names.data(), forms.data(),
                  units.data(), table.extname.empty() ? nullptr : table.extname.c_str(), &status);
  check(status, "table HDU");
  ++hdus_;
  writeKeywords(table.keywords);
  // A column is filled from the first non-empty list among texts, numbers and integers; the others
  // are ignored. If all are empty, no cells are written for it.
  for (size_t c = 0; c < table.columns.size(); ++c) {
    const FitsColumn& column = table.columns[c];
    // FITS counts columns, rows and elements from 1.
    const int number = static_cast<int>(c) + 1;
    if (!column.texts.empty()) {
      std::vector<char*> texts;
      for (const std::string& text : column.texts) texts.push_back(const_cast<char*>(text.c_str()));
      fits_write_col(file, TSTRING, number, 1, 1, static_cast<LONGLONG>(texts.size()), texts.data(), &status);
    } else if (!column.numbers.empty()) {
      std::vector<double> numbers = column.numbers;
      // Writing starts at the first row and runs on through the following ones, so 6 numbers in a
      // column of form "3D" fill two rows. cfitsio converts the doubles to the type of the column.
      fits_write_col(file, TDOUBLE, number, 1, 1, static_cast<LONGLONG>(numbers.size()), numbers.data(), &status);
    } else if (!column.integers.empty()) {
      std::vector<LONGLONG> integers(column.integers.begin(), column.integers.end());
      fits_write_col(file, TLONGLONG, number, 1, 1, static_cast<LONGLONG>(integers.size()), integers.data(), &status);
    }
    check(status, "column " + column.name);
  }
  return *this;
}

void FitsTestWriter::close() {
  if (file_ == nullptr) return;
  int status = 0;
  fits_close_file(handle(file_), &status);
  // Cleared before the check, which may throw; the destructor would otherwise close the same
  // handle again.
  file_ = nullptr;
  check(status, "close " + path_);
}

void WriteFitsImage(const std::string& path, const FitsImage& image) {
  FitsTestWriter writer(path);
  writer.addImage(image);
  writer.close();
}

std::vector<double> Ramp(long long n, double start, double step) {
  // A negative count gives an empty list. Ramp(4, 1, 0.5) yields 1, 1.5, 2, 2.5.
  std::vector<double> values(static_cast<size_t>(n > 0 ? n : 0));
  for (size_t i = 0; i < values.size(); ++i) values[i] = start + step * static_cast<double>(i);
  return values;
}

std::string FitsCard(const std::string& key, const std::string& value) {
  char card[96];
  // The key is padded or cut to 8 characters and the card to 80, so "NAXIS" and "2" give "NAXIS
  // = 2" and trailing spaces. The value is copied as it is, so a string value must bring its own
  // quotes.
  std::snprintf(card, sizeof card, "%-8.8s= %s", key.c_str(), value.c_str());
  std::string text(card);
  text.resize(80, ' ');
  return text;
}

std::string FitsHeader(const std::vector<std::string>& cards) {
  std::string header;
  for (const std::string& card : cards) header += card;
  header += "END";
  // Rounds up to whole blocks of 2880 bytes. 36 cards of 80 bytes fill one block exactly, so END
  // makes 2883 bytes and the header grows to 5760. The cards must be 80 bytes each, since they are
  // joined without separators.
  header.resize((header.size() + 2879) / 2880 * 2880, ' ');
  return header;
}

std::string FitsData(const std::string& bytes) {
  std::string data = bytes;
  // Data is padded with zero bytes where the header uses spaces. Empty data stays empty.
  data.resize((data.size() + 2879) / 2880 * 2880, '\0');
  return data;
}

void WriteFitsBytes(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path);
}

std::string FitsInt64Bytes(const std::vector<int64_t>& stored) {
  std::string data;
  data.reserve(stored.size() * 8);
  for (int64_t v : stored) {
    // FITS stores integers with the highest byte first, so 1 becomes seven zero bytes and a 1. The
    // cast to unsigned keeps the two's complement bits of negative values.
    for (int shift = 56; shift >= 0; shift -= 8) data += static_cast<char>((static_cast<uint64_t>(v) >> shift) & 0xff);
  }
  return data;
}

void WriteFitsInt64Image(const std::string& path, const std::vector<long long>& axes,
                         const std::vector<int64_t>& stored, const std::vector<std::string>& cards) {
  // The standard fixes the order of these keywords: SIMPLE, BITPIX, NAXIS, then the axis lengths.
  // Extra cards can only follow them. The caller has to supply as many stored values as the axes
  // call for.
  std::vector<std::string> header = {FitsCard("SIMPLE", "T"), FitsCard("BITPIX", "64"),
                                     FitsCard("NAXIS", std::to_string(axes.size()))};
  for (size_t i = 0; i < axes.size(); ++i)
    header.push_back(FitsCard("NAXIS" + std::to_string(i + 1), std::to_string(axes[i])));
  header.insert(header.end(), cards.begin(), cards.end());
  WriteFitsBytes(path, FitsHeader(header) + FitsData(FitsInt64Bytes(stored)));
}

}  // namespace test
}  // namespace vyx
