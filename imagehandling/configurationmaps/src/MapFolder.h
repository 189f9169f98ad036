#ifndef VYX_CONFIGURATIONMAPS_MAP_FOLDER_H
#define VYX_CONFIGURATIONMAPS_MAP_FOLDER_H

#include <string>
#include <vector>

namespace vyx {
namespace detail {

// Result of listing the map files of a folder.
struct MapFolderScan {
  enum Status { LISTED, NOT_FOUND, NOT_LISTABLE };
  Status status = NOT_FOUND;
  int error = 0;                   // errno of a folder that could not be listed
  std::vector<std::string> paths;  // folder + "/" + name, in listing order
};

// Lists the regular files of the folder (not recursive; symbolic links are not followed) whose
// name after its last "." (the whole name without ".") equals the extension exactly.
MapFolderScan ScanMapFolder(const std::string& folder, const std::string& extension);

// The file name without folder (after the last "/" or "\") and without its last extension.
std::string MapNameOfPath(const std::string& path);

}  // namespace detail
}  // namespace vyx

#endif
