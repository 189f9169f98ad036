// Segment files that are not complete segments, and segments a killed broker left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/interprocess/managed_shared_memory.hpp>
#include <boost/interprocess/shared_memory_object.hpp>

#include <chrono>
#include <functional>
#include <thread>

#include "vyx/VyxMemoryAccessor.h"
#include "vyx/VyxMemoryManager.h"
#include "vyx/VyxSegment.h"
#include "vyx/brokertest/BrokerTestSupport.h"
#include "vyx/testsupport/Loopback.h"
#include "vyx/testsupport/UniqueName.h"

namespace vyx {
namespace test {
namespace {

using namespace std::chrono_literals;

// A file under /dev/shm as a crashed creator or another user may leave it.
struct BadFile {
  const char* name;
  size_t size;
  uint32_t mark;  // the segment library's initialisation mark at offset 0
};

void WriteFile(const std::string& shm_id, const BadFile& file) {
  boost::interprocess::shared_memory_object::remove(shm_id.c_str());
  const int fd = ::shm_open(("/" + shm_id).c_str(), O_CREAT | O_EXCL | O_RDWR, 0666);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(file.size)), 0);
  if (file.size >= sizeof(file.mark)) {
    ASSERT_EQ(::pwrite(fd, &file.mark, sizeof(file.mark), 0), 4);
  }
  ::close(fd);
}

// Runs `body` in a child process; its exit status, or -1 when it did not end within the time
// (it is killed then).
int RunBounded(const std::function<int()>& body, std::chrono::seconds limit) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(10ms);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class IncompleteSegmentTest : public ::testing::TestWithParam<BadFile> {
 protected:
  void TearDown() override { boost::interprocess::shared_memory_object::remove(shm_id.c_str()); }
  const std::string port = std::to_string(FreePort());
  const std::string stream = UniqueName("cam");
  const std::string shm_id = "vyx-" + port + "_" + stream;
};

// The broker's segment manager makes the stream's segment anew, at once; an accessor refuses
// the file at once.
TEST_P(IncompleteSegmentTest, IsReplacedByTheManagerAndRefusedByReaders) {
  WriteFile(shm_id, GetParam());
  EXPECT_EQ(RunBounded(
                [&] {
                  VyxMemoryAccessor reader(shm_id, stream, nullptr, 0, 10);
                  return reader.get_is_initialized() ? 1 : 0;
                },
                10s),
            0);
  EXPECT_EQ(RunBounded(
                [&] {
                  VyxMemoryManager manager(nullptr, port);
                  if (manager.CreateSharedMemory(stream, 100, 2) != 1) return 1;
                  VyxMemoryAccessor writer(shm_id, stream, nullptr, 0, 10);
                  return writer.get_is_initialized() ? 0 : 2;
                },
                10s),
            0);
}

INSTANTIATE_TEST_SUITE_P(Files, IncompleteSegmentTest,
                         ::testing::Values(BadFile{"Empty", 0, 0}, BadFile{"Tiny", 3, 0}, BadFile{"Zeros", 65536, 0},
                                           BadFile{"Initialising", 65536, 1}, BadFile{"Corrupted", 65536, 3}),
                         [](const ::testing::TestParamInfo<BadFile>& param_info) {
                           return std::string(param_info.param.name);
                         });

// A broker killed with its segments in /dev/shm: the next broker on the port removes those
// whose stream gets no publisher within the shm time-out, complete or not, and logs each.
TEST(LeftoverSegments, RemovedByTheNextBrokerOnThePort) {
  TestBrokerSettings settings;
  settings.shm_timeout = 2;
  TestBroker broker(settings);
  const std::string complete = UniqueName("cam");
  const std::string empty = UniqueName("cam");
  {
    boost::interprocess::managed_shared_memory segment(
        boost::interprocess::create_only, ("vyx-" + std::to_string(broker.port()) + "_" + complete).c_str(),
        static_cast<size_t>(SegmentSize(2, 100)));
  }
  WriteFile("vyx-" + std::to_string(broker.port()) + "_" + empty, BadFile{"Empty", 0, 0});
  ASSERT_TRUE(broker.Start());
  EXPECT_TRUE(WaitUntil([&] { return !SegmentExists("vyx-" + std::to_string(broker.port()) + "_" + complete); }, 20s));
  EXPECT_TRUE(WaitUntil([&] { return !SegmentExists("vyx-" + std::to_string(broker.port()) + "_" + empty); }, 20s));
  EXPECT_TRUE(broker.WaitForOutput("Leftover shared memory vyx-" + std::to_string(broker.port()) + "_" + complete +
                                   " removed"));
  EXPECT_EQ(broker.Stop(), 0);
}

}  // namespace
}  // namespace test
}  // namespace vyx
