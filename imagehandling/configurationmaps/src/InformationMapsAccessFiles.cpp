/*
 * Fills the tree store from the "json" files of one folder: getFileList scans it, and
 * loadInformationMap parses, checks, names and stores one file at a time. A file that cannot be
 * parsed is skipped, while one with an unexpected layout is kept with a warning.
 */
#include "vyx/InformationMapsAccessFiles.h"

#include <boost/property_tree/ptree.hpp>

#include <exception>

#include "InformationMapLayout.h"
#include "JsonDocument.h"
#include "MapFolder.h"
#include "vyx/VyxLogger.h"

namespace vyx {

InformationMapsAccessFiles::InformationMapsAccessFiles() = default;

// The stored trees are released by the store's owning pointers.
InformationMapsAccessFiles::~InformationMapsAccessFiles() = default;

void InformationMapsAccessFiles::LoadInformationMaps(std::string info_map_source) {
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_INFO,
                           "Loading information maps from file folder: " + info_map_source);
  const std::vector<std::string> files = getFileList(info_map_source);
  for (const std::string& file : files) loadInformationMap(file);
  // A folder without files is reported even when maps from an earlier load are held. With files
  // present, the warning comes only if the store has nothing in it.
  if (files.empty() || informationMaps.empty()) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN,
                             "Could not find (valid) information map data files in " + info_map_source);
  }
}

std::vector<std::string> InformationMapsAccessFiles::getFileList(std::string info_map_source) {
  detail::MapFolderScan scan = detail::ScanMapFolder(info_map_source, "json");
  if (scan.status == detail::MapFolderScan::NOT_FOUND) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN, "Could not find information map data folder!");
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN, "Please place information map data in: " + info_map_source);
  } else if (scan.status == detail::MapFolderScan::NOT_LISTABLE) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR, "Could not open information map data folder");
  }
  // The move is spelled out because a member of a local object is not moved implicitly on return;
  // without it the list would be copied.
  return std::move(scan.paths);
}

void InformationMapsAccessFiles::loadInformationMap(std::string info_map_name) {
  auto tree = std::make_unique<boost::property_tree::ptree>();
  // Catching per file lets the loop in LoadInformationMaps go on with the next one. The partly
  // read tree is freed on return and never reaches the store.
  try {
    detail::ReadJsonDocument(info_map_name, tree.get());
  } catch (const std::exception& error) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN,
                             "Information map " + info_map_name + " cannot be loaded: " + error.what());
    return;
  }
  // Any JSON document is kept; look-ups give only the value's number where the layout differs.
  const std::string problem = detail::InformationMapLayoutProblem(*tree);
  // For example, an "Entry" of [{"Value": 3}, {"Value": "x"}] passes at index 0 and is reported as
  // element 1, since "x" is no integer. The map is stored all the same.
  if (!problem.empty()) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN,
                             "Information map " + info_map_name + " has another layout: " + problem);
  }
  const std::string name = detail::MapNameOfPath(info_map_name);
  informationMaps.store(name, std::move(tree));
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_INFO, "Added information map: " + name);
}

}  // namespace vyx
