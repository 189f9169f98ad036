// The simulator programs as a user runs them: command lines and exit statuses, the image folder
// checks, start-up without broker or publisher, signals, and hostile samples from a publisher.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <vyx/VyxEncDecImage3D.h>

#include <fstream>
#include <functional>
#include <ostream>

#include "PatternImages.h"
#include "SimulatorTestSupport.h"
#include "vyx/VyxDataPublisher.h"
#include "vyx/VyxDataTransferFactory.h"
#include "vyx/VyxLogger.h"
#include "vyx/testsupport/Loopback.h"
#include "vyx/testsupport/UniqueName.h"

namespace vyx {
namespace test {
namespace {

// Runs a program to its end and gives its exit status.
int RunToEnd(ChildProcess& program) {
  // A negative status is taken to mean that the program still runs after 60 seconds. It is
  // reported here with the output so far and still returned, so the caller's comparison fails as
  // well.
  const int status = program.wait(seconds(60));
  EXPECT_GE(status, 0) << "still running: " << AllOutput(program);
  return status;
}

// Shared by CommandLine and StartFailure: the first passes args as they stand, the second puts a
// stream and a mode in front of them and fills in the broker's URI.
struct CommandLineCase {
  const char* program;
  std::vector<std::string> args;
  int status;
  // Found anywhere in the output; a newline at its end also pins where the message stops.
  const char* expected;  // in the output
};

// Shows a failing case as the command line that was run.
void PrintTo(const CommandLineCase& c, std::ostream* os) {
  *os << c.program;
  for (const auto& a : c.args) *os << " " << a;
}

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, EndsWithItsStatus) {
  const CommandLineCase& c = GetParam();
  auto program = StartProgram(c.program, c.args);
  EXPECT_EQ(RunToEnd(*program), c.status);
  const std::string output = AllOutput(*program);
  EXPECT_NE(output.find(c.expected), std::string::npos) << output;
  // The simulators log "Starting" when a mode begins, so its absence shows that the program ended
  // while it was still reading its options.
  EXPECT_EQ(output.find("Starting"), std::string::npos) << output;
}

// Help ends with status 0 and a wrong command line with 2, while failures after the options were
// accepted give 1 in the suites below. Asking for help does not excuse an unknown option. A
// negative number after -v or -m is read as that option's value and then refused by its range, not
// mistaken for another option. The modes tried lie at or just beyond the edges: 0 and 8 for the
// publisher's 1 to 7, 0 and 4 for the subscriber's 1 to 3.
INSTANTIATE_TEST_SUITE_P(
    Programs, CommandLine,
    ::testing::Values(CommandLineCase{"vyxPublisherSimulator", {"--help"}, 0, "Usage:"},
                      CommandLineCase{"vyxSubscriberSimulator", {"-h"}, 0, "Usage:"},
                      CommandLineCase{"vyxPublisherSimulator", {"-b", "rux.rr://127.0.0.1:1"}, 2, "Error:"},
                      CommandLineCase{"vyxSubscriberSimulator", {"-s", "x", "-m"}, 2, "Error:"},
                      CommandLineCase{"vyxPublisherSimulator", {"-h", "--no-such-option"}, 2, "Error: "},
                      CommandLineCase{"vyxSubscriberSimulator", {"-h", "--no-such-option"}, 2, "Error: "},
                      CommandLineCase{"vyxPublisherSimulator",
                                      {"-b", "rux.rr://127.0.0.1:1", "-s", "x", "-v", "-5"},
                                      2,
                                      "Error: --interval (-v) -5 is below its minimum of 0\n"},
                      CommandLineCase{"vyxSubscriberSimulator",
                                      {"-b", "rux.rr://127.0.0.1:1", "-s", "x", "-v", "-1"},
                                      2,
                                      "Error: --interval (-v) -1 is below its minimum of 0\n"},
                      CommandLineCase{"vyxPublisherSimulator",
                                      {"-b", "rux.rr://127.0.0.1:1", "-s", "x", "-v", "10", "-m", "8"},
                                      2,
                                      "Error: --mode (-m) 8 is outside its range 1 to 7\n"},
                      CommandLineCase{"vyxPublisherSimulator",
                                      {"-b", "rux.rr://127.0.0.1:1", "-s", "x", "-v", "10", "-m", "0"},
                                      2,
                                      "Error: --mode (-m) 0 is outside its range 1 to 7\n"},
                      CommandLineCase{"vyxPublisherSimulator",
                                      {"-b", "rux.rr://127.0.0.1:1", "-s", "x", "-v", "10", "-m", "-1"},
                                      2,
                                      "Error: --mode (-m) -1 is outside its range 1 to 7\n"},
                      CommandLineCase{"vyxSubscriberSimulator",
                                      {"-b", "rux.rr://127.0.0.1:1", "-s", "x", "-m", "4"},
                                      2,
                                      "Error: --mode (-m) 4 is outside its range 1 to 3\n"},
                      CommandLineCase{"vyxSubscriberSimulator",
                                      {"-b", "rux.rr://127.0.0.1:1", "-s", "x", "-m", "0"},
                                      2,
                                      "Error: --mode (-m) 0 is outside its range 1 to 3\n"}));

// Values that only the start of a mode can check: the broker's port, the ring the broker
// refuses. The program ends with the reason; the broker keeps no segment of the stream.
// "<broker>" stands for the test broker's URI.
class StartFailure : public ::testing::TestWithParam<CommandLineCase> {};

// Runs the program against a live broker with options that pass the parser, so the failure comes
// from starting the mode and ends with status 1. Afterwards the stream must have no segment file,
// which would otherwise outlast the failed program.
TEST_P(StartFailure, EndsWithTheReason) {
  const CommandLineCase& c = GetParam();
  TestBroker broker{SimulatorBrokerSettings()};
  ASSERT_TRUE(broker.Start()) << broker.Output();
  const std::string stream = UniqueName("refused");
  // Mode 3 exists in both programs and generates its data, so no image folder is needed. Its
  // samples of 134400 bytes reappear in the message about the ring.
  std::vector<std::string> args{"-s", stream, "-m", "3"};
  // Only an argument that is exactly "<broker>" is replaced; the real URI is known only once the
  // broker has been set up.
  for (const std::string& arg : c.args) args.push_back(arg == "<broker>" ? broker.Uri() : arg);
  auto program = StartProgram(c.program, args, &broker);
  EXPECT_EQ(RunToEnd(*program), c.status);
  const std::string output = AllOutput(*program);
  EXPECT_NE(output.find(c.expected), std::string::npos) << output;
  EXPECT_FALSE(std::ifstream(broker.SegmentPath(stream)).good());
}

// Ports 0 and 65536 are the nearest values outside the range. 99999 would turn into the valid port
// 34463 if it were cut to 16 bits, so the check has to come before any narrowing. The largest ring
// asks for 2147483647 * 134400 bytes, about 288 * 10^12, which a 32-bit product could not hold.
// Its message is compared only up to the limit, whose value belongs to the broker. In the last
// case a subscriber names its own broker as the remote one.
INSTANTIATE_TEST_SUITE_P(
    Programs, StartFailure,
    ::testing::Values(CommandLineCase{"vyxPublisherSimulator",
                                      {"-b", "rux.rr://127.0.0.1:99999", "-v", "10"},
                                      1,
                                      "no port in 1..65535 in URI rux.rr://127.0.0.1:99999/broker"},
                      CommandLineCase{"vyxPublisherSimulator",
                                      {"-b", "rux.rr://127.0.0.1:0", "-v", "10"},
                                      1,
                                      "no port in 1..65535 in URI rux.rr://127.0.0.1:0/broker"},
                      CommandLineCase{"vyxSubscriberSimulator",
                                      {"-b", "rux.rr://127.0.0.1:65536"},
                                      1,
                                      "no port in 1..65535 in URI rux.rr://127.0.0.1:65536/broker"},
                      CommandLineCase{"vyxPublisherSimulator",
                                      {"-b", "<broker>", "-v", "10", "-u", "2147483647"},
                                      1,
                                      "VyxDataPublisher: A ring of 2147483647 samples of 134400 bytes exceeds the "
                                      "broker's limit of "},
                      CommandLineCase{"vyxPublisherSimulator",
                                      {"-b", "<broker>", "-v", "10", "-u", "0"},
                                      1,
                                      "VyxDataPublisher: Error: Buffer size not set correctly"},
                      CommandLineCase{"vyxSubscriberSimulator",
                                      {"-b", "<broker>", "-r", "<broker>"},
                                      1,
                                      "/broker/Broker1 itself: name as remote Broker the other Broker that "
                                      "publishes the stream, or none for a stream published here"}));

// One way in which a folder is unusable, with what the publisher must and must not say about it.
struct FolderCase {
  // Only printed with a failing case: the suite passes no name generator, so the tests are
  // numbered and the name may contain blanks.
  const char* name;
  // Gets an empty temporary directory and gives the path for -i, which may also name a plain file
  // or nothing at all.
  std::function<std::string(const TempDir&)> prepare;  // gives the image folder
  // "<folder>" stands for the path that prepare gave; its first occurrence in a line is replaced.
  std::vector<std::string> expected;
  // Compared as written, without replacing "<folder>".
  std::vector<std::string> absent;
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class ImageFolder : public ::testing::TestWithParam<FolderCase> {};

// Prepares the folder, runs the publisher on it to its end and compares the output. Each case ends
// with status 1 and with the normal closing line, so a refused folder still takes the orderly way
// out.
TEST_P(ImageFolder, WithoutUsableFilesTheModeEnds) {
  const FolderCase& c = GetParam();
  TempDir dir("vyx-sim-folder");
  const std::string folder = c.prepare(dir);
  // No broker: every case ends before the registration.
  auto publisher = StartProgram("vyxPublisherSimulator",
                                {"-b", "rux.rr://127.0.0.1:1", "-s", UniqueName("f"), "-v", "10", "-i", folder});
  EXPECT_EQ(RunToEnd(*publisher), 1);
  const std::string output = AllOutput(*publisher);
  // Taken by value because the placeholder is replaced in the copy; the parameter itself is const.
  for (std::string line : c.expected) {
    const size_t at = line.find("<folder>");
    // 8 is the length of "<folder>".
    if (at != std::string::npos) line.replace(at, 8, folder);
    EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
  }
  for (const std::string& line : c.absent) EXPECT_EQ(output.find(line), std::string::npos) << line;
  EXPECT_NE(output.find("VyxPublisherSimulator stopped"), std::string::npos);
  // Messages of the registration carry this name, as the StartFailure cases show, so finding none
  // means that the folder was refused before a broker was contacted.
  EXPECT_EQ(output.find("VyxDataPublisher"), std::string::npos) << "registration attempted";
}

// A valid image of 8 x 4 pixels without an offset. The cases vary only the pixel format, so
// nothing else can be the reason for a refusal.
void WriteImage(const std::string& path, int bitpix) {
  WriteFitsImage(path, simulator::PatternImage({bitpix, 0.0}, 8, 4));
}

// The cases follow the order of the publisher's checks: the path exists, it is a directory, it
// holds a loadable file, the files agree in bytes per pixel and then in data type, and the values
// survive the conversion. In the last case 2^62 + 1 has no exact double, since doubles of that
// size lie 1024 apart.
INSTANTIATE_TEST_SUITE_P(
    Folders, ImageFolder,
    ::testing::Values(
        FolderCase{"missing",
                   [](const TempDir& d) { return d.file("missing"); },
                   {"Could not find simulation data folder!", "Please place simulation data in: <folder>",
                    "Files need to have the same number of bytes per pixel.", "Quit VyxPublisherSimulator"},
                   {}},
        FolderCase{"a file",
                   [](const TempDir& d) { return d.write("plain.fits", "x"); },
                   {"Specified path is not a directory!", "Quit VyxPublisherSimulator"},
                   {}},
        FolderCase{"no loadable file",
                   [](const TempDir& d) {
                     // The name gets this file found, and only loading it fails. The image beside
                     // it is valid but ends in .fit, so it must not be mentioned, and the folder
                     // counts as empty.
                     d.write("broken.fits", "no FITS file");
                     WriteImage(d.file("other.fit"), 16);
                     return d.path();
                   },
                   {"Found file: broken.fits", "Image <folder>/broken.fits cannot be loaded",
                    "Could not find simulation data files in <folder>"},
                   {"other.fit"}},
        FolderCase{
            "mixed BITPIX",
            [](const TempDir& d) {
              // a.fits has 2 bytes per pixel and b.FITS has 4, so the comparison fails at the
              // second file and c.Fits is never reported. That b.FITS is found shows that the case
              // of the extension does not matter. d.fit has another extension, and e.fits is a
              // directory, which must not be taken for an image.
              WriteImage(d.file("a.fits"), 16);
              WriteImage(d.file("b.FITS"), -32);
              WriteImage(d.file("c.Fits"), 16);
              WriteImage(d.file("d.fit"), 16);
              ::mkdir(d.file("e.fits").c_str(), 0755);
              return d.path();
            },
            {"Found file: a.fits", "Found file: b.FITS", "All files need to have the same number of bytes per pixel!"},
            {"c.Fits", "d.fit", "e.fits"}},
        FolderCase{"signed and unsigned 16-bit",
                   [](const TempDir& d) {
                     // Both files store 16 bits, so the comparison of bytes per pixel passes. Only
                     // BZERO 32768 turns the second one into unsigned values, and samples of one
                     // stream cannot switch between the two types.
                     WriteImage(d.file("a.fits"), 16);
                     WriteFitsImage(d.file("b.fits"), simulator::PatternImage({16, 32768.0}, 8, 4));
                     return d.path();
                   },
                   {"All files need to have the same data type!", "<folder>/a.fits gives SINT16 (BITPIX 16)",
                    "<folder>/b.fits gives UINT16 (BITPIX 16, BZERO 32768)", "Quit VyxPublisherSimulator"},
                   {"same number of bytes per pixel"}},
        FolderCase{"integer and real 32-bit",
                   [](const TempDir& d) {
                     // BITPIX 32 and -32 both take 4 bytes per pixel; the sign alone tells
                     // integers from reals, so the size cannot reveal the difference.
                     WriteImage(d.file("a.fits"), 32);
                     WriteImage(d.file("b.fits"), -32);
                     return d.path();
                   },
                   {"All files need to have the same data type!", "<folder>/a.fits gives SINT32 (BITPIX 32)",
                    "<folder>/b.fits gives FLOAT32 (BITPIX -32)"},
                   {"same number of bytes per pixel"}},
        FolderCase{"BITPIX 64 beyond 2^53",
                   [](const TempDir& d) {
                     // 2^62 + 1, big-endian
                     WriteFitsBytes(d.file("big.fits"), FitsHeader({FitsCard("SIMPLE", "T"), FitsCard("BITPIX", "64"),
                                                                    FitsCard("NAXIS", "2"), FitsCard("NAXIS1", "1"),
                                                                    FitsCard("NAXIS2", "1")}) +
                                                            FitsData(std::string("\x40\0\0\0\0\0\0\x01", 8)));
                     return d.path();
                   },
                   {"Image <folder>/big.fits (BITPIX 64) cannot be published unchanged: physical pixel values "
                    "beyond 2^53 are rounded",
                    "Quit VyxPublisherSimulator"},
                   {"Metadata time"}}));

// The broker's address is well formed but nothing is meant to listen on the free port. The
// publisher gives up with status 1 instead of waiting for a broker to appear.
TEST(StartUp, WithoutBrokerThePublisherQuits) {
  const std::string uri = "rux.rr://127.0.0.1:" + std::to_string(FreePort());
  auto publisher = StartProgram("vyxPublisherSimulator", {"-b", uri, "-s", UniqueName("p"), "-v", "10", "-m", "3"});
  EXPECT_EQ(RunToEnd(*publisher), 1);
  const std::string output = AllOutput(*publisher);
  const size_t quit = output.find("ERROR - VyxPublisherSimulator - Quit VyxPublisherSimulator");
  ASSERT_NE(quit, std::string::npos) << output;
  // Searching from the position of the first message also checks the order: the reason comes
  // before the closing line.
  EXPECT_NE(output.find("VyxPublisherSimulator stopped", quit), std::string::npos);
}

// The broker runs, but no publisher has registered the stream. The subscriber does not wait for
// one: it reports the failed registration and ends with status 1. Tests that need a subscriber
// therefore start the publisher first and wait for its output.
TEST(StartUp, SubscriberOfAStreamWithoutPublisherStops) {
  TestBroker broker{SimulatorBrokerSettings()};
  ASSERT_TRUE(broker.Start()) << broker.Output();
  auto subscriber = StartProgram("vyxSubscriberSimulator", {"-b", broker.Uri(), "-s", UniqueName("none")}, &broker);
  EXPECT_EQ(RunToEnd(*subscriber), 1);
  const std::string output = AllOutput(*subscriber);
  const size_t error = output.find("VyxSubscriberSimulator: Error registering Subscriber");
  ASSERT_NE(error, std::string::npos) << output;
  EXPECT_NE(output.find("VyxSubscriberSimulator stopped", error), std::string::npos);
}

// Both programs stop on SIGINT and SIGTERM, also while samples flow as fast as they can; the
// subscriber waits for a running slot before it unregisters.
class StopSignal : public ::testing::TestWithParam<int> {};

// One publisher outlives three subscribers that are stopped one after the other in the middle of
// the stream. Both programs must log the signal, then their closing line, and end with status 0.
TEST_P(StopSignal, EndsBothProgramsNormally) {
  const int signal_number = GetParam();
  TestBroker broker{SimulatorBrokerSettings()};
  ASSERT_TRUE(broker.Start()) << broker.Output();
  const std::string stream = UniqueName("stop");
  auto publisher =
      StartProgram("vyxPublisherSimulator", {"-b", broker.Uri(), "-s", stream, "-v", "5", "-m", "3"}, &broker);
  ASSERT_TRUE(publisher->waitForOutput("Metadata time: ", seconds(60))) << AllOutput(*publisher);
  // Each run registers at the same stream after the previous subscriber has left, so a subscriber
  // that did not unregister properly could show up in the next run. Repeating also lets the signal
  // fall at different moments of a sample's handling.
  for (int run = 0; run < 3; ++run) {
    auto subscriber =
        StartProgram("vyxSubscriberSimulator", {"-b", broker.Uri(), "-s", stream, "-v", "1", "-m", "3"}, &broker);
    // Ten logged samples make sure that the signal meets a subscriber that is busy receiving, not
    // one that is still starting. The line is the mode 3 element 2 + 5 + 6 + 20 = 33.
    ASSERT_TRUE(WaitUntil([&] { return CountLines(subscriber->output(), "Array value [2][05][6][20]: 33") >= 10; }))
        << AllOutput(*subscriber);
    subscriber->signal(signal_number);
    EXPECT_EQ(subscriber->wait(seconds(60)), 0);
    const std::string output = AllOutput(*subscriber);
    // The programs log the signal's number, for example 2 for SIGINT; the closing line has to come
    // after it.
    const size_t interrupt = output.find("Interrupt signal: " + std::to_string(signal_number));
    ASSERT_NE(interrupt, std::string::npos) << output;
    EXPECT_NE(output.find("VyxSubscriberSimulator stopped", interrupt), std::string::npos);
  }
  // Sent only after the last subscriber has gone, so the publisher is stopped on its own.
  publisher->signal(signal_number);
  EXPECT_EQ(publisher->wait(seconds(60)), 0);
  const std::string output = AllOutput(*publisher);
  const size_t interrupt = output.find("Interrupt signal: " + std::to_string(signal_number));
  ASSERT_NE(interrupt, std::string::npos);
  EXPECT_NE(output.find("VyxPublisherSimulator stopped", interrupt), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& param_info) {
                           // The numbers of the signals would say little in a test name.
                           return param_info.param == SIGINT ? "Interrupt" : "Terminate";
                         });

// A publisher of the test sends damaged and misleading samples to the subscriber simulator.
TEST(HostilePublisher, SubscriberSkipsBadSamplesAndDumpsOnlyIntoItsFolder) {
  // The test publishes through the library in its own process, because the publisher simulator
  // cannot be told to send broken metadata. The subscriber must get past each bad sample and still
  // handle the next one.
  TestBroker broker{SimulatorBrokerSettings()};
  ASSERT_TRUE(broker.Start()) << broker.Output();
  ::setenv("VYX_TRANSFERCONFIG_PATH", broker.ConfigFolder().c_str(), 1);
  VyxLogger logger(UniqueName("hostile"));
  // Keeps the messages of the test's own publisher below warnings out of the output.
  logger.setLogLevel(VyxLogger::VYX_WARN);
  auto publisher = VyxDataTransferFactory::CreatePublisher(&logger);
  publisher->SetQoS(10000, 10);
  publisher->SetBufferSize(4096, 4);
  const std::string stream = UniqueName("hostile");
  ASSERT_EQ(publisher->RegisterPublisher(broker.Uri(), stream, true), 1);
  // The topic under which the 3D image samples of modes 6 and 7 also arrive.
  publisher->set_topic_id(1);

  TempDir parent("vyx-sim-hostile");
  // The dump folder lies inside another temporary directory, so that the directory around it can
  // be checked for stray files at the end.
  const std::string dumps = parent.file("dumps");
  ASSERT_EQ(::mkdir(dumps.c_str(), 0755), 0);
  auto subscriber =
      StartProgram("vyxSubscriberSimulator", {"-b", broker.Uri(), "-s", stream, "-p", "1", "-f", dumps}, &broker);
  // Nothing is published before the subscriber has announced its start, since the steps count on
  // it seeing sample 0.
  ASSERT_TRUE(subscriber->waitForOutput("Starting VyxSubscriberSimulator", seconds(60))) << AllOutput(*subscriber);

  // Builds image metadata that decodes properly but whose size and timestamp the caller chooses
  // freely, without regard to the pixels sent with it. At one byte per pixel an image of 8 x 8
  // matches the 64 bytes of each sample.
  auto cube = [](uint32_t width, uint32_t height, const std::string& timestamp) {
    MetaDataElementsImage3D record;
    record.meta_data_base.bytes_per_pixel = 1;
    record.meta_data_base.number_dimensions = 2;
    // The subscriber builds the name of the dump file from this text, so it is the way to try to
    // smuggle a path into the name.
    record.meta_data_base.utc_timestamp = timestamp;
    record.number_pixels_x = width;
    record.number_pixels_y = height;
    VyxEncDecImage3D encoder;
    EXPECT_EQ(encoder.Encode(record), 1);
    return encoder.get_meta_data();
  };
  // Gives a condition for WaitUntil, which calls it repeatedly. The text is captured by value
  // because the parameter is gone by the time the condition runs; the subscriber is a local of the
  // test and outlives it.
  const auto logged = [&](const std::string& text) {
    return [&, text] { return AllOutput(*subscriber).find(text) != std::string::npos; };
  };
  // Counts all files in the folder, so the second dump is awaited with 2, not 1.
  const auto dumped = [&](size_t files) { return [&, files] { return FilesIn(dumps).size() >= files; }; };
  // Each sample is published once the subscriber has dealt with the one before.
  struct Step {
    std::vector<unsigned char> meta_data;
    // True once the subscriber has visibly dealt with the sample, by a log line or by a new file.
    std::function<bool()> handled;
  };
  // A step's index is its sample id, and the expected texts and file names contain it, so
  // inserting a step shifts them. The first metadata is 300 bytes of 0xFF, which do not decode.
  // The second claims 100000 x 100000 = 10^10 pixels, more than 32 bits can count, for a sample of
  // 64 bytes. The last two share a timestamp that looks like a path out of the folder, so their
  // dumps also compete for one name.
  const std::vector<Step> steps{
      {std::vector<unsigned char>(300, 0xFF), logged("sample 0 skipped: metadata could not be decoded")},
      {cube(100000, 100000, "big"), logged("sample 1 not dumped: image of 100000 x 100000 pixels exceeds")},
      {cube(8, 8, "../../escape y"), dumped(1)},
      {cube(8, 8, "../../escape y"), dumped(2)}};
  const std::vector<unsigned char> pixels(64, 9);
  for (size_t id = 0; id < steps.size(); ++id) {
    ASSERT_TRUE(publisher->WriteData(static_cast<int32_t>(id), pixels, steps[id].meta_data));
    publisher->PublishData();
    // Waiting after each sample keeps a later one from overtaking it in the ring, and ties a
    // failure to the sample that caused it.
    ASSERT_TRUE(WaitUntil(steps[id].handled)) << "sample " << id << "\n" << AllOutput(*subscriber);
  }
  subscriber->signal(SIGINT);
  EXPECT_EQ(subscriber->wait(seconds(60)), 0);
  // Releases the publisher while its broker is still running.
  publisher.reset();

  std::vector<std::string> names = FilesIn(dumps);
  // The order of directory entries is not fixed. '3' sorts before 's', so the dump with the sample
  // id in its name comes first.
  std::sort(names.begin(), names.end());
  // From "../../escape y" the leading dots are gone, and the slashes and the blank have become
  // underscores, so no path is left in the name. The second dump found the name taken and got its
  // sample id 3 added instead of overwriting the first.
  EXPECT_EQ(names,
            (std::vector<std::string>{"_.._escape_y_3_subscriber_dump.fits", "_.._escape_y_subscriber_dump.fits"}));
  // The folder of the dumps lies in here too, but only files may count, so the list has to be
  // empty.
  EXPECT_TRUE(FilesIn(parent.path()).empty());
  // names[0] is the dump of sample 3: after the broken samples the pixels still arrive unchanged.
  EXPECT_EQ(ReadFitsPixels(dumps + "/" + names[0]).values, std::vector<double>(64, 9));
}

}  // namespace
}  // namespace test
}  // namespace vyx
