#ifndef VYX_TESTSUPPORT_UNIQUE_NAME_H
#define VYX_TESTSUPPORT_UNIQUE_NAME_H

#include <string>

namespace vyx {
namespace test {

// prefix + process id + a running number + random digits: unique across parallel test runs
// (stream names, logger names, segment names).
std::string UniqueName(const std::string& prefix = "vyxtest");

}  // namespace test
}  // namespace vyx

#endif
