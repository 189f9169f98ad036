#ifndef VYX_TESTSUPPORT_CHILD_PROCESS_H
#define VYX_TESTSUPPORT_CHILD_PROCESS_H

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace vyx {
namespace test {

// A program started by a test (broker, simulator). Standard output and error go to files in
// a private folder. The destructor stops it (SIGTERM, then SIGKILL after 5 s) and reaps it.
class ChildProcess {
 public:
  // program: path of the executable; env: extra "NAME=value" entries, which replace inherited
  // entries of the same name, and "NAME" entries, which remove the variable.
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& env = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  bool running();
  // Sends a signal; does not wait.
  void signal(int sig);
  // Waits for the exit; returns the exit status, 128+signal when killed, -1 on time-out.
  int wait(std::chrono::milliseconds timeout = std::chrono::seconds(15));
  // SIGTERM then wait (SIGKILL after the time-out); returns what wait() returns.
  int stop(std::chrono::milliseconds timeout = std::chrono::seconds(5));

  std::string output() const;  // standard output so far
  std::string errors() const;  // standard error so far
  // Waits until standard output (or error) contains the text or the process ended.
  bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(15));

  // Folder of the project's programs and libraries (the build's output folder): VYX_OUTPUT_DIR,
  // else the folder of the running program (a program of the output folder, such as a benchmark).
  static std::string OutputDir();

 private:
  std::string dir_;
  pid_t pid_ = -1;
  int status_ = -1;
};

}  // namespace test
}  // namespace vyx

#endif
