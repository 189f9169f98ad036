/*
 * Joins a prefix, the process id, an atomic counter and a random salt drawn once per process, so
 * that concurrent calls get different names.
 */
#include "vyx/testsupport/UniqueName.h"

#include <unistd.h>

#include <atomic>
#include <random>

namespace vyx {
namespace test {

std::string UniqueName(const std::string& prefix) {
  static std::atomic<unsigned> counter{0};
  static const unsigned salt = std::random_device{}() % 100000;
  return prefix + std::to_string(::getpid()) + "x" + std::to_string(counter++) + "x" + std::to_string(salt);
}

}  // namespace test
}  // namespace vyx
