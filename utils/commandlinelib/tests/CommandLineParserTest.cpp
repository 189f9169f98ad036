/*
 * Checks the parsers of the broker, the viewer, the remote client and both simulators against
 * tables of command lines. A row holds the words, the expected kind of outcome and the values the
 * variables should have afterwards. For a row, the variables start from known values, a builder
 * binds a parser to them, Parse() runs it with both output streams captured, and ExpectKind()
 * checks the result and the text. Starting values that survive show that a failed parse or a help
 * request wrote nothing. Two more tests cover range errors and the order of the help.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "vyx/CommandLineParserBuilder.h"

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

struct Outcome {
  int result;
  std::string out;
  std::string err;
  bool showed_help;
};

// The parser comes by value, but its table still points at the caller's variables, so these are
// filled. showedHelp() must be asked of this copy, since parse() sets the flag here.
Outcome Parse(vyx::CommandLineParser parser, std::vector<std::string> args) {
  // Boost skips the first entry of argv as the program's name, so a filler word stands there;
  // without it the first argument would be lost.
  std::vector<std::string> argv_store{"prog"};
  argv_store.insert(argv_store.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers reach into the strings of argv_store, which must not grow once this loop has
  // begun.
  for (auto& a : argv_store) argv.push_back(a.data());
  CaptureStdout();
  CaptureStderr();
  const int result = parser.parse(static_cast<int>(argv.size()), argv.data());
  return {result, GetCapturedStdout(), GetCapturedStderr(), parser.showedHelp()};
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const char* const HINT = "For help enter -h or --help as argument.\n";

// Common expectations on the outcome kind.
enum Kind { OK, DEBUG, HELP, ERROR };
// `caption` matters for HELP alone, where it proves that the help is that of the right program.
void ExpectKind(const Outcome& o, Kind kind, const std::string& caption) {
  EXPECT_EQ(kind == HELP, o.showed_help);
  switch (kind) {
    case OK:
      EXPECT_EQ(o.result, 0);
      EXPECT_EQ(o.out, "");
      EXPECT_EQ(o.err, "");
      break;
    case DEBUG:
      EXPECT_EQ(o.result, 1);
      EXPECT_EQ(o.out, "Debug triggered.\n");
      break;
    case HELP:
      EXPECT_EQ(o.result, -1);
      EXPECT_TRUE(Has(o.out, caption)) << o.out;
      EXPECT_TRUE(Has(o.out, "General Options")) << o.out;
      EXPECT_TRUE(Has(o.out, "Display help screen.")) << o.out;
      EXPECT_EQ(o.err, "");
      break;
    case ERROR:
      EXPECT_EQ(o.result, -1);
      // On an error, standard output holds the hint and nothing else, whereas the message goes to
      // standard error.
      EXPECT_EQ(o.out, HINT);
      // rfind from position 0 can match just at the start, so this is a test of the prefix. The
      // rest of the message is left open here.
      EXPECT_EQ(o.err.rfind("Error: ", 0), 0u) << o.err;
      break;
  }
}

}  // namespace

TEST(BrokerParser, Table) {
  // "unset" marks a variable that parse() did not write, which tells a missing option from an
  // empty one.
  struct Vars {
    std::string uri = "unset", config = "unset";
  };
  // The rows pin the order inside parse(): "-h -d" gives help, "-d" alone fails for want of the
  // required uri, and "-h -x" fails since the unknown option is found before help is looked for.
  const struct {
    std::vector<std::string> args;
    Kind kind;
    std::string uri, config;
  } cases[] = {
      {{}, ERROR, "unset", "unset"},
      {{"rux.rr://*:5001"}, OK, "rux.rr://*:5001", "unset"},
      {{"-U", "rux.rr://*:5001", "-o", "b.ini"}, OK, "rux.rr://*:5001", "b.ini"},
      {{"--uri", "u", "--config_file", "c"}, OK, "u", "c"},
      {{"u", "second"}, ERROR, "unset", "unset"},
      {{"-h"}, HELP, "unset", "unset"},
      {{"-d", "u"}, DEBUG, "u", "unset"},
      {{"-d"}, ERROR, "unset", "unset"},
      {{"-h", "-d"}, HELP, "unset", "unset"},
      {{"-x", "u"}, ERROR, "unset", "unset"},
      {{"--help=1"}, ERROR, "unset", "unset"},
      {{"-h", "-x"}, ERROR, "unset", "unset"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    // Fresh variables for each row, or values written by one row would show in the next.
    Vars v;
    vyx::CommandLineParserBuilder builder;
    const Outcome o = Parse(builder.buildBrokerParser(v.uri, v.config), c.args);
    ExpectKind(o, c.kind, "vyxBroker");
    EXPECT_EQ(v.uri, c.uri);
    EXPECT_EQ(v.config, c.config);
    if (c.kind == DEBUG) {
      EXPECT_FALSE(Has(o.out, HINT));
    }
  }
}

TEST(ViewerParser, Table) {
  // timestamp is false after a row that parses without -t, since the default is written, and stays
  // true after an error or help. "-t maybe" fails while converting, and "positional" fails because
  // the viewer takes no bare words.
  const struct {
    std::vector<std::string> args;
    Kind kind;
    std::string file, stream, server, scale;
    bool timestamp;
  } cases[] = {
      {{}, OK, "f0", "s0", "r0", "i0", false},
      {{"-t", "yes"}, OK, "f0", "s0", "r0", "i0", true},
      {{"-F", "a.fits", "-s", "cam", "-R", "rux.rr://*:6000", "-i", "2", "--timestamp", "on"},
       OK,
       "a.fits",
       "cam",
       "rux.rr://*:6000",
       "2",
       true},
      {{"--datastream", "cam", "--filename", "x", "--remotecontrol_uri", "u", "--defaultscale", "3"},
       OK,
       "x",
       "cam",
       "u",
       "3",
       false},
      {{"-t", "maybe"}, ERROR, "f0", "s0", "r0", "i0", true},
      {{"-t"}, ERROR, "f0", "s0", "r0", "i0", true},
      {{"positional"}, ERROR, "f0", "s0", "r0", "i0", true},
      {{"-h"}, HELP, "f0", "s0", "r0", "i0", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::string file = "f0", stream = "s0", server = "r0", scale = "i0";
    // Starts as the opposite of the default, so a written default can be told from an untouched
    // variable.
    bool timestamp = true;
    vyx::CommandLineParserBuilder builder;
    const Outcome o = Parse(builder.buildViewerParser(file, stream, server, scale, timestamp), c.args);
    ExpectKind(o, c.kind, "Viewer Options");
    EXPECT_EQ(file, c.file);
    EXPECT_EQ(stream, c.stream);
    EXPECT_EQ(server, c.server);
    EXPECT_EQ(scale, c.scale);
    EXPECT_EQ(timestamp, c.timestamp);
  }
}

TEST(RemoteClientParser, Table) {
  // Expected when -a stands without words: the vector is emptied, whereas leaving -a out keeps
  // "init".
  const std::vector<std::string> none;
  // The first row gives six bare words, one per slot. With "-t abc" the conversion fails before
  // notify(), so even the valid server, widget and command are not written.
  const struct {
    std::vector<std::string> args;
    Kind kind;
    std::string server, widget, command;
    std::vector<std::string> arguments;
    int timeout;
    bool infinite;
  } cases[] = {
      {{"rux.rr://h:6000", "vyxImageWidget", "zoom", "2", "7", "true"},
       OK,
       "rux.rr://h:6000",
       "vyxImageWidget",
       "zoom",
       {"2"},
       7,
       true},
      {{"srv", "w", "list_commands"}, OK, "srv", "w", "list_commands", {"init"}, 3, false},
      {{"-s", "srv", "-i", "w", "-c", "set", "-a", "a", "b", "c"}, OK, "srv", "w", "set", {"a", "b", "c"}, 3, false},
      {{"-s", "srv", "-i", "w", "-c", "set", "-a"}, OK, "srv", "w", "set", none, 3, false},
      {{"-s", "srv", "-i", "w", "-c", "set", "-a", "x", "-a", "y"}, OK, "srv", "w", "set", {"x", "y"}, 3, false},
      {{"-s", "srv", "-i", "w", "-c", "c", "-f"}, OK, "srv", "w", "c", {"init"}, 3, true},
      {{"-s", "srv", "-i", "w", "-c", "c", "--infinite=false"}, OK, "srv", "w", "c", {"init"}, 3, false},
      {{"-s", "srv", "-i", "w", "-c", "c", "-t", "0"}, OK, "srv", "w", "c", {"init"}, 0, false},
      {{"-s", "srv", "-i", "w", "-c", "c", "-t", "abc"}, ERROR, "", "", "", {"init"}, -5, false},
      {{"-s", "srv", "-i", "w"}, ERROR, "", "", "", {"init"}, -5, false},
      {{"-h"}, HELP, "", "", "", {"init"}, -5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::string server, widget, command;
    std::vector<std::string> arguments{"init"};
    // Neither the 3 that the rows expect as the default nor the 0 that one row passes, so a missed
    // write shows.
    int timeout = -5;
    bool infinite = false;
    vyx::CommandLineParserBuilder builder;
    const Outcome o =
        Parse(builder.buildRemoteClientParser(server, widget, command, arguments, timeout, infinite), c.args);
    ExpectKind(o, c.kind, "vyxRemoteClient");
    EXPECT_EQ(server, c.server);
    EXPECT_EQ(widget, c.widget);
    EXPECT_EQ(command, c.command);
    EXPECT_EQ(arguments, c.arguments);
    EXPECT_EQ(timeout, c.timeout);
    EXPECT_EQ(infinite, c.infinite);
  }
}

TEST(SubscriberParser, Table) {
  // The second row fills the five slots in order: broker, stream, interval 20, remote and mode 3.
  // remote stays "r0" in rows that do not give it, since it has no default.
  const struct {
    std::vector<std::string> args;
    Kind kind;
    std::string broker, stream;
    int interval;
    std::string remote;
    int mode;
    bool statistics, dump;
    std::string folder;
  } cases[] = {
      {{"rux.rr://127.0.0.1:5001", "cam"}, OK, "rux.rr://127.0.0.1:5001", "cam", 10, "r0", 1, false, false, "/tmp"},
      {{"b", "s", "20", "rux.rr://10.0.0.1:5001", "3"},
       OK,
       "b",
       "s",
       20,
       "rux.rr://10.0.0.1:5001",
       3,
       false,
       false,
       "/tmp"},
      {{"-b", "b", "-s", "s", "-a", "1", "-p", "true", "-f", "/d", "-m", "2", "-v", "5"},
       OK,
       "b",
       "s",
       5,
       "r0",
       2,
       true,
       true,
       "/d"},
      {{"-d", "b", "s"}, DEBUG, "b", "s", 10, "r0", 1, false, false, "/tmp"},
      {{"b"}, ERROR, "b0", "s0", -1, "r0", -1, true, true, "f0"},
      {{"b", "s", "-v", "x"}, ERROR, "b0", "s0", -1, "r0", -1, true, true, "f0"},
      {{"b", "s", "-a"}, ERROR, "b0", "s0", -1, "r0", -1, true, true, "f0"},
      {{"--help"}, HELP, "b0", "s0", -1, "r0", -1, true, true, "f0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::string broker = "b0", stream = "s0", remote = "r0", folder = "f0";
    int interval = -1, mode = -1;
    bool statistics = true, dump = true;
    vyx::CommandLineParserBuilder builder;
    const Outcome o =
        Parse(builder.buildSubscriberParser(broker, stream, interval, remote, mode, statistics, dump, folder), c.args);
    ExpectKind(o, c.kind, "vyxSubscriberSimulator");
    EXPECT_EQ(broker, c.broker);
    EXPECT_EQ(stream, c.stream);
    EXPECT_EQ(interval, c.interval);
    EXPECT_EQ(remote, c.remote);
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(statistics, c.statistics);
    EXPECT_EQ(dump, c.dump);
    EXPECT_EQ(folder, c.folder);
  }
}

TEST(PublisherParser, Table) {
  // Six bare words are taken and a seventh, "extra", is refused. "-c" alone fails because checksum
  // wants a value, which may be written "0", "false" or "YES".
  const struct {
    std::vector<std::string> args;
    Kind kind;
    std::string broker, stream;
    int interval, buffer;
    std::string folder;
    int mode;
    bool checksum;
  } cases[] = {
      {{"b", "s", "100"}, OK, "b", "s", 100, 4, ".", 1, true},
      {{"b", "s", "100", "8", "/img", "5"}, OK, "b", "s", 100, 8, "/img", 5, true},
      {{"b", "s", "100", "-c", "0"}, OK, "b", "s", 100, 4, ".", 1, false},
      {{"b", "s", "100", "--checksum", "false"}, OK, "b", "s", 100, 4, ".", 1, false},
      {{"-b", "b", "-s", "s", "-v", "1", "-u", "2", "-i", "f", "-m", "7", "-c", "YES"},
       OK,
       "b",
       "s",
       1,
       2,
       "f",
       7,
       true},
      {{"b", "s"}, ERROR, "b0", "s0", -1, -1, "f0", -1, false},
      {{"b", "s", "100", "-c"}, ERROR, "b0", "s0", -1, -1, "f0", -1, false},
      {{"b", "s", "100", "4", "f", "1", "extra"}, ERROR, "b0", "s0", -1, -1, "f0", -1, false},
      {{"-h", "b"}, HELP, "b0", "s0", -1, -1, "f0", -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::string broker = "b0", stream = "s0", folder = "f0";
    int interval = -1, buffer = -1, mode = -1;
    // The default is true, so starting from false shows whether it was written.
    bool checksum = false;
    vyx::CommandLineParserBuilder builder;
    const Outcome o =
        Parse(builder.buildPublisherParser(broker, stream, interval, buffer, folder, mode, checksum), c.args);
    ExpectKind(o, c.kind, "vyxPublisherSimulator");
    EXPECT_EQ(broker, c.broker);
    EXPECT_EQ(stream, c.stream);
    EXPECT_EQ(interval, c.interval);
    EXPECT_EQ(buffer, c.buffer);
    EXPECT_EQ(folder, c.folder);
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(checksum, c.checksum);
  }
}

// A range-checked option's value outside its range is refused with the option, the value and
// the range; the bounds themselves are taken.
TEST(SimulatorParsers, RefuseValuesOutsideTheirRangeNamingOptionValueAndRange) {
  // The negative rows also show that "-1" after an option is read as its value and not as another
  // option.
  const struct {
    // Chooses the parser, as the mode goes up to 7 for the publisher and to 3 for the subscriber.
    bool publisher;
    std::vector<std::string> args;
    const char* error;  // empty: accepted
  } cases[] = {
      {true, {"b", "s", "100", "-m", "9"}, "Error: --mode (-m) 9 is outside its range 1 to 7\n"},
      {true, {"b", "s", "100", "-m", "0"}, "Error: --mode (-m) 0 is outside its range 1 to 7\n"},
      {true, {"b", "s", "100", "--mode", "-1"}, "Error: --mode (-m) -1 is outside its range 1 to 7\n"},
      {true, {"b", "s", "-v", "-1"}, "Error: --interval (-v) -1 is below its minimum of 0\n"},
      {true, {"b", "s", "0", "-m", "7"}, ""},
      {true, {"b", "s", "0", "-m", "1"}, ""},
      {false, {"b", "s", "-m", "4"}, "Error: --mode (-m) 4 is outside its range 1 to 3\n"},
      {false, {"b", "s", "-v", "-2147483648"}, "Error: --interval (-v) -2147483648 is below its minimum of 0\n"},
      {false, {"b", "s", "-m", "3", "-v", "0"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::string broker, stream, remote, folder;
    int interval = 0, buffer = 0, mode = 0;
    bool flag = false, dump = false;
    vyx::CommandLineParserBuilder builder;
    const Outcome o =
        c.publisher
            ? Parse(builder.buildPublisherParser(broker, stream, interval, buffer, folder, mode, flag), c.args)
            : Parse(builder.buildSubscriberParser(broker, stream, interval, remote, mode, flag, dump, folder), c.args);
    // Compared in full, since WholeNumberIn writes this text itself; accepted rows expect an empty
    // stream.
    EXPECT_EQ(o.err, c.error);
    // The result follows from the expected text: an empty one means 0, a message means -1.
    EXPECT_EQ(o.result, *c.error == '\0' ? 0 : -1);
  }
}

TEST(ParserHelp, ListsOptionsInTableOrderWithCaptions) {
  std::string b, s, r, f;
  int v = 0, m = 0;
  bool a = false, p = false;
  vyx::CommandLineParserBuilder builder;
  const Outcome o = Parse(builder.buildSubscriberParser(b, s, v, r, m, a, p, f), {"-h"});
  // The program's options come in the order in which setOptions adds them, and the general group
  // follows last.
  const std::vector<std::string> in_order{
      "Usage:\t vyxSubscriberSimulator [OPTION]... [-b] BROKER_URI [-s] DATA_STREAM\n",
      "Subscriber Simulator Options",
      "--broker",
      "--datastream",
      "--interval",
      "--remote",
      "--mode",
      "--statistics",
      "--dump_data",
      "--dump_folder",
      "General Options",
      "--help",
      "--debug"};
  size_t at = 0;
  for (const auto& part : in_order) {
    // Searching on from the last match makes a part that comes too early count as missing:
    // "--mode" printed before "--remote" would not be found.
    const size_t found = o.out.find(part, at);
    ASSERT_NE(found, std::string::npos) << part << "\n" << o.out;
    at = found;
  }
}
