/*
 * Finds the map files of one folder with the POSIX directory calls and turns their paths into map
 * names. ScanMapFolder first checks the folder with stat, then opens it and keeps the entries that
 * pass both hasExtension and isRegularFile. A failing stat or opendir ends the scan early with its
 * errno and no paths.
 */
#include "MapFolder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

namespace vyx {
namespace detail {

namespace {

// "c.fits.gz" has the extension "gz", and a file named just "fits" counts as having the extension
// "fits".
bool hasExtension(const std::string& name, const std::string& extension) {
  const std::string::size_type dot = name.rfind('.');
  return (dot == std::string::npos ? name : name.substr(dot + 1)) == extension;
}

// A regular file by the listing's entry type; entries of unknown type are asked with lstat.
bool isRegularFile(const dirent& entry, const std::string& path) {
  if (entry.d_type == DT_REG) return true;
  if (entry.d_type != DT_UNKNOWN) return false;
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

MapFolderScan ScanMapFolder(const std::string& folder, const std::string& extension) {
  MapFolderScan scan;
  struct stat info;
  if (::stat(folder.c_str(), &info) != 0) {
    scan.status = MapFolderScan::NOT_FOUND;
    scan.error = errno;
    return scan;
  }
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) {
    scan.status = MapFolderScan::NOT_LISTABLE;
    scan.error = errno;
    return scan;
  }
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    const std::string path = folder + "/" + name;
    // The cheap name test comes first, so lstat is asked only about entries whose extension
    // matches.
    if (hasExtension(name, extension) && isRegularFile(*entry, path)) scan.paths.push_back(path);
  }
  ::closedir(listing);
  scan.status = MapFolderScan::LISTED;
  return scan;
}

std::string MapNameOfPath(const std::string& path) {
  const std::string::size_type separator = path.find_last_of("/\\");
  const std::string file_name = separator == std::string::npos ? path : path.substr(separator + 1);
  // Without a "." rfind gives npos and the whole name stays: "x.y.fits" becomes "x.y", "fits"
  // stays "fits".
  return file_name.substr(0, file_name.rfind('.'));
}

}  // namespace detail
}  // namespace vyx
