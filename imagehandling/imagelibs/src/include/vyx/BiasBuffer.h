#ifndef VYX_BIAS_BUFFER_H
#define VYX_BIAS_BUFFER_H

#include <hux/hux_types.h>

#include <memory>
#include <string>
#include <vector>

#include "vyx/HuxHandles.h"

namespace vyx {

class VyxLogger;
class DataFile;

const int DEFAULT_BIAS_BUFFER_SIZE = 5;

// Bias images in numbered slots (0 .. size - 1), each with a name, filled from the primary HDU
// of a FITS file or from a copy of an image. The buffer owns every slot image.
class BiasBuffer {
 public:
  BiasBuffer();
  explicit BiasBuffer(int max_size);
  virtual ~BiasBuffer();
  BiasBuffer(const BiasBuffer&) = delete;
  BiasBuffer& operator=(const BiasBuffer&) = delete;

  void set_logger(VyxLogger* in_logger);

  bool LoadBiasFileInSlot(const std::string& file_name, int slot);
  // The slot loaded, or -1 when no slot is free or the load failed.
  int LoadBiasFileInFreeSlot(const std::string& file_name);
  // Stores a copy of image; an empty slot_name becomes "slot_<slot + 1>".
  bool StoreHUXAsBiasImageInSlot(const hux_image* image, std::string slot_name, int slot);
  int StoreHUXAsBiasImageInFreeSlot(const hux_image* image, std::string slot_name);

  // Null (an empty name) for a free slot or a slot number out of range.
  hux_image* get_Image(int slot);
  std::string get_SlotName(int slot);

  // Subtracts the slot's image from source_image in place; false when either is missing, the
  // sizes differ or the library fails.
  bool SubtractBiasImage(hux_image* source_image, int slot);

  void ClearSelected(int slot);
  void ClearAll();

 private:
  void initialize();
  bool validSlot(int slot) const;
  int firstFreeSlot() const;
  bool loadFileData(int slot);
  bool loadFileDataImage(int slot);

  VyxLogger* logger;
  std::unique_ptr<DataFile> data_file;
  std::vector<HuxImagePtr> bias_image;
  std::vector<std::string> bias_image_name;
  int max_bias_images;
};

}  // namespace vyx

#endif
