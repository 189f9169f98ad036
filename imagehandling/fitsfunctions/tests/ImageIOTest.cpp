/*
 * Checks the FITS image functions against in-memory buffers and files written to a temporary
 * folder. A table of CreateForm records, built by two templates, drives one parameterised suite,
 * so the pointer and vector overloads pass through the same checks of type, pixel order and buffer
 * ownership. The file tests save an image and read it back, or write several HDUs with
 * FitsTestWriter and compare the header-derived counts. Raw pointers returned by the functions are
 * released by hand or held in a Hux pointer type, and the release call for a created image follows
 * from who owns its pixels.
 */
#include "vyx/imageIO.h"

#include "vyx/HuxHandles.h"

#include <vyx/testsupport/FitsTestWriter.h>
#include <vyx/testsupport/MemoryUse.h>
#include <vyx/testsupport/TempDir.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using vyx::HuxVectorPtr;
using vyx::HuxWcsPtr;
using vyx::test::FitsCompression;
using vyx::test::FitsImage;
using vyx::test::FitsTestWriter;

// Coordinates count from 1, so element 0 of a buffer is pixel (1, 1).
double Pixel(const hux_image* image, int x, int y) { return hux_image_get(image, x, y, nullptr); }

// One CreateHuxImage form: it builds a 2 x 3 image from six input elements whose first and last
// are the element type's extremes, and says how the image must turn out.
struct CreateForm {
  std::string name;
  hux_type type;
  // True when the image wraps the input buffer, false when it has pixels of its own; it also picks
  // the release function in the test.
  bool borrows;
  // Expected first and last pixel as double, which holds the extremes of the element types used
  // here exactly.
  double lowest;
  double highest;
  // Makes the image from the form's input; setLast changes the input's last element afterwards
  // (to 1) and input() gives the input's address.
  std::function<hux_image*()> create;
  std::function<void()> setLast;
  std::function<const void*()> input;
};

template <typename T>
CreateForm PointerForm(const std::string& name, hux_type type, bool borrows) {
  // The three callables share this buffer through the shared_ptr, and copies of the form share it
  // too. It therefore stays at one address and lives as long as some copy of the form, which a
  // borrowing image needs.
  auto buffer = std::make_shared<std::vector<T>>(
      std::vector<T>{std::numeric_limits<T>::lowest(), 2, 3, 4, 5, std::numeric_limits<T>::max()});
  CreateForm form{name,
                  type,
                  borrows,
                  static_cast<double>(std::numeric_limits<T>::lowest()),
                  static_cast<double>(std::numeric_limits<T>::max()),
                  nullptr,
                  nullptr,
                  nullptr};
  // The uint8_t and int16_t overloads take a non-const pointer and the other pointer overloads a
  // const one, so the cast gives each element type the exact parameter type of its overload.
  form.create = [buffer] {
    using Pointer = std::conditional_t<std::is_same_v<T, uint8_t> || std::is_same_v<T, int16_t>, T*, const T*>;
    return CreateHuxImage(2, 3, static_cast<Pointer>(buffer->data()));
  };
  form.setLast = [buffer] { buffer->back() = 1; };
  form.input = [buffer] { return static_cast<const void*>(buffer->data()); };
  return form;
}

template <typename T>
CreateForm VectorForm(const std::string& name, hux_type type, bool borrows) {
  // Takes over the plain fields only: all three callables are replaced below, and the pointer
  // form's buffer goes with the last of them.
  CreateForm form = PointerForm<T>(name, type, borrows);
  auto buffer = std::make_shared<std::vector<T>>(
      std::vector<T>{std::numeric_limits<T>::lowest(), 2, 3, 4, 5, std::numeric_limits<T>::max()});
  // Passes the address of the vector itself, so the overload under test can check its element
  // count.
  form.create = [buffer] { return CreateHuxImage(2, 3, buffer.get()); };
  form.setLast = [buffer] { buffer->back() = 1; };
  form.input = [buffer] { return static_cast<const void*>(buffer->data()); };
  return form;
}

std::vector<CreateForm> AllCreateForms() {
  // The expected types can hold the extremes of their inputs: 65535 fits a float exactly, while
  // 4294967295 needs more than a float's 24 significant bits and so is expected in a double image.
  return {PointerForm<uint8_t>("uint8 pointer", HUX_TYPE_INT, false),
          VectorForm<unsigned char>("uint8 vector", HUX_TYPE_INT, false),
          PointerForm<int16_t>("int16 pointer", HUX_TYPE_INT, false),
          VectorForm<short>("int16 vector", HUX_TYPE_INT, false),
          PointerForm<int32_t>("int32 pointer", HUX_TYPE_INT, true),
          VectorForm<int>("int32 vector", HUX_TYPE_INT, true),
          PointerForm<float>("float pointer", HUX_TYPE_FLOAT, true),
          VectorForm<float>("float vector", HUX_TYPE_FLOAT, true),
          PointerForm<double>("double pointer", HUX_TYPE_DOUBLE, true),
          VectorForm<double>("double vector", HUX_TYPE_DOUBLE, true),
          PointerForm<uint16_t>("uint16 pointer", HUX_TYPE_FLOAT, false),
          VectorForm<unsigned short>("uint16 vector", HUX_TYPE_FLOAT, false),
          PointerForm<uint32_t>("uint32 pointer", HUX_TYPE_DOUBLE, false),
          VectorForm<unsigned int>("uint32 vector", HUX_TYPE_DOUBLE, false)};
}

// Needs no state of its own, since the form given as parameter carries the input and the
// expectations.
class CreateFormTest : public ::testing::TestWithParam<CreateForm> {};

// Checks the fresh image first and changes the input only afterwards. The late change separates
// the two kinds of image: a wrapped one shows the new 1, a copied or converted one still shows the
// old extreme.
TEST_P(CreateFormTest, TypeValuesAndOwnership) {
  const CreateForm& form = GetParam();
  hux_image* image = form.create();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(GetHuxImageType(image), form.type);
  EXPECT_EQ(hux_image_get_size_x(image), 2);
  EXPECT_EQ(hux_image_get_size_y(image), 3);
  EXPECT_EQ(Pixel(image, 1, 1), form.lowest);  // element 0
  EXPECT_EQ(Pixel(image, 2, 1), 2.0);
  EXPECT_EQ(Pixel(image, 1, 2), 3.0);           // element 2 starts row 2
  EXPECT_EQ(Pixel(image, 2, 3), form.highest);  // element 5
  EXPECT_EQ(hux_image_owns_buffer(image) == 0, form.borrows);
  // The data address equals the input address exactly when the buffer is wrapped, which
  // cross-checks the ownership flag above.
  EXPECT_EQ(hux_image_get_data(image) == form.input(), form.borrows);
  form.setLast();
  EXPECT_EQ(Pixel(image, 2, 3), form.borrows ? 1.0 : form.highest);  // a borrowed buffer shows changes
  if (form.borrows) {
    UnwrapHuxImage(image);
  } else {
    DeleteHuxImage(image);
  }
}

TEST_P(CreateFormTest, DeleteNeverFreesABorrowedBuffer) {
  const CreateForm& form = GetParam();
  // With a sanitizer build a freed caller buffer shows up when the form's buffer is released.
  DeleteHuxImage(form.create());
  // Writes to the input after the image is gone, which is valid only if the caller's buffer
  // survived the deletion.
  form.setLast();
}

// Unwrapping an image that owns its pixels (a copying form) frees them; a borrowed buffer stays
// the caller's.
TEST(UnwrapHuxImageTest, FreesOnlyPixelsThatTheImageOwns) {
  std::vector<unsigned char> bytes(1000 * 1000, 7);
  // Measured after the byte vector is allocated, so its 1,000,000 bytes do not count towards the
  // difference.
  const long long before = vyx::test::HeapBytesInUse();
  for (int round = 0; round < 4; ++round) {
    hux_image* owning = CreateHuxImage(1000, 1000, &bytes);
    ASSERT_NE(owning, nullptr);
    ASSERT_NE(hux_image_owns_buffer(owning), 0);
    UnwrapHuxImage(owning);
  }
  // The limit of 1,048,576 bytes leaves room for small unrelated allocations, yet a single leaked
  // image of 1,000,000 four-byte pixels already exceeds it.
  EXPECT_LT(vyx::test::HeapBytesInUse() - before, 1 << 20);  // 4 MB per round when leaked

  std::vector<float> floats(6, 1.0f);
  hux_image* borrowing = CreateHuxImage(2, 3, &floats);
  ASSERT_NE(borrowing, nullptr);
  UnwrapHuxImage(borrowing);
  floats[5] = 2.0f;  // still the caller's (a sanitizer build would report a freed buffer)
  EXPECT_EQ(floats[5], 2.0f);
}

INSTANTIATE_TEST_SUITE_P(AllForms, CreateFormTest, ::testing::ValuesIn(AllCreateForms()),
                         [](const ::testing::TestParamInfo<CreateForm>& param_info) {
                           std::string name = param_info.param.name;
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "uint8 pointer" becomes "uint8_pointer".
                           for (char& c : name) {
                             if (c == ' ') c = '_';
                           }
                           return name;
                         });

TEST(CreateHuxImage, RefusesBadSizesAndShortVectors) {
  std::vector<float> six(6, 1.0f);
  std::vector<unsigned short> five(5, 1);
  // A pointer form cannot know how long its buffer is, so for it only the size, null and cap
  // checks apply; the vector forms are also checked for length.
  EXPECT_EQ(CreateHuxImage(0, 3, six.data()), nullptr);
  EXPECT_EQ(CreateHuxImage(2, -1, &six), nullptr);
  EXPECT_EQ(CreateHuxImage(2, 3, &five), nullptr);  // 5 elements for 6 pixels
  std::vector<short> shortVector(5, 1);
  EXPECT_EQ(CreateHuxImage(3, 2, &shortVector), nullptr);
  std::vector<int> empty;
  EXPECT_EQ(CreateHuxImage(1, 1, &empty), nullptr);
  // The cast selects the double overload, because a bare nullptr would match several pointer
  // overloads equally well.
  EXPECT_EQ(CreateHuxImage(2, 3, static_cast<const double*>(nullptr)), nullptr);
  // The pixel count is formed in 64 bits and capped: no wrap-around to a small buffer.
  EXPECT_EQ(CreateHuxImage(INT_MAX, INT_MAX, six.data()), nullptr);
  // The product is 4,295,032,832, which would shrink to 65,536 in 32 bits; INT_MAX x INT_MAX above
  // would shrink to 1, a count that looks harmless.
  EXPECT_EQ(CreateHuxImage(65536, 65537, &five), nullptr);
  // A longer vector is fine; elements beyond width x height are not used.
  std::vector<unsigned short> seven(7, 9);
  hux_image* image = CreateHuxImage(2, 3, &seven);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(Pixel(image, 2, 3), 9.0);
  DeleteHuxImage(image);
}

// GoogleTest builds a new fixture for each test, so each gets its own TempDir, and the library's
// error state is reset before the test body runs.
class ImageIOFileTest : public ::testing::Test {
 protected:
  void SetUp() override { hux_error_reset(); }
  vyx::test::TempDir dir{"imageio"};
};

// Follows unsigned 16-bit values through the float image they are converted to, into a file with
// BITPIX -32 and back, where 65535 and 40000 must return unchanged.
TEST_F(ImageIOFileTest, SaveThenLoad) {
  std::vector<unsigned short> values = {0, 1, 65535, 40000, 7, 8};
  hux_image* image = CreateHuxImage(3, 2, &values);
  hux_propertylist* header = hux_propertylist_new();
  hux_propertylist_append_string(header, "OBJECT", "test");
  // Contradicts the two axes of the image on purpose. The plane count of 1 read back below shows
  // that the file describes the real image and not this card.
  hux_propertylist_append_int(header, "NAXIS", 7);
  const std::string path = dir.file("saved.fits");
  ASSERT_TRUE(SaveHuxImage(image, path.c_str(), header));
  ASSERT_TRUE(SaveHuxImage(image, path.c_str(), header));  // replaces the file
  hux_image* loaded = LoadHuxImage(path.c_str(), 0, 0);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(GetHuxImageType(loaded), HUX_TYPE_FLOAT);
  // Turns the row-by-row index into coordinates from 1: i = 4 gives x = 4 % 3 + 1 = 2 and y = 4 /
  // 3 + 1 = 2, where the value is 7.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Pixel(loaded, i % 3 + 1, i / 3 + 1), values[static_cast<size_t>(i)]);
  hux_propertylist* saved = GetHuxImagePropertyList(path.c_str(), 0);
  EXPECT_STREQ(hux_propertylist_get_string(saved, "OBJECT"), "test");
  EXPECT_EQ(GetHuxImagePlanCount(saved), 1);
  EXPECT_EQ(GetHuxImageBitPix(saved), -32);
  EXPECT_EQ(GetHuxImageExtensions(path.c_str()), 0);
  DeleteHuxPropertyList(saved);
  DeleteHuxPropertyList(header);
  DeleteHuxImage(loaded);
  DeleteHuxImage(image);

  EXPECT_FALSE(SaveHuxImage(nullptr, path.c_str(), nullptr));
  // The folder "none" was not created, so the save must fail. Assigning inside the call keeps the
  // new image reachable for the release on the next line.
  EXPECT_FALSE(SaveHuxImage(image = CreateHuxImage(1, 1, &values), dir.file("none/x.fits").c_str(), nullptr));
  DeleteHuxImage(image);
  EXPECT_EQ(LoadHuxImage(dir.file("missing.fits").c_str(), 0, 0), nullptr);
  EXPECT_EQ(GetHuxImagePropertyList(dir.file("missing.fits").c_str(), 0), nullptr);
  EXPECT_EQ(GetHuxImageExtensions(dir.file("missing.fits").c_str()), -1);
}

// Writes six HDUs, the first being the primary, and expects the compressed ones to report the
// planes and BITPIX of the image they hold. In FITS such an image is stored as a binary table,
// whose own NAXIS and BITPIX describe the table instead.
TEST_F(ImageIOFileTest, PlanCountAndBitpixOfPlainAndCompressedHdus) {
  FitsImage image;
  image.bitpix = 16;
  image.axes = {4, 3};
  image.values = vyx::test::Ramp(12);
  FitsImage cube = image;
  cube.bitpix = -32;
  cube.axes = {4, 3, 5};
  cube.values = vyx::test::Ramp(60);
  FitsImage vector = image;
  vector.bitpix = 32;
  vector.axes = {12};
  FitsImage packedImage = image;
  packedImage.compression = FitsCompression::Rice;
  FitsImage packedCube = cube;
  packedCube.compression = FitsCompression::Gzip;
  // An HDU without axes has NAXIS 0, for which the plane count is -1.
  FitsImage empty;
  empty.axes = {};
  const std::string path = dir.file("hdus.fits");
  FitsTestWriter(path)
      .addImage(image)
      .addImage(cube)
      .addImage(vector)
      .addImage(packedImage)
      .addImage(packedCube)
      .addImage(empty)
      .close();

  struct Expected {
    int position, planes, bitpix;
  };
  // Each entry gives the HDU position, its planes and its BITPIX, in the order of the addImage
  // calls above.
  for (const Expected& e : {Expected{0, 1, 16}, Expected{1, 5, -32}, Expected{2, 0, 32}, Expected{3, 1, 16},
                            Expected{4, 5, -32}, Expected{5, -1, 16}}) {
    hux_propertylist* header = GetHuxImagePropertyList(path.c_str(), e.position);
    ASSERT_NE(header, nullptr) << e.position;
    EXPECT_EQ(GetHuxImagePlanCount(header), e.planes) << "HDU " << e.position;
    EXPECT_EQ(GetHuxImageBitPix(header), e.bitpix) << "HDU " << e.position;
    DeleteHuxPropertyList(header);
  }
  // Extensions exclude the primary HDU, so six HDUs give 5.
  EXPECT_EQ(GetHuxImageExtensions(path.c_str()), 5);

  hux_image* plane = LoadHuxImage(path.c_str(), 4, 4);  // last plane of the compressed cube
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(GetHuxImageType(plane), HUX_TYPE_FLOAT);
  // The last pixel of the ramp: four planes of 12, two rows of 4 and three more pixels give 48 + 8
  // + 3 = 59.
  EXPECT_EQ(Pixel(plane, 4, 3), 59.0);
  DeleteHuxImage(plane);
  const HuxVectorPtr loaded(LoadHuxVector(path.c_str(), 2));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(hux_vector_get_size(loaded.get()), 12);
  // Vector elements count from 0, unlike pixel coordinates, so index 11 is the last of 12.
  EXPECT_EQ(hux_vector_get(loaded.get(), 11), 11.0);
  // The primary HDU holds a two-axis image, which must not load as a vector.
  EXPECT_EQ(LoadHuxVector(path.c_str(), 0), nullptr);
}

TEST(ImageIOHeader, PlanCountWithoutNaxisAndBitpixOfLists) {
  hux_propertylist* header = hux_propertylist_new();
  EXPECT_EQ(GetHuxImagePlanCount(header), -1);
  EXPECT_EQ(GetHuxImagePlanCount(nullptr), -1);
  hux_propertylist_append_int(header, "NAXIS", 0);
  EXPECT_EQ(GetHuxImagePlanCount(header), -1);
  // Updates the existing card instead of appending a second NAXIS, so the next check sees only the
  // value 4.
  hux_propertylist_update_int(header, "NAXIS", 4);
  EXPECT_EQ(GetHuxImagePlanCount(header), -1);
  hux_propertylist_append_int(header, "BITPIX", 8);
  hux_propertylist_append_int(header, "ZBITPIX", 0);  // zero: not a compressed image
  EXPECT_EQ(GetHuxImageBitPix(header), 8);
  DeleteHuxPropertyList(header);
}

TEST(ImageIOHeader, WorldCoordinatesOfAHeader) {
  hux_propertylist* header = hux_propertylist_new();
  EXPECT_EQ(GetHuxWcs(header), nullptr);
  // Gives the header a tangent-plane projection with a reference position and pixel scales, after
  // the empty header above yielded no coordinates.
  hux_propertylist_append_string(header, "CTYPE1", "RA---TAN");
  hux_propertylist_append_string(header, "CTYPE2", "DEC--TAN");
  hux_propertylist_append_double(header, "CRVAL1", 10.0);
  hux_propertylist_append_double(header, "CRVAL2", 20.0);
  hux_propertylist_append_double(header, "CD1_1", -1e-4);
  hux_propertylist_append_double(header, "CD2_2", 1e-4);
  const HuxWcsPtr wcs(GetHuxWcs(header));
  ASSERT_NE(wcs, nullptr);
  // Matrix indices count from 0, so element (0, 0) is the CD1_1 card.
  EXPECT_DOUBLE_EQ(hux_matrix_get(hux_wcs_get_cd(wcs.get()), 0, 0), -1e-4);
  DeleteHuxPropertyList(header);
}

}  // namespace
