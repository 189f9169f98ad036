#include "vyx/VyxUsedPorts.h"

#include <cctype>
#include <fstream>

namespace vyx {

const std::vector<std::string>& SocketTables() {
  static const std::vector<std::string> tables = {"/proc/net/tcp", "/proc/net/tcp6"};
  return tables;
}

int LocalPortOfSocketLine(const std::string& line) {
  // Fields: "<slot>:" then "<local address hex>:<local port hex>".
  const auto slot_end = line.find(':');
  if (slot_end == std::string::npos) return -1;
  const auto address_begin = line.find_first_not_of(' ', slot_end + 1);
  if (address_begin == std::string::npos) return -1;
  const auto address_end = line.find(' ', address_begin);
  const std::string local = line.substr(address_begin, address_end - address_begin);
  const auto colon = local.rfind(':');
  if (colon == std::string::npos || colon == 0) return -1;
  const std::string port_text = local.substr(colon + 1);
  if (port_text.empty() || port_text.size() > 4) return -1;
  for (char c : port_text) {
    if (std::isxdigit(static_cast<unsigned char>(c)) == 0) return -1;
  }
  return std::stoi(port_text, nullptr, 16);
}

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
