/*
 * Tests InformationMaps from the outside: JSON files go into temporary folders, the folders are
 * loaded, and the stored trees and log lines are checked. Three outcomes are told apart: a file
 * that cannot be parsed or is nested too deeply is refused, a document of another layout is stored
 * with a warning, and a good map is stored. Each test gets its own fixture with an empty store,
 * and the messages are matched literally.
 */
#include <gtest/gtest.h>

#include <boost/property_tree/ptree.hpp>

#include <set>
#include <string>

#include "JsonDocument.h"
#include "vyx/InformationMaps.h"
#include "vyx/testsupport/TestLogger.h"
#include "vyx/testsupport/TempDir.h"

namespace vyx {
namespace {

using test::TempDir;

// Two entries, with the values 3 and 4. Tests read back the 3 and the text "Valve 3", so changing
// them here breaks those checks.
const char* const GOOD_MAP = R"({
  "Values": { "Entry": [
    { "Value": 3, "Information": [ { "Name": "Valve 3" }, { "State": "open" } ] },
    { "Value": 4, "Information": [ { "Name": "Valve 4" } ] }
  ] }
})";

// The logger is declared before the maps that point to it, so it is destroyed after them. The
// names are returned as a set because the store gives them in no particular order.
class InformationMapsTest : public ::testing::Test {
 protected:
  InformationMapsTest() { maps.set_logger(&log.logger); }

  std::set<std::string> names() {
    const std::list<std::string> list = maps.get_InformationMaps();
    return std::set<std::string>(list.begin(), list.end());
  }

  test::TestLogger log;
  TempDir folder{"infomaps"};
  InformationMaps maps;
};

// Only the exact extension "json" counts, so "upper.JSON" and "notes.txt" are left out despite
// their valid content.
TEST_F(InformationMapsTest, StoresJsonFilesByName) {
  folder.write("valves.json", GOOD_MAP);
  folder.write("x.y.json", GOOD_MAP);
  folder.write("upper.JSON", GOOD_MAP);
  folder.write("notes.txt", GOOD_MAP);

  maps.LoadInformationMaps(folder.path());

  EXPECT_EQ(names(), (std::set<std::string>{"valves", "x.y"}));
  EXPECT_TRUE(log.capture.contains("Loading information maps from file folder: " + folder.path()));
  EXPECT_TRUE(log.capture.contains("Added information map: valves"));
  EXPECT_FALSE(log.capture.contains("Could not"));
  const boost::property_tree::ptree* tree = maps.get_InformationMap("valves");
  ASSERT_NE(tree, nullptr);
  // A property tree keeps array elements as children with empty keys, so front().second is the
  // first element, the one with the value 3.
  const boost::property_tree::ptree& first = tree->get_child("Values.Entry").front().second;
  EXPECT_EQ(first.get<int>("Value"), 3);
  EXPECT_EQ(first.get_child("Information").front().second.get<std::string>("Name"), "Valve 3");
  EXPECT_EQ(maps.get_InformationMap("Valves"), nullptr);
}

// Files that are not JSON are logged and skipped; JSON documents of another layout are stored
// with a warning (look-ups check the layout); the valid ones of the folder still load.
TEST_F(InformationMapsTest, UnreadableMapsAreSkippedOtherLayoutsAreKept) {
  // The reason is the file name itself: the parser's error begins with the path, so it must appear
  // once more after the prefix that already names the file.
  const struct {
    const char* file;
    const char* content;
    const char* reason;
  } bad[] = {
      {"syntax.json", "{ \"Values\": ", "syntax.json"},
      {"empty.json", "", "empty.json"},
  };
  // Each document is valid JSON but breaks one layout rule. Element numbers count from 0, so
  // "text" fails at element 1. 3.5 and "three" do not convert to an integer, and 99999999999 is
  // beyond the 32-bit maximum of 2147483647.
  const struct {
    const char* name;
    const char* content;
    const char* reason;
  } other[] = {
      {"novalues", R"({ "Other": 1 })", "no object \"Values\""},
      {"noentry", R"({ "Values": { "Other": [] } })", "no array \"Entry\""},
      {"entryobject", R"({ "Values": { "Entry": { "a": { "Value": 1 } } } })", "no array \"Entry\""},
      {"float", R"({ "Values": { "Entry": [ { "Value": 3.5 } ] } })", "element 0"},
      {"text", R"({ "Values": { "Entry": [ { "Value": 1 }, { "Value": "three" } ] } })", "element 1"},
      {"novalue", R"({ "Values": { "Entry": [ { "Information": [] } ] } })", "element 0"},
      {"objectvalue", R"({ "Values": { "Entry": [ { "Value": { "x": 1 } } ] } })", "element 0"},
      {"huge", R"({ "Values": { "Entry": [ { "Value": 99999999999 } ] } })", "element 0"},
  };
  for (const auto& b : bad) folder.write(b.file, b.content);
  for (const auto& o : other) folder.write(std::string(o.name) + ".json", o.content);
  folder.write("good.json", GOOD_MAP);
  // A negative value, a missing "Information" and an empty "Entry" array are all accepted, so
  // these two maps are expected in the store.
  folder.write("noinfo.json", R"({ "Values": { "Entry": [ { "Value": -2 } ] } })");
  folder.write("noentries.json", R"({ "Values": { "Entry": [] } })");

  // Errors of single files must be handled inside the load; an exception getting out would keep
  // the rest of the folder from loading.
  ASSERT_NO_THROW(maps.LoadInformationMaps(folder.path()));

  std::set<std::string> expected{"good", "noinfo", "noentries"};
  for (const auto& o : other) expected.insert(o.name);
  EXPECT_EQ(names(), expected);
  const auto logged = [this](const std::string& prefix, const std::string& reason) {
    for (const std::string& line : log.capture.messages()) {
      const std::string::size_type at = line.find(prefix);
      // The search for the reason starts behind the prefix. Otherwise "syntax.json" would already
      // match the path within the prefix and prove nothing.
      if (at != std::string::npos && line.find(reason, at + prefix.size()) != std::string::npos) return true;
    }
    return false;
  };
  for (const auto& b : bad) {
    EXPECT_TRUE(logged("Information map " + folder.file(b.file) + " cannot be loaded: ", b.reason))
        << b.file << "\n"
        << log.capture.dump();
  }
  for (const auto& o : other) {
    EXPECT_TRUE(
        logged("Information map " + folder.file(std::string(o.name) + ".json") + " has another layout: ", o.reason))
        << o.name << "\n"
        << log.capture.dump();
  }
  EXPECT_FALSE(log.capture.contains("Could not find (valid)"));
}

// A valid map whose arrays and objects nest depth levels deep in all.
std::string NestedMap(int depth) {
  // The five levels are the outer object, "Values", "Entry", its element and "Information". A
  // depth of 256 thus gives 251 inner brackets and 257 gives 252. The depth must be at least 5, as
  // a negative count would turn into a huge string length.
  const int inner = depth - 5;  // below the object, "Values", "Entry", its element and "Information"
  return R"({ "Values": { "Entry": [ { "Value": 1, "Information": [ )" + std::string(inner, '[') +
         std::string(inner, ']') + " ] } ] } }";
}

// The parser recurses once per level: a map nested beyond the bound is refused before it is
// parsed, as a broken file is, and the folder's other maps load; maps within it load.
TEST_F(InformationMapsTest, MapsNestedBeyondTheBoundAreRefused) {
  // The two cases next to the bound pin it exactly: 256 levels load, 257 do not. "bracketsintext"
  // has 200000 brackets inside one string, with an escaped quote between them; a check that
  // counted brackets in text, or took the escaped quote for the end of the string, would refuse
  // it.
  const struct {
    const char* name;
    std::string content;
    bool loads;
  } cases[] = {
      {"deepest", NestedMap(100000), false},
      {"onebeyond", NestedMap(detail::MAX_JSON_NESTING + 1), false},
      {"atbound", NestedMap(detail::MAX_JSON_NESTING), true},
      {"bracketsintext", R"({ "Values": { "Entry": [ { "Value": 1, "Information": [ { "Name": ")" +
                             std::string(100000, '[') + "\\\"" + std::string(100000, '{') + R"(" } ] } ] } })",
       true},
  };
  std::set<std::string> expected{"good"};
  for (const auto& c : cases) {
    folder.write(std::string(c.name) + ".json", c.content);
    if (c.loads) expected.insert(c.name);
  }
  folder.write("good.json", GOOD_MAP);

  maps.LoadInformationMaps(folder.path());

  EXPECT_EQ(names(), expected);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.file(std::string(c.name) + ".json");
    // The path appears twice, once from the loader's message and once from the parser error. The
    // line is 1 because the documents contain no line break.
    const std::string refusal = "Information map " + path + " cannot be loaded: " + path +
                                "(1): nested deeper than " + std::to_string(detail::MAX_JSON_NESTING) + " levels";
    // Both directions are checked: a refused map has the refusal and no "Added" line, a loaded one
    // the reverse.
    EXPECT_EQ(log.capture.contains(refusal), !c.loads) << log.capture.dump().substr(0, 2000);
    EXPECT_EQ(log.capture.contains("Added information map: " + std::string(c.name)), c.loads);
  }
  // The nested arrays in "atbound" lie below "Information", and their shape there raises no layout
  // warning.
  EXPECT_FALSE(log.capture.contains("has another layout"));
}

TEST_F(InformationMapsTest, OnlyMalformedMapsLeaveTheStoreEmpty) {
  // The closing bracket is missing, so parsing fails and nothing is stored.
  folder.write("bad.json", "[1, 2");
  maps.LoadInformationMaps(folder.path());
  EXPECT_TRUE(maps.get_InformationMaps().empty());
  EXPECT_TRUE(log.capture.contains("Could not find (valid) information map data files in " + folder.path()));
}

TEST_F(InformationMapsTest, ReplacedMapStaysValid) {
  folder.write("m.json", GOOD_MAP);
  maps.LoadInformationMaps(folder.path());
  const boost::property_tree::ptree* first = maps.get_InformationMap("m");

  TempDir other("infomaps2");
  // Map names leave out the folder, so this file also becomes "m" and replaces the first one.
  other.write("m.json", R"({ "Values": { "Entry": [ { "Value": 9 } ] } })");
  maps.LoadInformationMaps(other.path());

  EXPECT_EQ(maps.get_InformationMaps().size(), 1u);
  // The empty part between the two dots matches the empty key of an array element, so this reads
  // "Value" of the first entry.
  EXPECT_EQ(maps.get_InformationMap("m")->get<int>("Values.Entry..Value"), 9);
  EXPECT_EQ(first->get_child("Values.Entry").front().second.get<int>("Value"), 3);
}

TEST_F(InformationMapsTest, FolderProblems) {
  // Missing folder: the two folder warnings and the "(valid)" warning.
  const std::string missing = folder.file("missing");
  maps.LoadInformationMaps(missing);
  EXPECT_TRUE(log.capture.contains("Could not find information map data folder!"));
  EXPECT_TRUE(log.capture.contains("Please place information map data in: " + missing));
  EXPECT_TRUE(log.capture.contains("Could not find (valid) information map data files in " + missing));

  // A file in place of the folder.
  log.capture.clear();
  // The content and extension are those of a good map, so the load fails only because the path is
  // no folder.
  const std::string file = folder.write("plain.json", GOOD_MAP);
  maps.LoadInformationMaps(file);
  EXPECT_TRUE(log.capture.contains("Could not open information map data folder"));
  EXPECT_TRUE(log.capture.contains("Could not find (valid) information map data files in " + file));

  // An empty folder.
  TempDir empty("infomaps3");
  log.capture.clear();
  maps.LoadInformationMaps(empty.path());
  // An empty folder gives just the "(valid)" warning, without the folder warnings of a missing
  // one.
  EXPECT_EQ(log.capture.count("Could not"), 1) << log.capture.dump();
  EXPECT_TRUE(log.capture.contains("Could not find (valid) information map data files in " + empty.path()));
}

}  // namespace
}  // namespace vyx
