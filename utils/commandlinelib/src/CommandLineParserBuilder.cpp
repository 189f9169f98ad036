/*
 * Makes a ready parser for a program by one pattern: start from a new CommandLineParser, call the
 * setOptions overload for that program, and return the parser by value. The returned parser holds
 * pointers to the arguments, so these must still exist when parse() is called on it. The builder
 * keeps no state, so one builder can make several parsers.
 */
#include "vyx/CommandLineParserBuilder.h"

namespace vyx {

CommandLineParser CommandLineParserBuilder::buildBrokerParser(std::string& uri, std::string& config_file) {
  CommandLineParser parser;
  // The overload is picked by the number and types of the arguments. Since many are plain strings,
  // two swapped ones would still compile and bind options to the wrong variables.
  parser.setOptions(uri, config_file);
  return parser;
}

CommandLineParser CommandLineParserBuilder::buildViewerParser(std::string& filename, std::string& data_stream,
                                                              std::string& server_uri, std::string& default_image_scale,
                                                              bool& timestamp) {
  CommandLineParser parser;
  parser.setOptions(filename, data_stream, server_uri, default_image_scale, timestamp);
  return parser;
}

CommandLineParser CommandLineParserBuilder::buildScreenshotParser(std::string& output_file) {
  CommandLineParser parser;
  parser.setOptions(output_file);
  return parser;
}

CommandLineParser CommandLineParserBuilder::buildRemoteClientParser(std::string& server_uri, std::string& image_widget,
                                                                    std::string& command,
                                                                    std::vector<std::string>& arguments, int& timeout,
                                                                    bool& infinite) {
  CommandLineParser parser;
  parser.setOptions(server_uri, image_widget, command, arguments, timeout, infinite);
  return parser;
}

CommandLineParser CommandLineParserBuilder::buildSubscriberParser(std::string& broker, std::string& data_stream,
                                                                  int& frequency, std::string& remote_broker, int& mode,
                                                                  bool& statistics, bool& dump_data,
                                                                  std::string& dump_folder) {
  CommandLineParser parser;
  // `frequency` is bound to the option --interval, which is in milliseconds and must be 0 or more;
  // 100 stands for 100 ms, not for 100 times a second.
  parser.setOptions(broker, data_stream, frequency, remote_broker, mode, statistics, dump_data, dump_folder);
  return parser;
}

CommandLineParser CommandLineParserBuilder::buildPublisherParser(std::string& broker, std::string& data_stream,
                                                                 int& frequency, int& buffer_size,
                                                                 std::string& image_folder, int& mode, bool& checksum) {
  CommandLineParser parser;
  parser.setOptions(broker, data_stream, frequency, buffer_size, image_folder, mode, checksum);
  return parser;
}

}  // namespace vyx
