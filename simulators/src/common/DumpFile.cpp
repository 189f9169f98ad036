/*
 * Turns a sample's time text into a plain file name and claims that name on disk. ReserveDumpFile
 * joins folder and stem, then tries one name after another until CreateNew succeeds. Creating the
 * file is itself the test for a free name, so no other program can take it between a check and the
 * creation.
 */
#include "vyx/simulator/DumpFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace vyx {
namespace simulator {

namespace {

const size_t MAX_STEM_LENGTH = 200;
const int MAX_NUMBERED_NAMES = 10000;
const char* const SUFFIX = "_subscriber_dump.fits";

bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == ':' || c == '+' || c == '-';
}

// True when the file was created; false with errno set otherwise.
bool CreateNew(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace

std::string DumpFileStem(const std::string& timestamp) {
  std::string stem;
  for (char c : timestamp) {
    // The stem stays empty while leading dots are dropped, so "..a.b" becomes "a.b".
    if (stem.empty() && c == '.') continue;
    stem += IsNameCharacter(c) ? c : '_';
    if (stem.size() == MAX_STEM_LENGTH) break;
  }
  return stem;
}

std::string ReserveDumpFile(const std::string& folder, const std::string& stem, int32_t sample_id) {
  const std::string base = folder + "/" + stem;
  const std::string numbered = base + "_" + std::to_string(sample_id);
  for (int n = -1; n <= MAX_NUMBERED_NAMES; ++n) {
    const std::string path = (n < 0 ? base : n == 0 ? numbered : numbered + "_" + std::to_string(n)) + SUFFIX;
    if (CreateNew(path)) return path;
    // Only a taken name is worth another try; a missing folder would fail for every name.
    if (errno != EEXIST) return std::string();
  }
  errno = EEXIST;
  return std::string();
}

}  // namespace simulator
}  // namespace vyx
