// The statistics record and the computation shared by hux_stats_* and hux_image_get_*.
#ifndef HUX_DRS_STATS_HPP
#define HUX_DRS_STATS_HPP

#include "hux_drs_view.hpp"

#include <hux/hux_drs.h>

#include <memory>

struct hux_stats {
  unsigned what = 0;
  hux_size npix = 0;
  double min = 0.0;
  double max = 0.0;
  double mean = 0.0;
  double median = 0.0;
  double stdev = 0.0;
  double flux = 0.0;
  double absflux = 0.0;
  double sqflux = 0.0;
  double centroidX = 0.0;
  double centroidY = 0.0;
  double medianDev = 0.0;
  double mad = 0.0;
  hux_size minX = -1;
  hux_size minY = -1;
  hux_size maxX = -1;
  hux_size maxY = -1;
};

namespace hux::drs {

// Statistics `what` of the good pixels of the window; null with the error recorded under where.
std::unique_ptr<hux_stats> computeStats(const hux_image* image, const Window& window, unsigned what, const char* where);

}  // namespace hux::drs

#endif
