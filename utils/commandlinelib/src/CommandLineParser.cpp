/*
 * Builds the Boost.Program_options table of one program and reads its command line into the
 * program's own variables. A public setOptions overload fills a captioned group whose values point
 * at the caller's variables; AddProgramGroup then adds the general options and the names that may
 * be left out. parse() works in two stages: store checks the syntax and converts the values, then
 * notify checks required options, writes the variables and runs the range checks. Call one
 * setOptions overload, once, before parse(): a second call would register help and debug again.
 */
#include "vyx/CommandLineParser.h"

#include <climits>
#include <exception>
#include <iostream>

#include "vyx/VyxConstants.h"

namespace po = boost::program_options;

namespace vyx {

namespace {
const unsigned LINE_LENGTH = po::options_description::m_default_line_length;
// Least width that the help keeps for the description column: with Boost's default line of 80
// columns, 40.
const unsigned DESCRIPTION_LENGTH = LINE_LENGTH / 2;

po::options_description Group(const std::string& caption) {
  return po::options_description(caption, LINE_LENGTH, DESCRIPTION_LENGTH);
}

// The option as a user writes it, from its table name: "mode,m" gives "--mode (-m)".
std::string OptionText(const std::string& name) {
  const size_t comma = name.find(',');
  if (comma == std::string::npos) return "--" + name;
  return "--" + name.substr(0, comma) + " (-" + name.substr(comma + 1) + ")";
}

// A whole-number option whose value must lie from `low` to `high` (INT_MAX: no upper bound).
// A value outside is refused when the command line is parsed, naming the option, the value and
// its range: "--mode (-m) 9 is outside its range 1 to 7", "--interval (-v) -5 is below its minimum of 0".
po::typed_value<int>* WholeNumberIn(int& variable, const char* name, int low, int high) {
  // The lambda below runs later, from notify(), so it holds copies: the option's text as a string
  // of its own and both bounds.
  const std::string option = OptionText(name);
  // Boost stores the value in `variable` before it calls the notifier, so a refused value is
  // already in the caller's variable when the error is thrown. A default value passes through the
  // same check.
  return po::value<int>(&variable)->notifier([option, low, high](int value) {
    if (value >= low && value <= high) return;
    const std::string subject = option + " " + std::to_string(value) + " is ";
    throw po::error(high == INT_MAX
                        ? subject + "below its minimum of " + std::to_string(low)
                        : subject + "outside its range " + std::to_string(low) + " to " + std::to_string(high));
  });
}
}  // namespace

CommandLineParser::CommandLineParser() : options(LINE_LENGTH, DESCRIPTION_LENGTH) {}

void CommandLineParser::AddProgramGroup(const po::options_description& group,
                                        const std::vector<std::string>& positional_names) {
  // The program's group goes in before the general one, which puts "General Options" last in the
  // help.
  options.add(group);
  setOptions();
  // A count of 1 gives each name one bare word, in list order. With {"uri"}, "u second" fails, as
  // no name is left for the second word; an empty list refuses bare words altogether.
  for (const auto& name : positional_names) positional_options.add(name.c_str(), 1);
}

void CommandLineParser::setOptions() {
  po::options_description general = Group("General Options");
  general.add_options()("help,h", "Display help screen.")("debug,d", "Debug mode.");
  options.add(general);
}

// The pointers to the variables stay in the table, so the variables must still exist when parse()
// runs. config_file has no default: without -o it keeps the value the caller gave it.
void CommandLineParser::setOptions(std::string& uri, std::string& config_file) {
  po::options_description group =
      Group("Usage:\t vyxBroker [OPTION]... [-U] URI\n\nStarts the data broker.\n\nBroker Options");
  group.add_options()("uri,U", po::value<std::string>(&uri)->required(), "Uri of the broker (e.g. rux.rr://*:5001).")(
      "config_file,o", po::value<std::string>(&config_file), "configuration file.");
  AddProgramGroup(group, {"uri"});
}

// The four strings keep the caller's values when left out, while timestamp is set to false by its
// default. Its value must be spelled out: "-t yes" works, "-t" alone is an error.
void CommandLineParser::setOptions(std::string& filename, std::string& data_stream, std::string& server_uri,
                                   std::string& default_image_scale, bool& timestamp) {
  po::options_description group =
      Group("Usage:\t vyxViewer [OPTION]...\n\nStarts the Viewer application.\n\nViewer Options");
  group.add_options()("filename,F", po::value<std::string>(&filename), "path to file to load.")(
      "datastream,s", po::value<std::string>(&data_stream), "stream to connect to.")(
      "remotecontrol_uri,R", po::value<std::string>(&server_uri), "server URI for remote control")(
      "defaultscale,i", po::value<std::string>(&default_image_scale), "default image scale")(
      "timestamp,t", po::value<bool>(&timestamp)->default_value(false), "display timestamp of received data sample");
  AddProgramGroup(group, {});
}

void CommandLineParser::setOptions(std::string& output_file) {
  po::options_description group = Group(
      "Usage:\t vyxScreenshot [OPTION]... [-o] FILE\n\n"
      "Saves the whole screen of the X display (DISPLAY, or Qt's option -display) as an image file, in "
      "the format that the file name's suffix names (png, jpg, bmp, ...).\n\nScreenshot Options");
  group.add_options()("output,o", po::value<std::string>(&output_file)->required(), "the image file to write.");
  AddProgramGroup(group, {"output"});
}

void CommandLineParser::setOptions(std::string& server_uri, std::string& image_widget, std::string& command,
                                   std::vector<std::string>& arguments, int& timeout, bool& infinite) {
  po::options_description group = Group(
      "Usage:\t vyxRemoteClient [OPTION]... [-s] SERVER_URI [-i] IMAGE_WIDGET [-c] COMMAND [-a] "
      "ARGUMENTS [-t] TIMEOUT [-f] INFINITE\n\nStarts the Remote Client Application.\n\n"
      "Remote Client Options");
  // multitoken lets -a take several words, zero_tokens lets it stand without one, and repeated -a
  // options add up. "-a" alone empties `arguments`, but leaving it out keeps the caller's vector.
  // "-f" alone means true, and without it `infinite` keeps its value.
  group.add_options()("server_uri,s", po::value<std::string>(&server_uri)->required(),
                      "URI to the Remote Control Server.")(
      "image_widget,i", po::value<std::string>(&image_widget)->required(), "Name of the image widget.")(
      "command,c", po::value<std::string>(&command)->required(),
      "Command which is sent to the Remote Control Server. Use '-c list_commands' to list all "
      "commands and their arguments.")(
      "arguments,a", po::value<std::vector<std::string>>(&arguments)->multitoken()->zero_tokens()->composing(),
      "Command arguments.")("timeout,t", po::value<int>(&timeout)->default_value(WAIT_FOR_CONNECT),
                            "Timeout for the QUIB client (reply time).")(
      "infinite,f", po::value<bool>(&infinite)->implicit_value(true),
      "Infinite timeout for the QUIB client (reply time set to 24 h!).");
  // As bare words, "arguments" gets one slot: "srv w zoom 2 7 true" gives the argument "2",
  // timeout 7 and infinite true. A command with more arguments needs -a.
  AddProgramGroup(group, {"server_uri", "image_widget", "command", "arguments", "timeout", "infinite"});
}

void CommandLineParser::setOptions(std::string& broker, std::string& data_stream, int& interval,
                                   std::string& remote_broker, int& mode, bool& statistics, bool& dump_data,
                                   std::string& dump_folder) {
  po::options_description group = Group(
      "Usage:\t vyxSubscriberSimulator [OPTION]... [-b] BROKER_URI [-s] DATA_STREAM\n"
      " or:\t vyxSubscriberSimulator -b BROKER_URI -s DATA_STREAM [OPTION]...\n"
      " or:\t vyxSubscriberSimulator [-b] BROKER_URI [-s] DATA_STREAM [-v] [READING_INTERVAL] "
      "[-r] [REMOTE_BROKER_URI] [-m] [MODE] \n\n"
      "Starts a subscriber simulator. When using the arguments identifier the sequence of "
      "arguments doesn't matter.\n\nSubscriber Simulator Options");
  // WholeNumberIn returns Boost's value object, so a default can still be chained to it. Both -a
  // and -p need a value, as in "-a 1".
  group.add_options()("broker,b", po::value<std::string>(&broker)->required(),
                      "The URI of the broker (e.g. rux.rr://127.0.0.1:5001).")(
      "datastream,s", po::value<std::string>(&data_stream)->required(), "Stream to connect to.")(
      "interval,v", WholeNumberIn(interval, "interval,v", 0, INT_MAX)->default_value(10), "Reading interval (ms).")(
      "remote,r", po::value<std::string>(&remote_broker), "Remote broker to connect to.")(
      "mode,m", WholeNumberIn(mode, "mode,m", 1, 3)->default_value(1),
      "Mode of the simulator: 1 - image 2 - oscilloscope 3 - multi dimensional array.")(
      "statistics,a", po::value<bool>(&statistics)->default_value(false), "Enable statistic output.")(
      "dump_data,p", po::value<bool>(&dump_data)->default_value(false), "Enable dumping of data as FITS files.")(
      "dump_folder,f", po::value<std::string>(&dump_folder)->default_value("/tmp"),
      "Folder to use for dumping of files.");
  // Slots are filled from the left, so a bare mode needs interval and remote before it: "b s 20
  // uri 3". The statistics and dump options must be named.
  AddProgramGroup(group, {"broker", "datastream", "interval", "remote", "mode"});
}

void CommandLineParser::setOptions(std::string& broker, std::string& data_stream, int& interval, int& buffer_size,
                                   std::string& image_folder, int& mode, bool& checksum) {
  po::options_description group = Group(
      "Usage:\t vyxPublisherSimulator [OPTION]... [-b] BROKER_URI [-s] DATA_STREAM [-v] "
      "PUBLISHING_INTERVAL\n"
      " or:\t vyxPublisherSimulator -b BROKER_URI -s DATA_STREAM -v PUBLISHING_INTERVAL "
      "[OPTION]...\n"
      " or:\t vyxPublisherSimulator [-b] BROKER_URI [-s] DATA_STREAM [-v] PUBLISHING_INTERVAL "
      "[-u] [BUFFER_SIZE] [-i] [IMAGE_FOLDER] [-m] [MODE] \n\n"
      "Starts a publisher simulator. When using the arguments identifier the sequence of "
      "arguments doesn't matter.\n\nPublisher Simulator Options");
  // Unlike the subscriber's, this interval is required. checksum is on by default, so "-c 0" turns
  // it off.
  group.add_options()("broker,b", po::value<std::string>(&broker)->required(),
                      "The URI of the broker (e.g. rux.rr://127.0.0.1:5001).")(
      "datastream,s", po::value<std::string>(&data_stream)->required(), "Stream to connect to.")(
      "interval,v", WholeNumberIn(interval, "interval,v", 0, INT_MAX)->required(), "Publishing interval (ms).")(
      "buffer_size,u", po::value<int>(&buffer_size)->default_value(4), "Size of the buffer.")(
      "image_folder,i", po::value<std::string>(&image_folder)->default_value("."),
      "The path to the folder containing the images.")(
      "mode,m", WholeNumberIn(mode, "mode,m", 1, 7)->default_value(1),
      "Mode of the simulator: 1 - image 2 - oscilloscope 3 - multi dimensional array 4 - "
      "configurable map 5 - chunked images 6 - uint16 data stream 7 - uint32 data stream.")(
      "checksum,c", po::value<bool>(&checksum)->default_value(true), "Turns the computation of the checksum on.");
  AddProgramGroup(group, {"broker", "datastream", "interval", "buffer_size", "image_folder", "mode"});
}

int CommandLineParser::parse(int argc, char** argv) {
  // Cleared first, so that showedHelp() speaks of this call and not of an earlier one that printed
  // the help.
  showed_help = false;
  try {
    po::variables_map map;
    // An unknown option, a surplus bare word or a value that does not convert throws here, before
    // a variable is written; so "-h -x" is an error and not help.
    po::store(po::command_line_parser(argc, argv).options(options).positional(positional_options).run(), map);
    // Help is checked before notify(), so it needs no required options and leaves the caller's
    // variables untouched.
    if (map.count("help") != 0) {
      std::cout << options << std::endl;
      showed_help = true;
      return -1;
    }
    // Required options are checked first, and with one missing the variables stay as they were.
    // Then the values are written one by one, so a range error can leave some of them changed.
    po::notify(map);
    // Debug comes after notify(): the variables are filled when 1 is returned, and "-d" without a
    // required option still ends in the error path.
    if (map.count("debug") != 0) {
      std::cout << "Debug triggered." << std::endl;
      return 1;
    }
    return 0;
  } catch (const std::exception& e) {
    ReportError(e.what());
    return -1;
  }
}

void CommandLineParser::ReportError(const std::string& text) {
  std::cerr << "Error: " << text << "\n";
  std::cout << "For help enter -h or --help as argument." << std::endl;
}

}  // namespace vyx
