#ifndef VYX_IMAGELIBS_TESTS_FITS_FILES_H
#define VYX_IMAGELIBS_TESTS_FITS_FILES_H

// FITS files of every HDU class that the reader tells apart, written into a private folder.

#include <string>
#include <vector>

#include "vyx/testsupport/FitsTestWriter.h"
#include "vyx/testsupport/TempDir.h"

namespace vyx {
namespace test {

inline FitsImage MakeImage(int bitpix, std::vector<long long> axes, double start = 0.0) {
  FitsImage image;
  image.bitpix = bitpix;
  image.axes = std::move(axes);
  long long n = image.axes.empty() ? 0 : 1;
  for (long long axis : image.axes) n *= axis;
  image.values = Ramp(n, start, 1.0);
  return image;
}

inline FitsTable MakeTable(const std::string& extname) {
  FitsTable table;
  table.rows = 3;
  table.extname = extname;
  FitsColumn flux;
  flux.name = "FLUX";
  flux.form = "1E";
  flux.numbers = {1.5, 2.5, 3.5};
  table.columns.push_back(flux);
  return table;
}

struct FitsFiles {
  TempDir dir{"imagelibs-fits"};

  // A 4 x 3 16-bit image with world coordinates, values 0 .. 11.
  std::string image() const {
    FitsImage image = MakeImage(16, {4, 3});
    image.keywords = {{"CTYPE1", "RA---TAN"}, {"CTYPE2", "DEC--TAN"}, {"CRPIX1", 2.0},  {"CRPIX2", 2.0},
                      {"CRVAL1", 150.0},      {"CRVAL2", -30.0},      {"CD1_1", -1e-4}, {"CD1_2", 0.0},
                      {"CD2_1", 0.0},         {"CD2_2", 1e-4}};
    return write("image.fits", image);
  }
  // A 4 x 3 x 5 float cube; plane p holds 12 p .. 12 p + 11.
  std::string cube() const { return write("cube.fits", MakeImage(-32, {4, 3, 5})); }
  std::string vector() const { return write("vector.fits", MakeImage(-64, {6}, 10.0)); }
  std::string fourAxes() const { return write("four.fits", MakeImage(8, {2, 2, 2, 2})); }
  // An empty primary HDU and a binary table "EVENTS".
  std::string table() const {
    const std::string path = dir.file("table.fits");
    FitsTestWriter(path).addTable(MakeTable("EVENTS")).close();
    return path;
  }
  // An empty primary HDU and a tile-compressed image (or cube) in extension 1.
  std::string compressed(std::vector<long long> axes) const {
    FitsImage image = MakeImage(32, axes);
    image.compression = FitsCompression::Rice;
    if (axes.size() == 3) image.tile = {axes[0], axes[1], 1};
    const std::string path = dir.file(axes.size() == 3 ? "zcube.fits" : "zimage.fits");
    FitsTestWriter(path).addImage(image).close();
    return path;
  }
  // Primary 100 x 80 (value 1), IMAGE extensions 60 x 120 (2, "SCI") and 100 x 100 (3, no
  // EXTNAME), a table, and a 1-D image extension that a mosaic must leave out.
  std::string mosaic() const {
    const std::string path = dir.file("mosaic.fits");
    FitsImage primary = MakeImage(32, {100, 80});
    primary.values.assign(100 * 80, 1.0);
    FitsImage first = MakeImage(32, {60, 120});
    first.values.assign(60 * 120, 2.0);
    first.extname = "SCI";
    FitsImage second = MakeImage(32, {100, 100});
    second.values.assign(100 * 100, 3.0);
    FitsTestWriter(path)
        .addImage(primary)
        .addImage(first)
        .addImage(second)
        .addTable(MakeTable("CAT"))
        .addImage(MakeImage(32, {7}))
        .close();
    return path;
  }
  // A header-only primary HDU and one 3 x 2 image extension.
  std::string emptyPrimary() const {
    const std::string path = dir.file("empty-primary.fits");
    FitsTestWriter(path).addImage(FitsImage()).addImage(MakeImage(32, {3, 2}, 5.0)).close();
    return path;
  }

  std::string write(const std::string& name, const FitsImage& image) const {
    WriteFitsImage(dir.file(name), image);
    return dir.file(name);
  }
};

}  // namespace test
}  // namespace vyx

#endif
