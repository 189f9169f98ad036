// Image-quality estimate of the brightest object in a window.
#include "hux_drs_gauss2d.hpp"
#include "hux_drs_guard.hpp"

#include <hux/hux_bivector.h>
#include <hux/hux_drs.h>

#include <cmath>

namespace hux::drs {
namespace {

constexpr double kSigmaToFwhm = 2.3548200450309493;  // 2 sqrt(2 ln 2)
// The smallest window, 3 x 3, has nine pixels, so it may lose just one to rejection.
constexpr size_t kMinimumPixels = 8;

// The estimate's values in HUX_IQE_* order.
std::vector<double> iqeValues(const GaussParameters& p) {
  // The order of this list is the layout of the result. The function depends on p alone, so it
  // serves the fit, the moment estimate and the error propagation alike. A major axis sigma of 2
  // becomes a width of about 4.71.
  const EllipseAxes axes = axesOf(p[kSigmaX], p[kSigmaY], p[kCorrelation]);
  return {p[kCentreX], p[kCentreY],   kSigmaToFwhm * axes.major, kSigmaToFwhm * axes.minor, axes.angle,
          peakOf(p),   p[kBackground]};
}

// A fit is kept when it converged to a positive object centred in the window and not wider than it.
bool plausible(const GaussFit& fit, const Window& window) {
  if (fit.status != GaussFit::Status::Converged) {
    return false;
  }
  const GaussParameters& p = fit.parameters;
  // Non-finite values are sorted out before the axes and limits are computed from them.
  for (double value : p) {
    if (!std::isfinite(value)) {
      return false;
    }
  }
  // The major sigma, not the full width, is compared with the longer side. The centre may lie up
  // to half a pixel outside, as pixel centres have integer coordinates: a window from 10 to 20
  // accepts 9.5 to 20.5.
  const double extent = static_cast<double>(std::max(window.width(), window.height()));
  const EllipseAxes axes = axesOf(p[kSigmaX], p[kSigmaY], p[kCorrelation]);
  return p[kVolume] > 0.0 && axes.major < extent && p[kCentreX] >= static_cast<double>(window.llx) - 0.5 &&
         p[kCentreX] <= static_cast<double>(window.urx) + 0.5 && p[kCentreY] >= static_cast<double>(window.lly) - 0.5 &&
         p[kCentreY] <= static_cast<double>(window.ury) + 0.5;
}

hux_bivector* imageQuality(const hux_image* image, const Window& window, const char* where) {
  if (!checkWindow(image, window, where)) {
    return nullptr;
  }
  if (window.width() < 3 || window.height() < 3) {
    hux_error_set_message(where, HUX_ERROR_ILLEGAL_INPUT, "window %lld x %lld is smaller than 3 x 3", window.width(),
                          window.height());
    return nullptr;
  }
  const Samples samples = collectSamples(image, nullptr, window);
  if (samples.size() < kMinimumPixels) {
    hux_error_set_message(where, HUX_ERROR_DATA_NOT_FOUND, "%zu good pixels", samples.size());
    return nullptr;
  }
  MomentEstimate estimate;
  std::string why;
  if (!estimateMoments(samples, estimate, why)) {
    hux_error_set_message(where, HUX_ERROR_DATA_NOT_FOUND, "%s", why.c_str());
    return nullptr;
  }
  // No parameter is held, so the moment estimate serves purely as a starting point.
  std::array<bool, kGaussParameters> all;
  all.fill(true);
  const GaussFit fit = fitGaussian(samples, estimate.parameters(), all);
  std::vector<double> values, errors;
  if (plausible(fit, window)) {
    values = iqeValues(fit.parameters);
    // The fit's covariance is carried through iqeValues, giving one error for each value in the
    // same order.
    errors = propagateErrors(fit.parameters, fit.covariance, iqeValues, {HUX_IQE_ANGLE});
  } else {
    // An implausible fit is not an error: the moment estimate takes its place, and errors of -1
    // tell the caller that no fit stands behind the values.
    values = iqeValues(estimate.parameters());
    errors.assign(values.size(), -1.0);
  }
  hux_bivector* result = hux_bivector_new(HUX_IQE_SIZE);
  if (result == nullptr) {
    return nullptr;
  }
  // The x data hold the values and the y data their errors. Both lists must have no more than
  // HUX_IQE_SIZE entries, since the copies do not check the length.
  std::copy(values.begin(), values.end(), hux_bivector_get_x_data(result));
  std::copy(errors.begin(), errors.end(), hux_bivector_get_y_data(result));
  return result;
}

}  // namespace
}  // namespace hux::drs

extern "C" {

hux_bivector* hux_image_iqe(const hux_image* image, hux_size llx, hux_size lly, hux_size urx, hux_size ury) {
  const char* where = __func__;
  return hux::drs::guarded(where, static_cast<hux_bivector*>(nullptr), [&] {
    return hux::drs::imageQuality(image, hux::drs::Window{llx, lly, urx, ury}, where);
  });
}

}  // extern "C"
