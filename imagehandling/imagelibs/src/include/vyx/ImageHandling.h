#ifndef VYX_IMAGE_HANDLING_H
#define VYX_IMAGE_HANDLING_H

#include <boost/signals2/connection.hpp>
#include <hux/hux_drs.h>
#include <hux/hux_types.h>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "vyx/DataFile.h"
#include "vyx/SignalTypes.h"
#include "vyx/imageColor.h"
#include "vyx/imageStats.h"

namespace vyx {

class VyxLogger;
class ImageBuffer;

// The image handling of one image widget: an image buffer (stream or FITS file), bias slots,
// colour maps and scaling tables, coordinates. For every new buffer image it copies the image into
// a processed image, subtracts the selected bias, flips and turns it, determines the cut levels and
// emits CutLevelChangedSignal and ImageAvailableInBufferSignal.
//
// Threads: new stream images are processed on the subscriber's reader thread, files on the caller's.
// One mutex is held while an image is processed and in every public operation; the signals are
// emitted after it is released, so slots may call back. The processed image is double-buffered: the
// pointer returned by get_Image (and get_ImageData) stays valid while the next image is processed
// (on any thread: stream images, ReprocessImage and the bias operations all process); read it on
// another thread only until then, or read pixels through ImagePixelFromImage.
// Scaling tables are rebuilt only when their kind's cut levels change; a table pointer stays valid
// for the object's lifetime.
class ImageHandling {
 public:
  // Fixed underlying types: callers may pass any other value, which reads as "unknown".
  enum CutLevelType : int { AUTO = 0, MINMAX = 1, USERDEFINED = 2 };
  enum ColorScalingType : int { LINEAR_SCALE = 0, LOG_SCALE = 1, SQRT_SCALE = 2 };
  typedef signal_t::slot_type slot_type;

  ImageHandling();
  virtual ~ImageHandling();
  ImageHandling(const ImageHandling&) = delete;
  ImageHandling& operator=(const ImageHandling&) = delete;

  void set_logger(VyxLogger* in_logger);
  // Connects to the buffer's own (unprocessed) image signal.
  boost::signals2::connection connect(const slot_type& event_listener);
  signal_t* ImageAvailableInBufferSignal();
  signal_t* CutLevelChangedSignal();
  // The attached stream's events (publisher or broker connection left or back), on the
  // subscriber's threads.
  stream_event_signal_t* StreamEventSignal();
  void FreeResources();

  // Processing.
  void DataAvailable();
  bool ReprocessImage();

  // Flips and turn, applied from the next processing on.
  void set_RotateFlag(bool rot_flag);
  void set_FlipXFlag(bool flip_flag);
  void set_FlipYFlag(bool flip_flag);
  bool get_RotateFlag();
  bool get_FlipXFlag();
  bool get_FlipYFlag();

  // Cut levels.
  void set_CutLevelType(CutLevelType in_cut_level_type);
  CutLevelType get_CutLevelType();
  std::string get_CutLevelTypeStr();
  bool ApplyCutLevelsMinMax();
  bool ApplyCutLevelsMinMax(double lowerleftx, double lowerlefty, double upperrightx, double upperrighty);
  bool ApplyCutLevelsAuto();
  bool ApplyCutLevelsAuto(double lowerleftx, double lowerlefty, double upperrightx, double upperrighty);
  bool ApplyCutLevelsManual(double min_value, double max_value);
  bool ResetCutLevels();
  void set_CutLevelMin(double min_value);
  void set_CutLevelMax(double max_value);
  double get_CutLevelMin();
  double get_CutLevelMax();
  double get_ImagePixelMin();
  double get_ImagePixelMax();

  // Bias.
  void EnableBias(bool enable_bias);
  bool GetBiasEnabled();
  // Selects the slot and subtracts it from the current image at once. Refused (false, nothing
  // changed, the reason in get_BiasFailure) for an empty slot or one whose image differs in size
  // from the current image.
  bool ApplyBias(int slot);
  int GetCurrentSelectedBiasSlot();
  // The slot subtracted from the image shown; -1 when none was.
  int GetAppliedBiasSlot();
  // Why the last ApplyBias was refused or the selected slot was not subtracted from the image shown
  // (an empty slot, another size); empty when it was or none was asked for.
  std::string get_BiasFailure();
  std::string GetBiasSlotName(int slot);
  void ClearAllBiasImages();
  void ClearSelectedBiasImage(int slot);
  void DisplaySelectedBiasImage(int slot);
  bool StoreActualImageAsBiasInSlot(std::string slot_name, int slot);
  int StoreActualImageAsBias(std::string slot_name);
  bool LoadFileAsBiasInSlot(std::string file_name, int slot);
  int LoadFileAsBias(std::string file_name);

  // Sources.
  bool LoadFile(const std::string& file_name, int position);
  bool LoadFilePlane(const std::string& file_name, int position, int plane);
  // Why the last LoadFile or LoadFilePlane failed, in a few words; empty after a success.
  std::string get_LoadFailure();
  bool LoadImageExtensionsAsOne(const std::string& file_name);
  // Registers at the stream's broker; this may take many seconds (a broker that cannot be
  // reached), so a caller with a user interface calls it from another thread.
  void AttachDataStream(std::string data_stream_id);
  void DetachDataStream(std::string data_stream_id);
  // From another thread than the attach's: CancelAttach ends the AttachDataStream that runs soon,
  // and every one that starts until AllowAttach at once; each leaves the stream detached, its
  // failure "cancelled".
  void CancelAttach();
  void AllowAttach();
  bool get_AttachedToStream();
  // Why the last AttachDataStream failed, in a few words; empty after a success.
  std::string get_AttachFailure();
  int get_CurrentPlane();
  void set_CurrentPlane(int plane);

  // Colour maps.
  bool LoadColorMaps(std::string color_map_folder, std::string color_map_name);
  bool LoadActualColorMap(std::string color_map_name);
  std::list<std::string> get_ColorMaps();
  colorMap_t* get_ActualColorMap();
  colorMapARGB_t* get_ActualColorMapARGB();
  std::string get_ActualColorMapName();

  // Colour scaling.
  void set_ColorScalingType(ColorScalingType scaling_type);
  void set_ColorScalingTypeLinear();
  void set_ColorScalingTypeLogarithmic();
  void set_ColorScalingTypeSquareRoot();
  ColorScalingType get_ColorScalingType();
  std::string get_ColorScalingTypeStr();
  scalingLut_t* get_LinearScalingLut();
  scalingLut_t* get_LogarithmicScalingLut();
  scalingLut_t* get_SqrtScalingLut();
  scalingLut_t* get_ScalingLut();

  // Configuration and information maps of 1-D data.
  bool LoadConfigurationMaps(std::string configuration_map_source);
  bool LoadActualConfigurationMap(std::string configuration_map_name);
  bool LoadInformationMaps(std::string information_map_source);
  bool get_ConfigurationMap_Value(double x, double y, double* value);
  std::list<std::string> get_TextInformation(double x, double y);

  // Coordinates.
  void ConvertCanvasToImage(double x_canvas, double y_canvas, double* x_image, double* y_image);
  void ConvertImageToCanvas(double x_image, double y_image, double* x_canvas, double* y_canvas);
  bool WorldCoordinatesDegreesFromImage(double x_image, double y_image, double* alpha, double* delta);
  bool ImageCoordinatesFromWorldCoordinatesDegrees(double alpha, double delta, double* x_image, double* y_image);
  bool WorldCoordinatesDegreesFromCanvas(double x_canvas, double y_canvas, double* alpha, double* delta);
  bool CanvasCoordinatesFromWorldCoordinatesDegrees(double alpha, double delta, double* x_canvas, double* y_canvas);
  // Value of the processed image at an image position (the buffer image's orientation, truncated):
  // the pixel the flips and the turn moved there. 0.0 without an image or off it; NaN for a pixel
  // without a value (rejected: undefined in the file).
  double ImagePixelFromImage(double x_image, double y_image);
  double ImagePixelFromCanvas(double x_canvas, double y_canvas, double* x_image, double* y_image);

  // Accessors.
  hux_image* get_Image();
  void* get_ImageData();
  hux_table* get_BinaryTable();
  int get_ImageWidth();
  int get_ImageHeight();
  int get_NumberAxis();
  int get_NumberPlanes();
  int get_NumberExtensions();
  bool get_LastSegment();
  std::string get_Timestamp();
  FitsExtension* get_FitsExtensionInfo(int extension_number);
  FitsExtension get_PrimaryHDUInfo();
  std::vector<int> get_invalid_image_hdus();
  // The buffer this object owns (for tests and tools that feed samples directly).
  ImageBuffer* get_ImageBuffer();

  // Analysis and header.
  HuxStatistics* GetStatisticsHuxImageWindow(int llx, int lly, int urx, int ury);
  hux_apertures* GetCircularObjects(double sigma);
  bool GetObjectCentroidPos(const hux_apertures* apertures, double x_image, double y_image, double* x_centroid,
                            double* y_centroid) const;
  bool GetObjectInformation(double x_image, double y_image, int size, double* x_axis_angle, double* background,
                            double* peak_above_background, double* fwhm_x, double* fwhm_y, double* object_coord_x,
                            double* object_coord_y);
  bool GetGaussianParameters(double x_image, double y_image, int size, double* background, double* gaussian_volume,
                             double* correlation, double* gaussian_coord_x, double* gaussian_coord_y, double* sigma_x,
                             double* sigma_y);
  void GetHistogramFromImage(int64_t min_value, int64_t max_value, std::vector<int>& distribution) const;
  void GetHistogramBinsFromImage(int64_t min_value, int64_t max_value, std::vector<int>& distribution) const;
  // Histogram of the processed image's values min_value..max_value in entries of equal width.
  void GetHistogramValuesFromImage(double min_value, double max_value, int entries,
                                   std::vector<int>& distribution) const;
  void GetCutValuesPercentageFromImage(double percentage, double* min_value, double* max_value) const;
  // Median of the processed image's pixels that hold a value; NaN without an image or such pixels.
  double GetMedianFromImage() const;
  double GetImagePixelDistance(double startx, double starty, double endx, double endy, double* xoffset,
                               double* yoffset) const;
  double GetPixelToDegreesScalingFactor();
  double GetImagePixelDistanceDegrees(double startx, double starty, double endx, double endy, double* xoffsetdeg,
                                      double* yoffsetdeg);
  std::string GetEquinox();
  bool get_ImageRotation(double* rotation_angle) const;
  hux_propertylist* GetPropertyList();
  std::vector<std::string> GetFITSHeader();

 private:
  // What the facade holds and its inner steps; defined in the library's ImageHandlingPrivate.h.
  struct State;
  std::unique_ptr<State> state;
};

}  // namespace vyx

#endif
