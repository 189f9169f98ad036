#ifndef VYX_COMMAND_LINE_PARSER_H
#define VYX_COMMAND_LINE_PARSER_H

#include <boost/program_options.hpp>
#include <string>
#include <vector>

namespace vyx {

// Option table of one program, bound to the program's variables, plus "General Options".
// parse() returns 0 to go on, 1 when the debug switch was given, -1 after help or an error.
class CommandLineParser {
 public:
  CommandLineParser();
  virtual ~CommandLineParser() = default;

  // Broker: uri (required, also positional), config_file.
  void setOptions(std::string& uri, std::string& config_file);
  // Viewers (standard and test viewer).
  void setOptions(std::string& filename, std::string& data_stream, std::string& server_uri,
                  std::string& default_image_scale, bool& timestamp);
  // vyxScreenshot: the output file (also positional).
  void setOptions(std::string& output_file);
  // Remote-control command-line client.
  void setOptions(std::string& server_uri, std::string& image_widget, std::string& command,
                  std::vector<std::string>& arguments, int& timeout, bool& infinite);
  // Subscriber simulator.
  void setOptions(std::string& broker, std::string& data_stream, int& interval, std::string& remote_broker, int& mode,
                  bool& statistics, bool& dump_data, std::string& dump_folder);
  // Publisher simulator.
  void setOptions(std::string& broker, std::string& data_stream, int& interval, int& buffer_size,
                  std::string& image_folder, int& mode, bool& checksum);

  int parse(int argc, char** argv);
  // The last parse() printed the help (its -1 is no error).
  bool showedHelp() const { return showed_help; }

  // Prints a bad command line's error as parse() does: "Error: <text>" on standard error, then
  // the help hint on standard output. For the checks a program makes of the parsed values.
  static void ReportError(const std::string& text);

 protected:
  void setOptions();

  boost::program_options::options_description options;
  boost::program_options::positional_options_description positional_options;

 private:
  bool showed_help = false;

  void AddProgramGroup(const boost::program_options::options_description& group,
                       const std::vector<std::string>& positional_names);
};

}  // namespace vyx

#endif
