#ifndef VYX_TESTSUPPORT_LOOPBACK_H
#define VYX_TESTSUPPORT_LOOPBACK_H

namespace vyx {
namespace test {

// A TCP port on 127.0.0.1 that was free a moment ago, chosen as FreePortRange(1) does.
int FreePort();

// The first of `count` consecutive ports that are all free on loopback, chosen at random in
// 20000..32767 (below the kernel's ephemeral ports) so that parallel test runs do not collide.
// Throws if none is found.
int FreePortRange(int count);

// Whether this machine has the IPv6 loopback address ::1 (a socket can be bound to it).
bool HasIpv6Loopback();

}  // namespace test
}  // namespace vyx

#endif
