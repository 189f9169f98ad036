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

#include "vyx/VyxMemoryAccessorTypes.h"
#include "vyx/testsupport/ChildProcess.h"
#include "vyx/testsupport/TempDir.h"
#include "vyx/testsupport/WaitUntil.h"

namespace vyx {
class VyxDataSubscriber;
class VyxLogger;

namespace test {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A vyxBroker on 127.0.0.1 with a private configuration folder ("databroker.ini",
// "datatransferlib.ini") and a private free port range. Stopped, and its segments removed, on
// destruction.
class TestBroker {
 public:
  TestBroker();
  ~TestBroker();
  TestBroker(const TestBroker&) = delete;
  TestBroker& operator=(const TestBroker&) = delete;

  // Starts it and waits until it serves; false when it did not come up.
  bool Start();
  std::string Uri() const;
  // "VYX_TRANSFERCONFIG_PATH=<folder>" for the programs that use this broker.
  std::vector<std::string> Env() const;
  const std::string& ConfigFolder() const { return config.path(); }
  std::string Output() const;

 private:
  TempDir config;
  int port;
  std::unique_ptr<ChildProcess> process;
};

// A simulator program of the build started with the broker's configuration folder.
std::unique_ptr<ChildProcess> StartProgram(const std::string& program,
                                           const std::vector<std::string>& args,
                                           const TestBroker* broker = nullptr);
std::string AllOutput(ChildProcess& process);
// Number of lines of the output that contain the text.
int CountLines(const std::string& output, const std::string& text);

// An in-process subscriber of a stream that keeps every sample it reads.
class StreamReader {
 public:
  // Registers at the broker (through it at `remote_uri` when not empty); false in ok() when the
  // broker refused.
  StreamReader(const TestBroker& broker, const std::string& stream,
               const std::string& remote_uri = std::string());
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

// Pixels of the primary image of a FITS file, read with cfitsio (scaled to physical values).
struct FitsPixels {
  int bitpix = 0;
  long width = 0;
  long height = 0;
  std::vector<double> values;
};
FitsPixels ReadFitsPixels(const std::string& path);
// A keyword's value text as cfitsio reads it, empty when missing.
std::string ReadFitsKeyword(const std::string& path, const std::string& name);

// Regular files of a folder (names only).
std::vector<std::string> FilesIn(const std::string& folder);

}  // namespace test
}  // namespace vyx

#endif
