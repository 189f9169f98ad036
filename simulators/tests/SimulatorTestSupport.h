#ifndef VYX_SIMULATOR_TEST_SUPPORT_H
#define VYX_SIMULATOR_TEST_SUPPORT_H

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>
#include <gtest/gtest.h>

#include "vyx/VyxSampleRecords.h"
#include "vyx/testsupport/ChildProcess.h"
#include "vyx/testsupport/TempDir.h"
#include "vyx/testsupport/TestBroker.h"
#include "vyx/testsupport/WaitUntil.h"

namespace vyx {
class VyxDataSubscriber;
class VyxLogger;

namespace test {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The settings of the simulator tests' brokers: generous reply times for the programs
// (creating a large ring takes a while on a loaded machine).
TestBrokerSettings SimulatorBrokerSettings();

// A simulator program of the build started with the broker's configuration folder.
std::unique_ptr<ChildProcess> StartProgram(const std::string& program, const std::vector<std::string>& args,
                                           const TestBroker* broker = nullptr);
std::string AllOutput(ChildProcess& process);
// Number of lines of the output that contain the text.
int CountLines(const std::string& output, const std::string& text);

// An in-process subscriber of a stream that keeps every sample it reads.
class StreamReader {
 public:
  // Registers at the broker (through it at `remote_uri` when not empty); false in ok() when the
  // broker refused.
  StreamReader(const TestBroker& broker, const std::string& stream, const std::string& remote_uri = std::string());
  ~StreamReader();
  bool ok() const { return registered; }
  bool WaitForSamples(size_t count, milliseconds timeout = seconds(60));
  std::vector<std::shared_ptr<DataSample>> Samples();

 private:
  std::unique_ptr<VyxLogger> logger;
  std::unique_ptr<VyxDataSubscriber> subscriber;
  boost::signals2::connection connection;
  bool registered = false;
  std::mutex mutex;
  std::vector<std::shared_ptr<DataSample>> samples;
};

// Pixels of the primary image of a FITS file, read with cfitsio (scaled to physical values;
// undefined pixels, BLANK or NaN, as NaN).
struct FitsPixels {
  int bitpix = 0;
  long width = 0;
  long height = 0;
  std::vector<double> values;
};
FitsPixels ReadFitsPixels(const std::string& path);
// A keyword's value text as cfitsio reads it, empty when missing.
std::string ReadFitsKeyword(const std::string& path, const std::string& name);
// The physical values of a BITPIX 64 primary image worked out here, apart from any code under
// test: cfitsio reads the stored integers with its own scaling off, and stored * BSCALE + BZERO
// is taken in 128-bit integers from the keywords' texts (whole numbers); a stored BLANK gives
// NaN. Throws when a physical value lies beyond 2^53, where a double would round it.
std::vector<double> IndependentInt64Physical(const std::string& path);

// The first count elements of sample data of a DataType (UINT8 ... UINT32) as numbers.
std::vector<double> ElementValues(const unsigned char* data, uint32_t data_type, size_t count);
// The values as little-endian elements of a DataType (converted as a cast does).
std::vector<unsigned char> ElementBytes(const std::vector<double>& values, uint32_t data_type);
// Success when both hold the same numbers, NaN matching NaN; else names the first difference.
::testing::AssertionResult SameValues(const std::vector<double>& actual, const std::vector<double>& expected);

// Regular files of a folder (names only).
std::vector<std::string> FilesIn(const std::string& folder);

}  // namespace test
}  // namespace vyx

#endif
