/*
 * Starts simulator programs against a test broker, collects the samples of a stream and reads FITS
 * files back for comparison. A StreamReader registers, gathers samples in a callback under a
 * mutex, and hands out copies of the list once a test has waited for enough of them. File pixels
 * and published bytes are both turned into doubles, which SameValues then compares. 64-bit integer
 * files get a separate route through 128-bit arithmetic, since doubles would round them. The FITS
 * helpers open and close the file within each call, so they share no state.
 */
#include "SimulatorTestSupport.h"

#include <fitsio.h>

#include <cmath>
#include <filesystem>
#include <iomanip>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "vyx/VyxDataSubscriber.h"
#include "vyx/VyxDataTransferFactory.h"
#include "vyx/VyxLogger.h"
#include "vyx/simulator/ElementType.h"
#include "vyx/simulator/LittleEndian.h"
#include "vyx/testsupport/Loopback.h"
#include "vyx/testsupport/SharedMemory.h"
#include "vyx/testsupport/UniqueName.h"

namespace vyx {
namespace test {

TestBrokerSettings SimulatorBrokerSettings() {
  TestBrokerSettings settings;
  settings.reply_time = 2;
  settings.heartbeat_timeout = 20;
  settings.transfer_reply_time = 10;
  settings.log_level = "DEBUG";
  return settings;
}

// The program is looked up by bare name in the output folder of ChildProcess. A null broker is
// allowed and passes an empty list of environment entries.
std::unique_ptr<ChildProcess> StartProgram(const std::string& program, const std::vector<std::string>& args,
                                           const TestBroker* broker) {
  return std::make_unique<ChildProcess>(ChildProcess::OutputDir() + "/" + program, args,
                                        broker != nullptr ? broker->Env() : std::vector<std::string>{});
}

// Standard output comes first and errors after it, so the order of lines across the two streams is
// lost. Use it to look for text, not to check which came first.
std::string AllOutput(ChildProcess& process) { return process.output() + process.errors(); }

// Counts matching lines, not matches: "a a" followed by "a" gives 2 for "a". An empty text matches
// every line.
int CountLines(const std::string& output, const std::string& text) {
  std::istringstream in(output);
  int count = 0;
  for (std::string line; std::getline(in, line);) count += line.find(text) != std::string::npos;
  return count;
}

// Failure to register does not throw; it leaves registered false and no callback connected, so a
// test must check that flag before waiting. The environment variable set here is process-wide and
// overwritten each time, so a reader for another broker changes it for the whole process.
StreamReader::StreamReader(const TestBroker& broker, const std::string& stream, const std::string& remote_uri) {
  ::setenv("VYX_TRANSFERCONFIG_PATH", broker.ConfigFolder().c_str(), 1);
  logger = std::make_unique<VyxLogger>(UniqueName("reader"));
  logger->setLogLevel(VyxLogger::VYX_WARN);
  subscriber = VyxDataTransferFactory::CreateSubscriber(logger.get());
  subscriber->SetQoS(10000, 10);
  registered = subscriber->RegisterSubscriber(broker.Uri(), stream, remote_uri, 5) == 1;
  if (!registered) return;
  // The callback captures this, so the reader must stay at the same address until the destructor
  // disconnects it.
  connection = subscriber->connect([this] {
    std::shared_ptr<DataSample> sample(subscriber->ReadData());
    if (!sample) return;
    // Taken after the read, so a test asking for the samples is not held up while data is being
    // fetched.
    std::lock_guard<std::mutex> lock(mutex);
    samples.push_back(std::move(sample));
  });
}

// The order matters: the callback is disconnected before the subscriber it uses goes away, and the
// subscriber is destroyed before the logger whose raw pointer it was given.
StreamReader::~StreamReader() {
  connection.disconnect();
  if (registered) subscriber->UnregisterSubscriber();
  subscriber.reset();
}

// Returns once at least count samples are there; more may have come in. The lock is taken inside
// the condition, not around the wait, or the callback could never add a sample.
bool StreamReader::WaitForSamples(size_t count, milliseconds timeout) {
  return WaitUntil(
      [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return samples.size() >= count;
      },
      timeout);
}

// Returns a copy of the list, so a test can walk it while new samples arrive. The samples
// themselves are shared with the reader.
std::vector<std::shared_ptr<DataSample>> StreamReader::Samples() {
  std::lock_guard<std::mutex> lock(mutex);
  return samples;
}

// Reads the first plane as physical doubles; a one-dimensional image counts as height 1. cfitsio
// calls do nothing once status holds an error, so one check after the last call covers them all.
FitsPixels ReadFitsPixels(const std::string& path) {
  fitsfile* file = nullptr;
  int status = 0;
  FitsPixels pixels;
  if (fits_open_diskfile(&file, path.c_str(), READONLY, &status) != 0) {
    throw std::runtime_error("cannot open " + path);
  }
  int naxis = 0;
  long axes[3] = {0, 0, 0};
  fits_get_img_param(file, 3, &pixels.bitpix, &naxis, axes, &status);
  pixels.width = axes[0];
  pixels.height = naxis > 1 ? axes[1] : 1;
  pixels.values.resize(static_cast<size_t>(pixels.width * pixels.height));
  int any_null = 0;
  // cfitsio puts this value in place of each undefined pixel, which is how BLANK pixels become
  // NaN.
  double undefined = std::numeric_limits<double>::quiet_NaN();
  fits_read_img(file, TDOUBLE, 1, static_cast<LONGLONG>(pixels.values.size()), &undefined, pixels.values.data(),
                &any_null, &status);
  // A separate status lets the file be closed after a failed read and keeps the read error for the
  // check below.
  int close_status = 0;
  fits_close_file(file, &close_status);
  if (status != 0) throw std::runtime_error("cannot read " + path);
  return pixels;
}

// Decodes count little-endian elements. The caller must make sure data holds that many, as only
// the type is checked here.
std::vector<double> ElementValues(const unsigned char* data, uint32_t data_type, size_t count) {
  std::vector<double> values(count);
  const bool known = simulator::WithElementType(data_type, [&](auto element) {
    for (size_t i = 0; i < count; ++i) {
      values[i] = static_cast<double>(simulator::ReadLittleEndian<decltype(element)>(data, i));
    }
  });
  if (!known) throw std::invalid_argument("data type " + std::to_string(data_type));
  return values;
}

// The reverse of ElementValues. Integer types drop the fraction, so 1.9 becomes 1, and values must
// lie within the range of the target type.
std::vector<unsigned char> ElementBytes(const std::vector<double>& values, uint32_t data_type) {
  std::vector<unsigned char> data;
  const bool known = simulator::WithElementType(data_type, [&](auto element) {
    for (double v : values) simulator::AppendLittleEndian(data, static_cast<decltype(element)>(v));
  });
  if (!known) throw std::invalid_argument("data type " + std::to_string(data_type));
  return data;
}

::testing::AssertionResult SameValues(const std::vector<double>& actual, const std::vector<double>& expected) {
  if (actual.size() != expected.size()) {
    return ::testing::AssertionFailure() << actual.size() << " values, " << expected.size() << " expected";
  }
  for (size_t i = 0; i < actual.size(); ++i) {
    // NaN never equals itself, so two undefined pixels need their own test to count as the same.
    const bool same = actual[i] == expected[i] || (std::isnan(actual[i]) && std::isnan(expected[i]));
    if (!same) {
      // 17 significant digits tell any two different doubles apart, so the message never shows two
      // equal-looking numbers.
      return ::testing::AssertionFailure()
             << std::setprecision(17) << "value " << i << " is " << actual[i] << ", " << expected[i] << " expected";
    }
  }
  return ::testing::AssertionSuccess();
}

// Gives the value as written in the header, unparsed. An empty text means either a missing keyword
// or a file that cannot be opened.
std::string ReadFitsKeyword(const std::string& path, const std::string& name) {
  fitsfile* file = nullptr;
  int status = 0;
  if (fits_open_diskfile(&file, path.c_str(), READONLY, &status) != 0) return std::string();
  char value[FLEN_VALUE] = "";
  fits_read_keyword(file, name.c_str(), value, nullptr, &status);
  int close_status = 0;
  fits_close_file(file, &close_status);
  return status == 0 ? value : std::string();
}

namespace {

using Wide = __int128;

// A keyword's whole number as written ("-1152921504606846976"), `missing` when there is none.
Wide WholeKeyword(const std::string& path, const std::string& name, Wide missing) {
  const std::string text = ReadFitsKeyword(path, name);
  if (text.empty()) return missing;
  size_t at = text.find_first_not_of(' ');
  const bool negative = text[at] == '-';
  if (text[at] == '-' || text[at] == '+') ++at;
  Wide value = 0;
  // Builds the number digit by digit up to the first blank, so nothing passes through a double. A
  // value such as "1.0" throws at the point.
  for (; at < text.size() && text[at] != ' '; ++at) {
    if (text[at] < '0' || text[at] > '9') throw std::runtime_error(name + " = " + text + " is no whole number");
    value = value * 10 + (text[at] - '0');
  }
  return negative ? -value : value;
}

}  // namespace

std::vector<double> IndependentInt64Physical(const std::string& path) {
  fitsfile* file = nullptr;
  int status = 0;
  if (fits_open_diskfile(&file, path.c_str(), READONLY, &status) != 0) throw std::runtime_error("cannot open " + path);
  int bitpix = 0;
  int naxis = 0;
  long axes[2] = {0, 0};
  fits_get_img_param(file, 2, &bitpix, &naxis, axes, &status);
  std::vector<LONGLONG> stored(static_cast<size_t>(axes[0] * (naxis > 1 ? axes[1] : 1)));
  // Turns off cfitsio's own scaling, so the integers arrive exactly as stored.
  fits_set_bscale(file, 1.0, 0.0, &status);
  int any_null = 0;
  // A zero here tells cfitsio not to look for undefined pixels; they come back as their stored
  // value and are matched against BLANK below.
  LONGLONG no_check = 0;
  fits_read_img(file, TLONGLONG, 1, static_cast<LONGLONG>(stored.size()), &no_check, stored.data(), &any_null, &status);
  int close_status = 0;
  fits_close_file(file, &close_status);
  if (status != 0 || bitpix != 64) throw std::runtime_error("cannot read BITPIX 64 values of " + path);
  const Wide bzero = WholeKeyword(path, "BZERO", 0);
  const Wide bscale = WholeKeyword(path, "BSCALE", 1);
  const bool has_blank = !ReadFitsKeyword(path, "BLANK").empty();
  const Wide blank = WholeKeyword(path, "BLANK", 0);
  // This limit includes 2^53 itself, so a value of exactly that size is returned here.
  const Wide largest = Wide{1} << 53;
  std::vector<double> physical;
  for (LONGLONG value : stored) {
    // BLANK names a stored value, so the comparison has to come before scaling.
    if (has_blank && value == blank) {
      physical.push_back(std::numeric_limits<double>::quiet_NaN());
      continue;
    }
    // With a BZERO of -2^60, a stored 2^60 + 5 gives exactly 5. In doubles the stored value would
    // round to 2^60 and the result would be 0.
    const Wide exact = Wide{value} * bscale + bzero;
    if (exact > largest || exact < -largest) throw std::runtime_error(path + " holds values beyond 2^53");
    physical.push_back(static_cast<double>(static_cast<int64_t>(exact)));
  }
  return physical;
}

// Lists names without descending into subfolders and in no particular order, so sort before
// comparing. A folder that cannot be opened gives an empty list instead of an exception.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  return names;
}

}  // namespace test
}  // namespace vyx
