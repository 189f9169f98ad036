#ifndef VYX_DATA_BROKER_H
#define VYX_DATA_BROKER_H

#include <string>

namespace vyx {
class VyxLogger;
}

// Entry class of the broker library: the host program calls Init(argc, argv) and, when that
// returns true, Run(), which serves until SIGINT or SIGTERM ends the process (status 0).
class VyxDataBroker {
 public:
  VyxDataBroker();
  virtual ~VyxDataBroker();
  VyxDataBroker(const VyxDataBroker&) = delete;
  VyxDataBroker& operator=(const VyxDataBroker&) = delete;

  // Logger, command line, stop signals. False after help (exit status 0) or a command-line
  // error (exit status 2): see get_exit_status().
  bool Init(int argc, char** argv);
  // Starts the broker and serves; returns 0 when the server loop ended, 1 when start-up failed.
  int Run();
  // The host program's exit status when Init returned false.
  int get_exit_status() const { return exit_status; }

 private:
  std::string ExtractPort(std::string uri, int& string_index) const;
  bool CheckPath(std::string& uri, int string_index);

  vyx::VyxLogger* logger;
  std::string uri_string;
  std::string config_file;
  const std::string URI_PATH;
  int exit_status;
};

#endif
