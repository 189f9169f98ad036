// The last error is kept per thread and stays set until it is reset.
#include <hux/hux.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// Exercises the error state through calls that fail on purpose. A failure records a code, the name
// of the public function and a message, and a later success leaves them in place, so each test
// that reads the state resets it first.
TEST(ErrorState, StaysSetUntilResetAndSuccessDoesNotClearIt) {
  hux_error_reset();
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_NONE);
  EXPECT_STREQ(hux_error_get_message(), "");
  EXPECT_EQ(hux_image_new(0, 1, HUX_TYPE_INT), nullptr);
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_ILLEGAL_INPUT);
  EXPECT_STREQ(hux_error_get_where(), "hux_image_new");
  EXPECT_NE(std::string(hux_error_get_message()).find("0 x 1"), std::string::npos);
  hux_image* image = hux_image_new(1, 1, HUX_TYPE_INT);  // succeeds
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_ILLEGAL_INPUT);
  hux_image_delete(image);
  hux_error_reset();
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_NONE);
  EXPECT_STREQ(hux_error_get_where(), "");
}

TEST(ErrorState, EachThreadHasItsOwn) {
  hux_error_reset();
  // Both variables start with a value the test does not expect, so a thread that never ran would
  // be noticed.
  hux_error_code seenByOther = HUX_ERROR_UNSPECIFIED;
  hux_error_code otherAfterFailure = HUX_ERROR_NONE;
  // The failure comes before the thread starts, so an error shared between threads would show up
  // in seenByOther.
  EXPECT_EQ(hux_image_get_data_int(nullptr), nullptr);  // fails here
  std::thread other([&] {
    seenByOther = hux_error_get_code();
    hux_matrix_get(nullptr, 0, 0);
    otherAfterFailure = hux_error_get_code();
  });
  // The lambda writes to locals of this function, so they may be read only after the join.
  other.join();
  EXPECT_EQ(seenByOther, HUX_ERROR_NONE);
  EXPECT_EQ(otherAfterFailure, HUX_ERROR_NULL_INPUT);
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_NULL_INPUT);
  EXPECT_STREQ(hux_error_get_where(), "hux_image_get_data_int");
  hux_error_reset();
}

TEST(ErrorState, LibraryDescribesItself) {
  hux_init(HUX_INIT_DEFAULT);
  // Initialising twice must be harmless.
  hux_init(HUX_INIT_DEFAULT);
  EXPECT_NE(std::string(hux_get_description(HUX_DESCRIPTION_DEFAULT)).find("cfitsio"), std::string::npos);
  hux_end();
}

}  // namespace
