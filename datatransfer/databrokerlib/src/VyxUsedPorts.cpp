/*
 * Collects the local TCP ports in use from the kernel's IPv4 and IPv6 socket tables. Each line is
 * parsed on its own, and one that is malformed or in TIME_WAIT yields -1 and is skipped.
 */
#include "vyx/VyxUsedPorts.h"

#include <cctype>
#include <fstream>

namespace vyx {

namespace {
const char* const TIME_WAIT_STATE = "06";
}  // namespace

const std::vector<std::string>& SocketTables() {
  static const std::vector<std::string> tables = {"/proc/net/tcp", "/proc/net/tcp6"};
  return tables;
}

// A line starting "0: 0100007F:13EC" gives 5100, since the port is hexadecimal.
int LocalPortOfSocketLine(const std::string& line) {
  // Fields: "<slot>:", "<local address hex>:<local port hex>", the remote address, the state.
  const auto slot_end = line.find(':');
  if (slot_end == std::string::npos) return -1;
  const auto address_begin = line.find_first_not_of(' ', slot_end + 1);
  if (address_begin == std::string::npos) return -1;
  const auto address_end = line.find(' ', address_begin);
  const std::string local = line.substr(address_begin, address_end - address_begin);
  const auto colon = local.rfind(':');
  if (colon == std::string::npos || colon == 0) return -1;
  const std::string port_text = local.substr(colon + 1);
  // Four hexadecimal digits reach at most FFFF, 65535, so the conversion at the end cannot
  // overflow.
  if (port_text.empty() || port_text.size() > 4) return -1;
  for (char c : port_text) {
    if (std::isxdigit(static_cast<unsigned char>(c)) == 0) return -1;
  }
  // A closed connection waiting out TIME_WAIT does not keep a listener off the port (topics
  // bind with address reuse).
  if (address_end != std::string::npos) {
    const auto remote_begin = line.find_first_not_of(' ', address_end);
    // A missing field passes npos on to the next search, so a line cut off before its state still
    // counts its port as used.
    const auto remote_end = remote_begin == std::string::npos ? remote_begin : line.find(' ', remote_begin);
    const auto state_begin = remote_end == std::string::npos ? remote_end : line.find_first_not_of(' ', remote_end);
    if (state_begin != std::string::npos &&
        line.substr(state_begin, line.find(' ', state_begin) - state_begin) == TIME_WAIT_STATE)
      return -1;
  }
  return std::stoi(port_text, nullptr, 16);
}

// A table that cannot be opened adds no ports and raises no error; a port found in both tables is
// kept once.
std::set<int> ReadUsedPorts(const std::vector<std::string>& tables) {
  std::set<int> used;
  for (const auto& table : tables) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
      const int port = LocalPortOfSocketLine(line);
      if (port >= 0) used.insert(port);
    }
  }
  return used;
}

}  // namespace vyx
