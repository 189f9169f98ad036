// The Qt programs as a user starts them where there is no display (DISPLAY and QT_QPA_PLATFORM
// unset): the command line is read before the GUI starts, so help and a bad option end them as
// they end any program, and a start names the missing display. Qt's own options pass to Qt.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ViewerTestSupport.h"

namespace vyx {
namespace test {
namespace {

struct ProgramCase {
  std::vector<std::string> arguments;
  int status;
  std::string out;  // on standard output
  std::string err;  // on standard error
};

const std::string HELP_HINT = "For help enter -h or --help as argument.";
const std::string NO_DISPLAY = "Error: no display: DISPLAY is not set.";

ProgramCase Help(std::vector<std::string> arguments) { return {std::move(arguments), 0, "Usage:", ""}; }
ProgramCase Refused(std::vector<std::string> arguments, const std::string& error) {
  return {std::move(arguments), 2, HELP_HINT, "Error: " + error};
}

TEST(ProgramCommandLine, WithoutADisplay) {
  const std::vector<ProgramCase> every_program = {
      Help({"--help"}),
      Help({"-h"}),
      Help({"-style", "fusion", "--platform", "xcb", "-h"}),
      Refused({"--bogus"}, "unrecognised option '--bogus'"),
      Refused({"-h", "--bogus"}, "unrecognised option '--bogus'"),
      Refused({"-platform", "offscreen", "--bogus"}, "unrecognised option '--bogus'"),
  };
  const struct {
    const char* program;
    std::vector<ProgramCase> own;
  } programs[] = {
      {"vyxViewer", {{{}, 1, "", NO_DISPLAY}, {{"-F", "/nonexistent/a.fits"}, 1, "", NO_DISPLAY}}},
      {"vyxTestViewer", {{{}, 1, "", NO_DISPLAY}}},
      {"vyxScreenshot",
       {{{"screen.png"}, 1, "", NO_DISPLAY},
        {{"-o", "screen.jpg"}, 1, "", NO_DISPLAY},
        Refused({}, "the option '--output' is required but missing"),
        {{"screen.gif"}, 2, HELP_HINT, "/screen.gif: no image format \"gif\" (formats: bmp, "},
        {{"screen"}, 2, HELP_HINT, "/screen: the name has no suffix naming an image format (formats: "}}},
  };
  TempDir folder("program-command-line");
  for (const auto& program : programs) {
    std::vector<ProgramCase> cases = every_program;
    cases.insert(cases.end(), program.own.begin(), program.own.end());
    for (const ProgramCase& c : cases) {
      std::string line = program.program;
      for (const std::string& argument : c.arguments) line += " " + argument;
      SCOPED_TRACE(line);
      std::vector<std::string> arguments;
      // Files in the test's folder, so that one written by mistake is seen.
      for (const std::string& argument : c.arguments) {
        arguments.push_back(argument.rfind("screen", 0) == 0 ? folder.file(argument) : argument);
      }
      ChildProcess child(ChildProcess::OutputDir() + "/" + program.program, arguments, {"DISPLAY", "QT_QPA_PLATFORM"});
      EXPECT_EQ(child.wait(std::chrono::seconds(60)), c.status) << child.errors();
      EXPECT_NE(child.output().find(c.out), std::string::npos) << child.output();
      EXPECT_NE(child.errors().find(c.err), std::string::npos) << child.errors();
      EXPECT_EQ(child.errors().find("could not connect to display"), std::string::npos) << child.errors();
      for (const std::string& argument : c.arguments) {
        EXPECT_FALSE(argument[0] == '-' && std::filesystem::exists(argument)) << "a file named " << argument;
      }
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "no file written";
}

}  // namespace
}  // namespace test
}  // namespace vyx
