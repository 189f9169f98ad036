/*
 * Checks where the configuration folder comes from: the environment variable's text as it stands
 * with nothing logged, or, with the variable unset, the built-in default and exactly one warning.
 * The fixture saves the variable before each test and restores it after, because the environment
 * is shared by the whole process.
 */
#include "vyx/ConfigurationFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "vyx/testsupport/TestLogger.h"

namespace {

// Sets or clears the folder variable for one test and restores it afterwards.
class ConfigurationFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* value = std::getenv(vyx::CONFIGURATION_FOLDER_VARIABLE);
    // Copied, since setenv in the test body may invalidate getenv's pointer. `saved` stays empty
    // for an unset variable, so that TearDown unsets it rather than setting it to "".
    if (value != nullptr) saved = value;
  }
  void TearDown() override {
    if (saved) {
      ::setenv(vyx::CONFIGURATION_FOLDER_VARIABLE, saved->c_str(), 1);
    } else {
      ::unsetenv(vyx::CONFIGURATION_FOLDER_VARIABLE);
    }
  }
  std::optional<std::string> saved;
  vyx::test::TestLogger log;
};

TEST_F(ConfigurationFolderTest, TheVariableNamesTheFolder) {
  ::setenv("VYX_TRANSFERCONFIG_PATH", "/etc/vyx-test", 1);
  EXPECT_EQ(vyx::ConfigurationFolder(&log.logger), "/etc/vyx-test");
  EXPECT_EQ(vyx::ConfigurationFile(&log.logger, "databroker.ini"), "/etc/vyx-test/databroker.ini");
  EXPECT_TRUE(log.capture.messages().empty());
}

TEST_F(ConfigurationFolderTest, WithoutTheVariableTheDefaultFolderWithAWarning) {
  ::unsetenv("VYX_TRANSFERCONFIG_PATH");
  EXPECT_EQ(vyx::ConfigurationFile(&log.logger, "datatransferlib.ini"),
            "/wumo/vyx/0.1/resource/config/datatransferlib.ini");
  ASSERT_EQ(log.capture.lines().size(), 1u);
  EXPECT_EQ(log.capture.lines()[0].level, 30000);
  EXPECT_EQ(log.capture.lines()[0].message,
            "VYX_LOGGER - VYX_TRANSFERCONFIG_PATH not initialized! Using default path: "
            "/wumo/vyx/0.1/resource/config");
}

}  // namespace
