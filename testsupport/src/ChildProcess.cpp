/*
 * Runs a program as a child process whose stdout and stderr go to files in a fresh temporary
 * directory. running() is the one place that reaps the child and stores its exit status in
 * status_; signal, wait, stop and waitForOutput all build on it. The destructor stops the child
 * before it deletes the directory, so output has to be read while the object lives.
 */
#include "vyx/testsupport/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>
#include <stdexcept>

#include "vyx/testsupport/WaitUntil.h"

namespace vyx {
namespace test {

namespace {
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The pointers refer to the strings in items, which must outlive them unchanged. The closing null
// marks the end of the array for execve.
std::vector<char*> Pointers(std::vector<std::string>& items) {
  std::vector<char*> out;
  for (auto& s : items) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}
}  // namespace

std::string ChildProcess::OutputDir() {
  // The environment variable wins; otherwise the folder of the running executable is used.
  if (const char* dir = std::getenv("VYX_OUTPUT_DIR")) return dir;
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw std::runtime_error("VYX_OUTPUT_DIR is not set and the program's folder is unknown");
  return program.parent_path().string();
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& env) {
  char pattern[] = "/tmp/vyx-child-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
  const std::string out = dir_ + "/stdout";
  const std::string err = dir_ + "/stderr";

  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  // The given entries replace inherited ones of the same name (the first entry would win); a name
  // alone removes the variable.
  std::set<std::string> given;
  // With env {"A=1", "B"} both names are noted, so the inherited A and B are dropped and only
  // "A=1" is added back.
  for (const auto& entry : env) given.insert(entry.substr(0, entry.find('=')));
  std::vector<std::string> envp;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    if (given.count(entry.substr(0, entry.find('='))) == 0) envp.push_back(entry);
  }
  for (const auto& entry : env) {
    if (entry.find('=') != std::string::npos) envp.push_back(entry);
  }
  // Built before the fork, because a child forked from a threaded process may not allocate memory
  // safely: another thread could have held the allocator's lock.
  auto argv_ptrs = Pointers(argv);
  auto env_ptrs = Pointers(envp);

  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  // The child leads its own process group, so that stop() can reach its descendants too. If execve
  // fails, the child exits with 127.
  if (pid_ == 0) {
    ::setpgid(0, 0);
    const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null_fd = ::open("/dev/null", O_RDONLY);
    ::dup2(null_fd, 0);
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    // The signal mask survives execve. A signal blocked in the calling thread, such as SIGTERM,
    // would otherwise stay blocked in the program.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(program.c_str(), argv_ptrs.data(), env_ptrs.data());
    ::_exit(127);
  }
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) stop();
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

bool ChildProcess::running() {
  // A stored status means the child is already reaped, and its pid must not be waited for again.
  if (pid_ <= 0 || status_ >= 0) return false;
  int status = 0;
  const pid_t r = ::waitpid(pid_, &status, WNOHANG);
  if (r == pid_) {
    // Death by a signal is reported as 128 plus its number, so SIGKILL (9) gives 137.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  return r == 0;
}

void ChildProcess::signal(int sig) {
  // The check keeps the signal from going to a pid that has been reaped and may belong to another
  // process by now.
  if (running()) ::kill(pid_, sig);
}

int ChildProcess::wait(std::chrono::milliseconds timeout) {
  return WaitUntil([this] { return !running(); }, timeout, std::chrono::milliseconds(10)) ? status_ : -1;
}

int ChildProcess::stop(std::chrono::milliseconds timeout) {
  signal(SIGTERM);
  int status = wait(timeout);
  // After a timeout the negative pid kills the whole group; the second kill names the child
  // itself, in case the group does not exist.
  if (status < 0) {
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    status = wait(std::chrono::seconds(5));
  }
  return status;
}

std::string ChildProcess::output() const { return ReadFile(dir_ + "/stdout"); }
std::string ChildProcess::errors() const { return ReadFile(dir_ + "/stderr"); }

bool ChildProcess::waitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
  const auto shown = [&] {
    return output().find(text) != std::string::npos || errors().find(text) != std::string::npos;
  };
  // Waiting also ends when the child exits. The files are read once more afterwards, since the
  // text may have been written between the last look and the exit.
  WaitUntil([&] { return shown() || !running(); }, timeout, std::chrono::milliseconds(20));
  return shown();
}

}  // namespace test
}  // namespace vyx
