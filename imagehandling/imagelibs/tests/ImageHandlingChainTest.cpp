// The processing chain of the facade: copy, bias, flips, turn; coordinates; double buffering.
#include <gtest/gtest.h>
#include <hux/hux.h>

#include <cmath>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "FacadeFixture.h"
#include "vyx/testsupport/FitsTestWriter.h"
#include "vyx/testsupport/TempDir.h"

namespace vyx {
namespace test {
namespace {

struct Flags {
  bool flip_x;
  bool flip_y;
  bool rotate;
};

std::vector<Flags> AllFlagStates() {
  std::vector<Flags> states;
  // Bit 0 is flip_x, bit 1 flip_y and bit 2 the turn, so state 5 means flip_x with the turn.
  for (int state = 0; state < 8; ++state) states.push_back({(state & 1) != 0, (state & 2) != 0, (state & 4) != 0});
  return states;
}

// Adds shared steps for setting the three flags and for choosing a bias. The flags are set before
// an image is shown, so that it is processed with them.
class ChainTest : public FacadeFixture {
 protected:
  void SetFlags(const Flags& flags) {
    facade->set_FlipXFlag(flags.flip_x);
    facade->set_FlipYFlag(flags.flip_y);
    facade->set_RotateFlag(flags.rotate);
  }

  // Puts a copy of bias into slot 0, selected and switched on.
  void SelectBias(const hux_image* bias) {
    // The bias has to be the current image first, because the slot is filled from that. Bias stays
    // on afterwards, so later images of the same size are reduced without a further call.
    ASSERT_TRUE(Show(bias));
    ASSERT_TRUE(facade->StoreActualImageAsBiasInSlot("bias", 0));
    facade->EnableBias(true);
    facade->ApplyBias(0);
  }
};

// Each pixel gets its own value, start + (y - 1) * width + (x - 1), so a misplaced pixel is
// noticed. Ramp(35, 1000) ends at 1034.
std::vector<double> Ramp(int count, double start = 0.0) {
  std::vector<double> values(static_cast<std::size_t>(count));
  std::iota(values.begin(), values.end(), start);
  return values;
}

// The chain as separate library calls, one after the other.
ImagePtr PlainChain(const hux_image* source, const hux_image* bias, const Flags& flags) {
  // Works on a copy, because the following calls change their image in place and the source is
  // needed again for the next flag state.
  ImagePtr image(hux_image_new(hux_image_get_size_x(source), hux_image_get_size_y(source), hux_image_get_type(source)));
  EXPECT_EQ(HUX_ERROR_NONE, hux_image_copy(image.get(), source, 1, 1));
  if (bias != nullptr) {
    EXPECT_EQ(HUX_ERROR_NONE, hux_image_subtract(image.get(), bias));
  }
  // Flip 0 swaps the rows and flip 2 the columns, so flip_x mirrors y and flip_y mirrors x.
  if (flags.flip_x) {
    EXPECT_EQ(HUX_ERROR_NONE, hux_image_flip(image.get(), 0));
  }
  if (flags.flip_y) {
    EXPECT_EQ(HUX_ERROR_NONE, hux_image_flip(image.get(), 2));
  }
  // A quarter turn clockwise: the left column becomes the top row, and width and height change
  // places. It has to come after the flips, since with just one flip set the other order gives a
  // different image.
  if (flags.rotate) {
    EXPECT_EQ(HUX_ERROR_NONE, hux_image_turn(image.get(), 1));
  }
  return image;
}

TEST_F(ChainTest, EveryCanvasCellShowsTheBufferPixelTheCoordinatesName) {
  // The sides differ, so a turn that failed to swap them, or swapped the coordinates wrongly,
  // would show.
  ImagePtr source = PositionImage(7, 5);
  for (const Flags& flags : AllFlagStates()) {
    SCOPED_TRACE(testing::Message() << "flip x " << flags.flip_x << " flip y " << flags.flip_y << " turn "
                                    << flags.rotate);
    SetFlags(flags);
    ASSERT_TRUE(Show(source.get()));
    const hux_image* processed = facade->get_Image();
    const hux_size width = hux_image_get_size_x(processed);
    const hux_size height = hux_image_get_size_y(processed);
    ASSERT_EQ(flags.rotate ? 5 : 7, width);
    for (hux_size cy = 0; cy < height; ++cy) {
      for (hux_size cx = 0; cx < width; ++cx) {
        // Canvas cell (cx, cy) shows processed pixel (cx + 1, height - cy): first row at the bottom.
        double x = 0, y = 0;
        // The centre of the cell avoids its borders. Without flags cell (0, 0) gives (1.5, 6 -
        // 0.5) = (1.5, 5.5), and cutting the fractions names pixel (1, 5). At the border, yc = 0
        // would give y = 6, off the five rows.
        facade->ConvertCanvasToImage(cx + 0.5, cy + 0.5, &x, &y);
        const double expected = hux_image_get(source.get(), std::trunc(x), std::trunc(y), nullptr);
        ASSERT_EQ(expected, hux_image_get(processed, cx + 1, height - cy, nullptr)) << cx << ", " << cy;
        // The call also rewrites x and y with the image position, and the way back below starts
        // from those values.
        ASSERT_EQ(expected, facade->ImagePixelFromCanvas(cx + 0.5, cy + 0.5, &x, &y));
        double back_x = 0, back_y = 0;
        facade->ConvertImageToCanvas(x, y, &back_x, &back_y);
        ASSERT_DOUBLE_EQ(cx + 0.5, back_x);
        ASSERT_DOUBLE_EQ(cy + 0.5, back_y);
      }
    }
    // The value under an image position is that of the buffer pixel there, whatever the flags.
    EXPECT_EQ(302.0, facade->ImagePixelFromImage(3.9, 2.2));
  }
}

// One combination of pixel types and size. The size applies to the bias as well, so it always fits
// the source.
struct ChainCase {
  hux_type source;
  hux_type bias;  // HUX_TYPE_INVALID: none
  hux_size width;
  hux_size height;
};

void PrintTo(const ChainCase& c, std::ostream* out) {
  *out << "source " << c.source << ", bias " << c.bias << ", " << c.width << " x " << c.height;
}

// ChainTest already is a test fixture, so only the parameter interface is added. TestWithParam
// would bring in a second Test base.
class FusedChain : public ChainTest, public ::testing::WithParamInterface<ChainCase> {};

// Compares the facade's result with PlainChain for each flag state. A change to the order or
// arithmetic of the chain has to keep both equal.
TEST_P(FusedChain, EqualsTheLibraryCallsOneAfterTheOther) {
  const ChainCase& c = GetParam();
  ImagePtr source = RandomImage(c.source, c.width, c.height, 5, 0.03);
  // Stays null when the case has no bias, and PlainChain then leaves out the subtraction.
  ImagePtr bias;
  if (c.bias != HUX_TYPE_INVALID) {
    bias = RandomImage(c.bias, c.width, c.height, 6, 0.03);
    // Done once, before the flags are set. The selection holds for the eight states that follow.
    SelectBias(bias.get());
  }
  for (const Flags& flags : AllFlagStates()) {
    SCOPED_TRACE(testing::Message() << "flip x " << flags.flip_x << " flip y " << flags.flip_y << " turn "
                                    << flags.rotate);
    SetFlags(flags);
    ASSERT_TRUE(Show(source.get()));
    ImagePtr expected = PlainChain(source.get(), bias.get(), flags);
    ExpectSameImage(expected.get(), facade->get_Image());
    // The data pointer must belong to the image that is current now, not to the buffer used before
    // it.
    EXPECT_EQ(hux_image_get_data(facade->get_Image()), facade->get_ImageData());
  }
}

// The cases mix pixel types of source and bias, and wide with tall images, because the turn swaps
// the sides. The last one has over a million pixels.
INSTANTIATE_TEST_SUITE_P(Types, FusedChain,
                         ::testing::Values(ChainCase{HUX_TYPE_FLOAT, HUX_TYPE_INVALID, 67, 45},
                                           ChainCase{HUX_TYPE_INT, HUX_TYPE_INVALID, 45, 67},
                                           ChainCase{HUX_TYPE_DOUBLE, HUX_TYPE_INVALID, 70, 70},
                                           ChainCase{HUX_TYPE_FLOAT, HUX_TYPE_FLOAT, 67, 45},
                                           ChainCase{HUX_TYPE_FLOAT, HUX_TYPE_INT, 67, 45},
                                           ChainCase{HUX_TYPE_FLOAT, HUX_TYPE_DOUBLE, 67, 45},
                                           ChainCase{HUX_TYPE_INT, HUX_TYPE_FLOAT, 45, 67},
                                           ChainCase{HUX_TYPE_INT, HUX_TYPE_DOUBLE, 45, 67},
                                           ChainCase{HUX_TYPE_DOUBLE, HUX_TYPE_INT, 33, 65},
                                           ChainCase{HUX_TYPE_FLOAT, HUX_TYPE_FLOAT, 1100, 1000}));

TEST_F(ChainTest, TheShownImageStaysValidWhileTheNextIsProcessedAndBuffersAreReused) {
  FeedFloat(7, 5, Ramp(35));
  // Kept without ownership, to see what becomes of the image while later ones arrive.
  hux_image* first = facade->get_Image();
  const void* first_pixels = facade->get_ImageData();
  FeedFloat(7, 5, Ramp(35, 1000));
  EXPECT_NE(first, facade->get_Image());
  EXPECT_EQ(34.0, hux_image_get(first, 7, 5, nullptr));  // untouched by the second image
  EXPECT_EQ(1034.0, Processed(7, 5));
  FeedFloat(7, 5, Ramp(35, 2000));
  // The two buffers take turns, so the third image is written into the first one's memory. A
  // pointer from get_Image therefore holds its pixels through one further image and no longer.
  EXPECT_EQ(first, facade->get_Image());
  EXPECT_EQ(first_pixels, facade->get_ImageData());
}

TEST_F(ChainTest, ATurnedNonSquareStreamKeepsItsProcessedImagesAndExtremes) {
  facade->set_RotateFlag(true);
  for (int i = 0; i < 4; ++i) FeedFloat(7, 5, Ramp(35, i));
  EXPECT_EQ(5, hux_image_get_size_x(facade->get_Image()));
  // The temporary image has the size before the turn, 7 x 5, while the processed one is 5 x 7.
  // Comparing a new source with the processed size would rebuild the buffer for every turned
  // image.
  EXPECT_EQ(1, log.capture.count("Temporary image is null. Create it now with size: 7 x 5"));
  EXPECT_EQ(0, log.capture.count("Size or type of internal image has changed"));
  EXPECT_EQ(1, log.capture.count("Determined image min/max values!"));
  EXPECT_EQ(4, image_signals);

  // 5 x 7 is also the size of the turned images before it, so the change is only seen if sizes are
  // compared before the turn.
  FeedFloat(5, 7, Ramp(35));  // another size: made anew, extremes forgotten
  EXPECT_EQ(1, log.capture.count("Size or type of internal image has changed. Delete temporary image now."));
  EXPECT_EQ(2, log.capture.count("Determined image min/max values!"));
}

TEST_F(ChainTest, BiasOfAnotherSizeIsNotSubtracted) {
  ImagePtr small = MakeImage(HUX_TYPE_FLOAT, 10, 10, std::vector<double>(100, 1.0));
  SelectBias(small.get());
  FeedFloat(20, 20, Ramp(400));
  EXPECT_TRUE(log.capture.contains("Current image and bias image differ in dimensions"));
  EXPECT_EQ(399.0, Processed(20, 20));
  EXPECT_EQ(1, log.capture.count("Subtract Bias image from image"));  // the bias image itself, at selection
}

// A bias of another size is refused with both sizes, and the slot subtracted from the image shown
// is told as it is: none while images of another size arrive, the slot again when they fit.
TEST_F(ChainTest, ABiasOfAnotherSizeIsRefusedAndNotToldAsSubtracted) {
  // The ramps end at 3072 for the bias and 30999 for the large image, and the fitting one below
  // ends at 3571.
  const std::vector<double> bias_values = Ramp(64 * 48, 1.0);
  ImagePtr bias = MakeImage(HUX_TYPE_FLOAT, 64, 48, bias_values);
  ASSERT_TRUE(Show(bias.get()));
  ASSERT_TRUE(facade->StoreActualImageAsBiasInSlot("dark", 0));
  const std::vector<double> large = Ramp(200 * 150, 1000.0);
  FeedFloat(200, 150, large);

  // Slots are counted from 0 in calls but from 1 in messages, so slot 0 is "bias slot 1".
  EXPECT_FALSE(facade->ApplyBias(0));
  const std::string refusal = "bias slot 1 holds 64 x 48 pixels, the image 200 x 150";
  EXPECT_EQ(refusal, facade->get_BiasFailure());
  EXPECT_TRUE(log.capture.contains("Bias not applied: " + refusal));
  // A refused bias is not selected either. The selected slot and the applied slot are told
  // separately.
  EXPECT_EQ(-1, facade->GetCurrentSelectedBiasSlot());
  EXPECT_EQ(-1, facade->GetAppliedBiasSlot());
  EXPECT_EQ(large.back(), Processed(200, 150));
  EXPECT_FALSE(facade->ApplyBias(2));
  EXPECT_EQ("bias slot 3 is empty", facade->get_BiasFailure());

  // Of the same size it is subtracted, once; switched on it is subtracted from every image that fits.
  const std::vector<double> fitting = Ramp(64 * 48, 500.0);
  FeedFloat(64, 48, fitting);
  ASSERT_TRUE(facade->ApplyBias(0));
  EXPECT_EQ("", facade->get_BiasFailure());
  EXPECT_EQ(0, facade->GetAppliedBiasSlot());
  // 3571 - 3072 = 499.
  EXPECT_EQ(fitting.back() - bias_values.back(), Processed(64, 48));
  // Bias is still off, so the single subtraction does not carry over to the next image. The slot
  // stays selected, though, and EnableBias alone is enough to bring it back.
  FeedFloat(64, 48, fitting);
  EXPECT_EQ(-1, facade->GetAppliedBiasSlot());
  EXPECT_EQ(fitting.back(), Processed(64, 48));
  facade->EnableBias(true);
  FeedFloat(64, 48, fitting);
  EXPECT_EQ(0, facade->GetAppliedBiasSlot());

  // Here the size differs while bias is on. The image is shown unreduced and the reason is kept,
  // but the selection survives: the next fitting image is reduced without another ApplyBias and
  // clears the message.
  FeedFloat(200, 150, large);
  EXPECT_EQ(-1, facade->GetAppliedBiasSlot());
  EXPECT_EQ(refusal, facade->get_BiasFailure());
  EXPECT_EQ(large.back(), Processed(200, 150));
  FeedFloat(64, 48, fitting);
  EXPECT_EQ(0, facade->GetAppliedBiasSlot());
  EXPECT_EQ("", facade->get_BiasFailure());
  EXPECT_EQ(fitting.back() - bias_values.back(), Processed(64, 48));
  facade->ClearSelectedBiasImage(0);
  EXPECT_EQ(-1, facade->GetAppliedBiasSlot());
}

TEST_F(ChainTest, ApplyBiasSubtractsOnceUnlessBiasIsOn) {
  ImagePtr bias = MakeImage(HUX_TYPE_FLOAT, 2, 1, {1, 2});
  ASSERT_TRUE(Show(bias.get()));
  // An empty name is replaced by one made from the slot's number counted from 1, hence slot_1 for
  // slot 0.
  ASSERT_TRUE(facade->StoreActualImageAsBiasInSlot("", 0));
  EXPECT_EQ("slot_1", facade->GetBiasSlotName(0));
  EXPECT_TRUE(log.capture.contains("Stored image as BIAS image with slot name: slot_1"));

  FeedFloat(2, 1, {10, 20});
  // With bias off this subtracts from the current image only: 20 - 2 = 18, and the next image
  // shows 20 again.
  facade->ApplyBias(0);
  EXPECT_TRUE(log.capture.contains("Set current selected bias image slot: 0"));
  EXPECT_EQ(18.0, Processed(2, 1));
  FeedFloat(2, 1, {10, 20});
  EXPECT_EQ(20.0, Processed(2, 1));
  facade->EnableBias(true);
  EXPECT_TRUE(facade->GetBiasEnabled());
  FeedFloat(2, 1, {10, 20});
  EXPECT_EQ(18.0, Processed(2, 1));

  // The selected slot is 0, yet the call with 2 ends the selection as well.
  facade->ClearSelectedBiasImage(2);
  EXPECT_EQ(-1, facade->GetCurrentSelectedBiasSlot());
  EXPECT_EQ(20.0, Processed(2, 1));  // processed again without bias
  EXPECT_FALSE(facade->ApplyBias(3));
  EXPECT_EQ("bias slot 4 is empty", facade->get_BiasFailure());
  // Clearing the slots also removes their names, so GetBiasSlotName returns an empty text.
  facade->ClearAllBiasImages();
  EXPECT_EQ(-1, facade->GetCurrentSelectedBiasSlot());
  EXPECT_EQ("", facade->GetBiasSlotName(0));
}

TEST_F(ChainTest, BiasSlotsFromImagesAndFiles) {
  // Without a current image nothing can be stored. The variant that looks for a slot itself
  // answers -1, the one with a given slot false.
  EXPECT_EQ(-1, facade->StoreActualImageAsBias("none"));
  EXPECT_TRUE(log.capture.contains("Could not store image as BIAS image"));
  EXPECT_FALSE(facade->StoreActualImageAsBiasInSlot("none", 0));

  TempDir dir;
  FitsImage image;
  image.bitpix = -32;
  image.axes = {2, 1};
  image.values = {3, 4};
  WriteFitsImage(dir.path() + "/dark.fits", image);
  // Returns the slot it chose, the first free one, and names it after the file without its
  // directory.
  EXPECT_EQ(0, facade->LoadFileAsBias(dir.path() + "/dark.fits"));
  EXPECT_TRUE(log.capture.contains("Loaded file as BIAS image with slot name: dark.fits"));
  EXPECT_TRUE(facade->LoadFileAsBiasInSlot(dir.path() + "/dark.fits", 3));
  EXPECT_EQ(-1, facade->LoadFileAsBias(dir.path() + "/missing.fits"));
  EXPECT_FALSE(facade->LoadFileAsBiasInSlot(dir.path() + "/missing.fits", 1));
  EXPECT_TRUE(log.capture.contains("Could not load file as BIAS image"));

  FeedFloat(2, 1, {10, 20});
  // Slot 1 is the next free one: slot 0 holds the dark, and the failed load into slot 1 above left
  // it empty.
  EXPECT_EQ(1, facade->StoreActualImageAsBias("light"));
  EXPECT_EQ("light", facade->GetBiasSlotName(1));
  facade->EnableBias(true);
  facade->ApplyBias(3);
  // Slot 3 holds {3, 4}, so the second pixel is 20 - 4 = 16.
  EXPECT_EQ(16.0, Processed(2, 1));
}

// All image HDUs as one after a plane of the primary cube was shown: that plane, the image's cell
// empty; again and again.
TEST_F(ChainTest, AllHdusAsOneAfterAPlaneOfACube) {
  TempDir dir;
  const std::string path = dir.path() + "/planes.fits";
  FitsImage cube;
  cube.axes = {4, 3, 2};
  cube.values = Ramp(24, 1.0);
  FitsImage image;
  image.axes = {4, 3};
  image.values = Ramp(12, 201.0);
  FitsImage small_cube;
  small_cube.axes = {2, 2, 2};
  small_cube.values = Ramp(8, 301.0);
  FitsTestWriter(path).addImage(cube).addImage(image).addImage(small_cube).close();
  // HDU 0 and plane 1, with planes counted from 0. A plane has 12 pixels, so the second one starts
  // at 1 + 12 = 13.
  ASSERT_TRUE(facade->LoadFilePlane(path, 0, 1));
  // The second round starts from what the first one left behind and must give the same picture.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(facade->LoadImageExtensionsAsOne(path)) << log.capture.dump();
    // Two cells of four columns stand side by side, so pixel (5, 1) is the first of the second
    // cell.
    EXPECT_EQ(8, facade->get_ImageWidth());
    EXPECT_EQ(13.0, Processed(1, 1));  // plane 1 of the cube
    EXPECT_EQ(0.0, Processed(5, 1));
    // The comparison includes the order, with extension 2 listed before extension 1.
    EXPECT_EQ((std::vector<int>{2, 1}), facade->get_invalid_image_hdus());
  }
}

TEST_F(ChainTest, WithoutABufferImageNothingIsProcessed) {
  // Having nothing to process counts as success, so callers must check get_Image for null and not
  // rely on the return value.
  EXPECT_TRUE(facade->ReprocessImage());
  EXPECT_EQ(nullptr, facade->get_Image());
  FeedFloat(2, 1, {1, 2});
  ASSERT_NE(nullptr, facade->get_Image());
  facade->FreeResources();
  EXPECT_TRUE(facade->ReprocessImage());
  EXPECT_EQ(nullptr, facade->get_Image());
  EXPECT_FALSE(facade->ApplyCutLevelsMinMax());
  // Only has to return without harm: after FreeResources there is neither an image nor a stored
  // bias to use.
  facade->ApplyBias(0);
  EXPECT_EQ(0.0, facade->ImagePixelFromImage(1, 1));
}

TEST_F(ChainTest, PixelValuesOffTheImageOrNotANumberReadZero) {
  FeedFloat(2, 2, {1, 2, 3, 4});
  // Pixel numbers start at 1, so in a 2 x 2 image 0.0 and 3.0 are both just outside. The huge
  // values and NaN have to be turned away before the conversion to an integer, which would be
  // undefined for them.
  for (double position : {0.0, -1.0, 3.0, 1e300, -1e300, std::nan(""), HUGE_VAL}) {
    EXPECT_EQ(0.0, facade->ImagePixelFromImage(position, 1.0)) << position;
    EXPECT_EQ(0.0, facade->ImagePixelFromImage(1.0, position)) << position;
  }
  // Positions up to but not including 3 still belong to pixel 2, so (2.5, 2.9) reads the last
  // pixel.
  EXPECT_EQ(4.0, facade->ImagePixelFromImage(2.5, 2.9));
}

}  // namespace
}  // namespace test
}  // namespace vyx
