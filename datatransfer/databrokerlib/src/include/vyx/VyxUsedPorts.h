#ifndef VYX_USED_PORTS_H
#define VYX_USED_PORTS_H

#include <set>
#include <string>
#include <vector>

namespace vyx {

// The kernel's TCP socket tables, IPv4 and IPv6.
const std::vector<std::string>& SocketTables();

// Local port of one line of a socket table ("  0: 0100007F:13BA 00000000:0000 0A ..."), or -1
// when the line is none (the header, a malformed line) or a socket in TIME_WAIT (state 06),
// which does not keep a topic from binding the port.
int LocalPortOfSocketLine(const std::string& line);

// Local ports of every socket in the given tables but those in TIME_WAIT. A table that cannot be
// read adds nothing.
std::set<int> ReadUsedPorts(const std::vector<std::string>& tables = SocketTables());

}  // namespace vyx

#endif
