/*
 * Fits an elliptical Gaussian on a constant background to the pixels of an image window and
 * derives shape values with errors from the result. collectSamples turns the window into parallel
 * arrays of position, value and weight; estimateMoments finds a start in them,
 * MomentEstimate::parameters() puts it in the order fitGaussian takes, and axesOf, peakOf and
 * propagateErrors work on parameters in that same order. The solver sees atanh of the correlation
 * and logs of the sigmas, so its steps need no constraints; toInternal and toOutput convert at the
 * two ends.
 */
#include "hux_drs_gauss2d.hpp"

#include "hux_drs_levmar.hpp"
#include "hux_drs_median.hpp"

#include <algorithm>
#include <cmath>

namespace hux::drs {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLn2 = 0.69314718055994530942;
// The median absolute deviation of normally distributed values is about 0.6745 sigma, and 1 /
// 0.6745 = 1.4826.
constexpr double kMadToSigma = 1.4826;
constexpr double kDetectionSigmas = 5.0;
// Internal parameters are kept inside these bounds (atanh of the correlation, log of the sigmas).
constexpr double kMaxAtanhCorrelation = 6.0;
// exp(12) is about 163000, so the sigmas stay between roughly 6e-6 and 163000 pixels and neither
// exponential can overflow.
constexpr double kMaxLogSigma = 12.0;

double clamp(double value, double bound) { return std::min(std::max(value, -bound), bound); }

// Median and 1.4826 x MAD of values (non-empty); reorders them.
void robustLevel(std::vector<double> values, double& level, double& noise) {
  // Both medians work on this function's own copy, so the caller's sample order survives. For 1,
  // 2, 3, 4, 100 the level is 3, the deviations are 2, 1, 0, 1, 97 and the noise is 1.4826: the
  // outlier has no pull.
  level = medianInPlace(values);
  for (double& value : values) {
    value = std::abs(value - level);
  }
  noise = kMadToSigma * medianInPlace(values);
}

// Internal parameters: B, V, atanh(r), x0, y0, log sx, log sy.
std::vector<double> toInternal(const GaussParameters& p) {
  // atanh is infinite at -1 and 1, so the correlation is first limited to tanh(6), about 0.99999.
  // The sigmas must be positive for their logs.
  const double correlation = clamp(p[kCorrelation], std::tanh(kMaxAtanhCorrelation));
  return {p[kBackground], p[kVolume],           std::atanh(correlation), p[kCentreX],
          p[kCentreY],    std::log(p[kSigmaX]), std::log(p[kSigmaY])};
}

GaussParameters toOutput(const std::vector<double>& q) {
  return {q[kBackground],
          q[kVolume],
          std::tanh(clamp(q[kCorrelation], kMaxAtanhCorrelation)),
          q[kCentreX],
          q[kCentreY],
          std::exp(clamp(q[kSigmaX], kMaxLogSigma)),
          std::exp(clamp(q[kSigmaY], kMaxLogSigma))};
}

// Values and derivatives with respect to the internal parameters at every sample.
void evaluateModel(const Samples& samples, const std::vector<double>& q, std::vector<double>& f,
                   std::vector<double>& jacobian) {
  // The clamps in toOutput keep omega at or above about 2.5e-5 and the sigmas above 0, so none of
  // the divisors below is zero.
  const GaussParameters p = toOutput(q);
  const double rho = p[kCorrelation];
  const double omega = 1.0 - rho * rho;
  const double sx = p[kSigmaX];
  const double sy = p[kSigmaY];
  const double norm = 1.0 / (2.0 * kPi * sx * sy * std::sqrt(omega));
  const double amplitude = p[kVolume] * norm;
  const size_t n = samples.size();
  f.resize(n);
  jacobian.resize(n * kGaussParameters);
  for (size_t i = 0; i < n; ++i) {
    const double u = (samples.x[i] - p[kCentreX]) / sx;
    const double v = (samples.y[i] - p[kCentreY]) / sy;
    const double q2 = (u * u - 2.0 * rho * u * v + v * v) / omega;
    const double e = std::exp(-0.5 * q2);
    const double dfdq = -0.5 * amplitude * e;
    const double dqdu = 2.0 * (u - rho * v) / omega;
    const double dqdv = 2.0 * (v - rho * u) / omega;
    f[i] = p[kBackground] + amplitude * e;
    double* row = &jacobian[i * kGaussParameters];
    row[kBackground] = 1.0;
    row[kVolume] = norm * e;
    // Chain rule through atanh(r): dr/dq is 1 - r^2 = omega, which cancels the 1 / omega in the
    // derivatives of both the amplitude and Q.
    row[kCorrelation] = amplitude * rho * e + dfdq * (-2.0 * u * v + 2.0 * rho * q2);
    row[kCentreX] = dfdq * dqdu * (-1.0 / sx);
    row[kCentreY] = dfdq * dqdv * (-1.0 / sy);
    // For a log sigma the amplitude changes by -amplitude and u by -u, so no division by the sigma
    // remains.
    row[kSigmaX] = -amplitude * e + dfdq * dqdu * (-u);
    row[kSigmaY] = -amplitude * e + dfdq * dqdv * (-v);
  }
}

// Indices of the samples in the half-maximum region connected to sample `peak` (8-neighbours).
std::vector<size_t> halfMaximumRegion(const Samples& samples, size_t peak, double level) {
  const Window& w = samples.window;
  // One slot per window pixel: the sample index, -1 where the window has no usable pixel, or -2
  // once queued. This gives neighbour lookup by position, since the samples themselves are a list
  // with gaps.
  std::vector<long long> grid(static_cast<size_t>(w.count()), -1);
  const auto cell = [&w](double x, double y) {
    return static_cast<size_t>((static_cast<hux_size>(y) - w.lly) * w.width() + (static_cast<hux_size>(x) - w.llx));
  };
  for (size_t i = 0; i < samples.size(); ++i) {
    grid[cell(samples.x[i], samples.y[i])] = static_cast<long long>(i);
  }
  std::vector<size_t> region;
  std::vector<size_t> pending{peak};
  grid[cell(samples.x[peak], samples.y[peak])] = -2;  // visited
  while (!pending.empty()) {
    const size_t i = pending.back();
    pending.pop_back();
    region.push_back(i);
    const auto x = static_cast<hux_size>(samples.x[i]);
    const auto y = static_cast<hux_size>(samples.y[i]);
    // Neighbours are cut off at the window border; without this, cell() would yield an index
    // outside the grid or in the wrong row.
    for (hux_size ny = std::max(y - 1, w.lly); ny <= std::min(y + 1, w.ury); ++ny) {
      for (hux_size nx = std::max(x - 1, w.llx); nx <= std::min(x + 1, w.urx); ++nx) {
        long long& slot = grid[cell(static_cast<double>(nx), static_cast<double>(ny))];
        if (slot >= 0 && samples.value[static_cast<size_t>(slot)] >= level) {
          pending.push_back(static_cast<size_t>(slot));
          // Marked when queued rather than when taken out, so a pixel reached from several
          // neighbours enters the region once.
          slot = -2;
        }
      }
    }
  }
  return region;
}

}  // namespace

Samples collectSamples(const hux_image* image, const hux_image* errors, const Window& window) {
  Samples samples;
  samples.window = window;
  const auto add = [&samples](hux_size x, hux_size y, double value) {
    samples.x.push_back(static_cast<double>(x));
    samples.y.push_back(static_cast<double>(y));
    samples.value.push_back(value);
  };
  withView(image, [&](const auto& view) {
    if (errors == nullptr) {
      forEachUsable(view, window, window.lly, window.ury,
                    [&](hux_size x, hux_size y, auto value) { add(x, y, static_cast<double>(value)); });
      return;
    }
    withView(errors, [&](const auto& errorView) {
      forEachUsable(view, window, window.lly, window.ury, [&](hux_size x, hux_size y, auto value) {
        // Positions are 1-based while the pixel array starts at 0, so pixel (1, 1) has index 0.
        // The image's own coordinates index the error image, which is why both must have the same
        // size.
        const hux_size index = (y - 1) * errorView.nx + (x - 1);
        const double error = static_cast<double>(errorView.pixels[index]);
        const bool rejected = errorView.rejected != nullptr && errorView.rejected[index] != HUX_BINARY_0;
        // A zero error would give an infinite weight. Position, value and weight are added or
        // skipped together, so index i means the same pixel in all four arrays; an error of 2
        // gives weight 0.25.
        if (!rejected && error > 0.0 && std::isfinite(error)) {
          add(x, y, static_cast<double>(value));
          samples.weight.push_back(1.0 / (error * error));
        }
      });
    });
  });
  return samples;
}

GaussParameters MomentEstimate::parameters() const {
  const double sx = std::sqrt(sxx);
  const double sy = std::sqrt(syy);
  const double rho = sxy / (sx * sy);
  // Inverse of peakOf: the volume that makes the model rise by peak at its centre. Needs sxx * syy
  // > sxy^2, which estimateMoments ensures.
  const double volume = peak * 2.0 * kPi * sx * sy * std::sqrt(1.0 - rho * rho);
  return {background, volume, rho, centreX, centreY, sx, sy};
}

bool estimateMoments(const Samples& samples, MomentEstimate& estimate, std::string& why) {
  if (samples.size() == 0) {
    why = "no good pixel";
    return false;
  }
  const Window& w = samples.window;
  std::vector<double> ring;
  for (size_t i = 0; i < samples.size(); ++i) {
    const auto x = static_cast<hux_size>(samples.x[i]);
    const auto y = static_cast<hux_size>(samples.y[i]);
    if (x == w.llx || x == w.urx || y == w.lly || y == w.ury) {
      ring.push_back(samples.value[i]);
    }
  }
  // With fewer than 3 usable border pixels, as when they are mostly rejected, all samples stand in
  // for the ring.
  if (ring.size() < 3) {
    ring = samples.value;
  }
  robustLevel(ring, estimate.background, estimate.noise);
  const size_t peak =
      static_cast<size_t>(std::max_element(samples.value.begin(), samples.value.end()) - samples.value.begin());
  estimate.peak = samples.value[peak] - estimate.background;
  // The negated test also refuses a NaN peak. It is needed beside the noise test, because a
  // perfectly flat window has noise 0 and peak 0, and 0 < 0 would let it pass.
  if (!(estimate.peak > 0.0) || estimate.peak < kDetectionSigmas * estimate.noise) {
    why = "no object above the background";
    return false;
  }
  const std::vector<size_t> region = halfMaximumRegion(samples, peak, estimate.background + 0.5 * estimate.peak);
  double weight = 0.0, weightedX = 0.0, weightedY = 0.0, meanX = 0.0, meanY = 0.0;
  for (size_t i : region) {
    // Every region pixel lies at least half the peak above the background, so the weights are
    // positive and their sum cannot be 0.
    const double wi = samples.value[i] - estimate.background;
    weight += wi;
    weightedX += wi * samples.x[i];
    weightedY += wi * samples.y[i];
    meanX += samples.x[i];
    meanY += samples.y[i];
  }
  const double n = static_cast<double>(region.size());
  estimate.centreX = weightedX / weight;
  estimate.centreY = weightedY / weight;
  meanX /= n;
  meanY /= n;
  // The shape uses unweighted pixels about their plain mean, not the weighted centre, because the
  // scale below holds for a uniformly filled ellipse.
  double cxx = 0.0, cxy = 0.0, cyy = 0.0;
  for (size_t i : region) {
    cxx += (samples.x[i] - meanX) * (samples.x[i] - meanX);
    cxy += (samples.x[i] - meanX) * (samples.y[i] - meanY);
    cyy += (samples.y[i] - meanY) * (samples.y[i] - meanY);
  }
  // A uniform ellipse {Q <= 2 ln 2} has the covariance (ln 2 / 2) x that of the Gaussian.
  const double scale = 2.0 / kLn2 / n;
  estimate.sxx = cxx * scale;
  estimate.sxy = cxy * scale;
  estimate.syy = cyy * scale;
  // Pixels in a line have no width: four in a row give syy = sxy = 0 and a zero determinant, for
  // which parameters() would divide by zero.
  if (region.size() < 4 || estimate.sxx * estimate.syy - estimate.sxy * estimate.sxy <= 1e-6) {
    // Too few pixels for a shape: a round Gaussian whose half-maximum area is n pixels.
    estimate.sxx = estimate.syy = std::max(n / (2.0 * kPi * kLn2), 0.25);
    // The half-maximum area is 2 pi ln 2 sigma^2. A single pixel gives 1 / 4.355 = 0.23, raised to
    // 0.25, so the start sigma is at least half a pixel.
    estimate.sxy = 0.0;
  }
  return true;
}

GaussFit fitGaussian(const Samples& samples, const GaussParameters& start,
                     const std::array<bool, kGaussParameters>& free) {
  LeastSquaresProblem problem;
  problem.data = samples.value;
  problem.weights = samples.weight;
  problem.model = [&samples](const std::vector<double>& q, std::vector<double>& f, std::vector<double>& jacobian) {
    evaluateModel(samples, q, f, jacobian);
  };
  const LeastSquaresResult solved =
      levenbergMarquardt(problem, toInternal(start), std::vector<bool>(free.begin(), free.end()));
  GaussFit fit;
  fit.parameters = toOutput(solved.parameters);
  for (size_t j = 0; j < kGaussParameters; ++j) {
    if (!free[j]) {
      // Puts back the exact start value, which the trip through atanh or log and the clamps may
      // have changed.
      fit.parameters[j] = start[j];
    }
  }
  fit.chi2 = solved.chi2;
  const auto freeCount = static_cast<double>(std::count(free.begin(), free.end(), true));
  const double degrees = static_cast<double>(samples.size()) - freeCount;
  // 50 samples with 7 free parameters leave 43 degrees of freedom; with none left the ratio has no
  // meaning and 0 is reported.
  fit.reducedChi2 = degrees > 0.0 ? solved.chi2 / degrees : 0.0;
  fit.rms = std::sqrt(solved.sumSquares / static_cast<double>(samples.size()));
  switch (solved.status) {
    case LeastSquaresResult::Status::Converged:
      fit.status = GaussFit::Status::Converged;
      break;
    case LeastSquaresResult::Status::NotConverged:
      fit.status = GaussFit::Status::NotConverged;
      // The solver fills its covariance only on convergence, so both failure cases must return
      // before the loop below reads it; fit.covariance then stays zero.
      return fit;
    case LeastSquaresResult::Status::Singular:
      fit.status = GaussFit::Status::Singular;
      return fit;
  }
  // d(output)/d(internal) is diagonal: 1 - r^2 for the correlation, the sigma for a log sigma.
  const GaussParameters& p = fit.parameters;
  const GaussParameters derivative{1.0, 1.0, 1.0 - p[kCorrelation] * p[kCorrelation], 1.0, 1.0, p[kSigmaX], p[kSigmaY]};
  // Without weights the solver assumes unit variance per pixel, so the scatter of the residuals
  // supplies the real one. With weights 1 / error^2 the covariance already has the right scale.
  const double scale = samples.weight.empty() ? fit.reducedChi2 : 1.0;
  for (size_t a = 0; a < kGaussParameters; ++a) {
    for (size_t b = 0; b < kGaussParameters; ++b) {
      fit.covariance[a * kGaussParameters + b] =
          solved.covariance[a * kGaussParameters + b] * derivative[a] * derivative[b] * scale;
    }
  }
  return fit;
}

EllipseAxes axesOf(double sigmaX, double sigmaY, double correlation) {
  const double a = sigmaX * sigmaX;
  const double c = sigmaY * sigmaY;
  const double b = correlation * sigmaX * sigmaY;
  // The squared semi-axes are the eigenvalues of the covariance matrix (a b; b c): the mean of a
  // and c, plus and minus this radius. Sigmas 3 and 1 without correlation give 5 + 4 and 5 - 4, so
  // axes 3 and 1.
  const double radius = std::hypot(0.5 * (a - c), b);
  EllipseAxes axes;
  axes.major = std::sqrt(0.5 * (a + c) + radius);
  // For a correlation near 1 or -1 rounding can push the difference slightly below 0.
  axes.minor = std::sqrt(std::max(0.5 * (a + c) - radius, 0.0));
  double angle = 0.5 * std::atan2(2.0 * b, a - c) * 180.0 / kPi;
  if (angle < 0.0) {
    angle += 180.0;
  }
  // A tiny negative angle plus 180 can round to exactly 180, which must become 0 to stay in the
  // half-open range.
  axes.angle = angle >= 180.0 ? angle - 180.0 : angle;
  return axes;
}

double peakOf(const GaussParameters& p) {
  const double rho = p[kCorrelation];
  return p[kVolume] / (2.0 * kPi * p[kSigmaX] * p[kSigmaY] * std::sqrt(1.0 - rho * rho));
}

std::vector<double> propagateErrors(const GaussParameters& parameters, const GaussCovariance& covariance,
                                    const DerivedValues& derived, const std::vector<size_t>& angles) {
  const size_t count = derived(parameters).size();
  std::vector<double> jacobian(count * kGaussParameters, 0.0);
  for (size_t j = 0; j < kGaussParameters; ++j) {
    const double variance = covariance[j * kGaussParameters + j];
    // Fixed parameters have variance 0: they add nothing to the errors, and their step of 0 would
    // end in 0 / 0.
    if (!(variance > 0.0)) {
      continue;
    }
    // Tying the step to the parameter's own error suits quantities of very different size, from a
    // volume to a correlation.
    const double step = 1e-4 * std::sqrt(variance);
    GaussParameters up = parameters, down = parameters;
    up[j] += step;
    down[j] -= step;
    const std::vector<double> high = derived(up);
    const std::vector<double> low = derived(down);
    for (size_t k = 0; k < count; ++k) {
      double difference = high[k] - low[k];
      if (std::find(angles.begin(), angles.end(), k) != angles.end()) {
        // An axis at 179.9 degrees and one at 0.1 differ by 0.2, not by -179.8; the remainder
        // brings the difference into -90 to 90.
        difference = std::remainder(difference, 180.0);
      }
      jacobian[k * kGaussParameters + j] = difference / (2.0 * step);
    }
  }
  std::vector<double> errors(count, 0.0);
  for (size_t k = 0; k < count; ++k) {
    double variance = 0.0;
    for (size_t a = 0; a < kGaussParameters; ++a) {
      for (size_t b = 0; b < kGaussParameters; ++b) {
        // Sums J C J^T for value k, including the off-diagonal terms, so correlated parameters are
        // accounted for.
        variance += jacobian[k * kGaussParameters + a] * covariance[a * kGaussParameters + b] *
                    jacobian[k * kGaussParameters + b];
      }
    }
    errors[k] = std::sqrt(std::max(variance, 0.0));
  }
  return errors;
}

}  // namespace hux::drs
