/*
 * Declares one build method per program, which binds the given variables to that program's options
 * and returns a parser on which parse() can be called at once.
 */
#ifndef VYX_COMMAND_LINE_PARSER_BUILDER_H
#define VYX_COMMAND_LINE_PARSER_BUILDER_H

#include <string>
#include <vector>

#include "vyx/CommandLineParser.h"

namespace vyx {

// Builds the parser of each program, bound to the program's own variables.
class CommandLineParserBuilder {
 public:
  virtual ~CommandLineParserBuilder() = default;

  // Passing by reference lets parse() write the results, and a value set beforehand serves as the
  // default of an option that has none, such as config_file.
  CommandLineParser buildBrokerParser(std::string& uri, std::string& config_file);
  CommandLineParser buildViewerParser(std::string& filename, std::string& data_stream, std::string& server_uri,
                                      std::string& default_image_scale, bool& timestamp);
  CommandLineParser buildScreenshotParser(std::string& output_file);
  CommandLineParser buildRemoteClientParser(std::string& server_uri, std::string& image_widget, std::string& command,
                                            std::vector<std::string>& arguments, int& timeout, bool& infinite);
  CommandLineParser buildSubscriberParser(std::string& broker, std::string& data_stream, int& frequency,
                                          std::string& remote_broker, int& mode, bool& statistics, bool& dump_data,
                                          std::string& dump_folder);
  // `frequency` must be given on the command line here, while buildSubscriberParser falls back to
  // 10 ms.
  CommandLineParser buildPublisherParser(std::string& broker, std::string& data_stream, int& frequency,
                                         int& buffer_size, std::string& image_folder, int& mode, bool& checksum);
};

}  // namespace vyx

#endif
