#ifndef VYX_INFORMATION_MAPS_ACCESS_FILES_H
#define VYX_INFORMATION_MAPS_ACCESS_FILES_H

#include <string>
#include <vector>

#include "vyx/InformationMapsAccess.h"

namespace vyx {

// Information maps from the "json" files of a folder.
class InformationMapsAccessFiles : public InformationMapsAccess {
 public:
  InformationMapsAccessFiles();
  ~InformationMapsAccessFiles() override;

  // Adds the maps of the folder's regular "json" files (not recursive). A file that is not a
  // valid information map is logged and skipped; the other files still load.
  void LoadInformationMaps(std::string info_map_source) override;

 private:
  std::vector<std::string> getFileList(std::string info_map_source);
  void loadInformationMap(std::string info_map_name);
};

}  // namespace vyx

#endif
