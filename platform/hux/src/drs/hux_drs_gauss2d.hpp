// Elliptical 2-D Gaussian plus constant background: samples of an image window, first estimates
// from moments, the least-squares fit, and derived shape quantities.
//
// Parameters (output order): background B, volume V, correlation r, centre x0, y0, sigmas sx, sy;
// model B + V / (2 pi sx sy sqrt(1 - r^2)) exp(-Q / 2),
// Q = (u^2 - 2 r u v + v^2) / (1 - r^2), u = (x - x0) / sx, v = (y - y0) / sy.
#ifndef HUX_DRS_GAUSS2D_HPP
#define HUX_DRS_GAUSS2D_HPP

#include "hux_drs_view.hpp"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace hux::drs {

constexpr size_t kGaussParameters = 7;
enum GaussIndex : size_t { kBackground = 0, kVolume, kCorrelation, kCentreX, kCentreY, kSigmaX, kSigmaY };

using GaussParameters = std::array<double, kGaussParameters>;
using GaussCovariance = std::array<double, kGaussParameters * kGaussParameters>;

// The usable pixels of a window (weights 1 / error^2, empty without an error image).
struct Samples {
  Window window;
  std::vector<double> x;
  std::vector<double> y;
  std::vector<double> value;
  std::vector<double> weight;

  size_t size() const { return value.size(); }
};

// Collects the usable pixels of the window of image; with errors (same size) only those with a
// usable, positive error.
Samples collectSamples(const hux_image* image, const hux_image* errors, const Window& window);

// First estimates of an object in the samples.
struct MomentEstimate {
  double background = 0.0;
  double noise = 0.0;
  double peak = 0.0;  // above the background
  double centreX = 0.0;
  double centreY = 0.0;
  double sxx = 0.0;  // covariance of the Gaussian
  double sxy = 0.0;
  double syy = 0.0;

  GaussParameters parameters() const;
};

// Background and noise from the window's outer ring (median, 1.4826 x MAD); the object must peak
// at least 5 noise above it. Centre and shape from the pixels above half maximum that are
// connected to the brightest one. False (with the reason in why) when there is no object.
bool estimateMoments(const Samples& samples, MomentEstimate& estimate, std::string& why);

struct GaussFit {
  enum class Status { Converged, NotConverged, Singular };
  Status status = Status::NotConverged;
  GaussParameters parameters{};
  GaussCovariance covariance{};  // of the parameters, scaled by the residual variance without weights
  double chi2 = 0.0;
  double rms = 0.0;
  double reducedChi2 = 0.0;
};

// Fits the model to the samples from start; parameters whose free flag is clear keep their start
// value. Needs more samples than free parameters.
GaussFit fitGaussian(const Samples& samples, const GaussParameters& start,
                     const std::array<bool, kGaussParameters>& free);

// Principal axes of the Gaussian: 1-sigma semi-axes (major >= minor) and the angle of the major
// axis in degrees counter-clockwise from x, in [0, 180).
struct EllipseAxes {
  double major = 0.0;
  double minor = 0.0;
  double angle = 0.0;
};
EllipseAxes axesOf(double sigmaX, double sigmaY, double correlation);

// Peak of the Gaussian above the background.
double peakOf(const GaussParameters& parameters);

// 1-sigma errors of derived(parameters) (n values) from the parameter covariance, by central
// differences. Values listed in `angles` are angles in degrees, whose differences wrap at 180.
using DerivedValues = std::function<std::vector<double>(const GaussParameters&)>;
std::vector<double> propagateErrors(const GaussParameters& parameters, const GaussCovariance& covariance,
                                    const DerivedValues& derived, const std::vector<size_t>& angles);

}  // namespace hux::drs

#endif
