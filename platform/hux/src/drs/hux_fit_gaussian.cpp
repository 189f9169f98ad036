// Least-squares fit of an elliptical 2-D Gaussian plus background around a position.
#include "hux_drs_gauss2d.hpp"
#include "hux_drs_guard.hpp"

#include <hux/hux_array.h>
#include <hux/hux_drs.h>
#include <hux/hux_matrix.h>

#include <cmath>

namespace hux::drs {
namespace {

constexpr double kPi = 3.14159265358979323846;

using FreeFlags = std::array<bool, kGaussParameters>;

bool isNumericArray(const hux_array* array) {
  const hux_type type = hux_array_get_type(array);
  return type == HUX_TYPE_INT || type == HUX_TYPE_LONG_LONG || type == HUX_TYPE_FLOAT || type == HUX_TYPE_DOUBLE;
}

// The array must not be null; checkRequest tests the parameters and the optional arrays for that
// before calling.
hux_error_code checkParameterArray(const hux_array* array, const char* name, const char* where) {
  if (!isNumericArray(array) || hux_array_get_size(array) != static_cast<hux_size>(kGaussParameters)) {
    return hux_error_set_message(where, HUX_ERROR_ILLEGAL_INPUT, "%s must be a numeric array of %zu elements", name,
                                 kGaussParameters);
  }
  return HUX_ERROR_NONE;
}

// The fit window around (x, y), cut to the image.
Window fitWindow(const hux_image* image, hux_size x, hux_size y, hux_size sizeX, hux_size sizeY) {
  // A window wider than twice the image covers it from any position inside.
  sizeX = std::min(sizeX, 2 * hux_image_get_size_x(image) + 1);
  // The cap also keeps the sums below small when a caller passes a huge size.
  sizeY = std::min(sizeY, 2 * hux_image_get_size_y(image) + 1);
  // An odd size is centred on the position: size 5 at x = 10 gives 8 to 12. An even size has its
  // extra pixel on the upper side: size 4 gives 9 to 12. Clipping comes last, so size 5 at x = 1
  // leaves 1 to 3.
  const hux_size urx = x + sizeX / 2;
  const hux_size ury = y + sizeY / 2;
  return Window{std::max<hux_size>(urx - sizeX + 1, 1), std::max<hux_size>(ury - sizeY + 1, 1),
                std::min(urx, hux_image_get_size_x(image)), std::min(ury, hux_image_get_size_y(image))};
}

// Without a flag array every parameter is fitted. With one, only a valid element equal to 0 holds
// its parameter; an element reported as invalid counts as free.
FreeFlags freeFlagsOf(const hux_array* flags) {
  FreeFlags free;
  for (size_t j = 0; j < kGaussParameters; ++j) {
    int invalid = 0;
    const double flag = flags != nullptr ? hux_array_get(flags, static_cast<hux_size>(j), &invalid) : 1.0;
    free[j] = invalid != 0 || flag != 0.0;
  }
  return free;
}

// Start values: the moment estimates for the fitted parameters, the given values for the held ones.
hux_error_code startValues(const MomentEstimate& estimate, const hux_array* parameters, const FreeFlags& free,
                           GaussParameters& start, const char* where) {
  start = estimate.parameters();
  for (size_t j = 0; j < kGaussParameters; ++j) {
    if (free[j]) {
      continue;
    }
    int invalid = 0;
    // The parameters array serves as input here and as output in storeResults, so the held values
    // must be read before the results are written.
    start[j] = hux_array_get(parameters, static_cast<hux_size>(j), &invalid);
    if (invalid != 0 || !std::isfinite(start[j])) {
      return hux_error_set_message(where, HUX_ERROR_ILLEGAL_INPUT, "held parameter %zu has no value", j);
    }
  }
  // The comparisons are negated so that NaN fails them too. They test the complete set, because
  // the volume formula below and the fit use estimated and held values together.
  if (!(start[kSigmaX] > 0.0) || !(start[kSigmaY] > 0.0) || !(std::abs(start[kCorrelation]) < 1.0)) {
    return hux_error_set_message(where, HUX_ERROR_ILLEGAL_INPUT, "held sigma <= 0 or correlation outside (-1, 1)");
  }
  // The volume is derived again from the estimated peak because a held sigma or correlation may
  // differ from the moments. With a peak of 100, both sigmas 2 and correlation 0, it starts at 100
  // * 2 pi * 4, about 2513. The range check above keeps the square root real.
  if (free[kVolume]) {
    const double rho = start[kCorrelation];
    start[kVolume] = estimate.peak * 2.0 * kPi * start[kSigmaX] * start[kSigmaY] * std::sqrt(1.0 - rho * rho);
  }
  return HUX_ERROR_NONE;
}

// The caller's output pointers. Only parameters is mandatory, and it also supplies the values of
// held parameters; storeResults skips each of the others when it is null.
struct FitOutputs {
  hux_array* parameters;
  hux_array* errors;
  double* rms;
  double* reducedChi2;
  hux_matrix** covariance;
  double* major;
  double* minor;
  double* angle;
};

hux_error_code storeResults(const GaussFit& fit, const FitOutputs& out) {
  const GaussParameters& p = fit.parameters;
  for (size_t j = 0; j < kGaussParameters; ++j) {
    hux_array_set(out.parameters, static_cast<hux_size>(j), p[j]);
    // The variance of parameter j sits on the diagonal of the row-wise matrix. A variance of 0.04
    // gives an error of 0.2; a negative one is raised to 0 so that the root does not become NaN.
    if (out.errors != nullptr) {
      hux_array_set(out.errors, static_cast<hux_size>(j),
                    std::sqrt(std::max(fit.covariance[j * kGaussParameters + j], 0.0)));
    }
  }
  if (out.rms != nullptr) {
    *out.rms = fit.rms;
  }
  if (out.reducedChi2 != nullptr) {
    *out.reducedChi2 = fit.reducedChi2;
  }
  const EllipseAxes axes = axesOf(p[kSigmaX], p[kSigmaY], p[kCorrelation]);
  if (out.major != nullptr) {
    *out.major = axes.major;
  }
  if (out.minor != nullptr) {
    *out.minor = axes.minor;
  }
  if (out.angle != nullptr) {
    *out.angle = axes.angle;
  }
  // This is the one step here whose failure is reported, and it comes last: if the matrix cannot
  // be created, the other results have already been stored. On success the caller receives the
  // matrix through the pointer.
  if (out.covariance != nullptr) {
    *out.covariance = hux_matrix_new(kGaussParameters, kGaussParameters);
    if (*out.covariance == nullptr) {
      return hux_error_get_code();
    }
    std::copy(fit.covariance.begin(), fit.covariance.end(), hux_matrix_get_data(*out.covariance));
  }
  return HUX_ERROR_NONE;
}

// Position and window size are in pixels, with 1-based coordinates. The error image and the flags
// may be null.
struct FitRequest {
  const hux_image* image;
  const hux_image* errors;
  hux_size x, y, sizeX, sizeY;
  const hux_array* flags;
};

hux_error_code checkRequest(const FitRequest& request, const FitOutputs& out, const char* where) {
  if (!checkImage(request.image, where)) {
    return hux_error_get_code();
  }
  // The sizes are compared only after checkImage has accepted the error image. Whichever test
  // fails, the caller sees the incompatible-input code.
  if (request.errors != nullptr && (!checkImage(request.errors, where) ||
                                    hux_image_get_size_x(request.errors) != hux_image_get_size_x(request.image) ||
                                    hux_image_get_size_y(request.errors) != hux_image_get_size_y(request.image))) {
    return hux_error_set_message(where, HUX_ERROR_INCOMPATIBLE_INPUT, "error image unusable or of another size");
  }
  if (out.parameters == nullptr) {
    return hux_error_set_message(where, HUX_ERROR_NULL_INPUT, "parameters are null");
  }
  if (checkParameterArray(out.parameters, "parameters", where) != HUX_ERROR_NONE ||
      (out.errors != nullptr && checkParameterArray(out.errors, "parameter errors", where) != HUX_ERROR_NONE) ||
      (request.flags != nullptr && checkParameterArray(request.flags, "fit flags", where) != HUX_ERROR_NONE)) {
    return hux_error_get_code();
  }
  // This limits the requested size, not the clipped one: a 3 x 3 window at the corner (1, 1)
  // passes and then covers only 2 x 2 pixels. The later count of good pixels deals with such
  // cases.
  if (request.sizeX < 3 || request.sizeY < 3) {
    return hux_error_set_message(where, HUX_ERROR_ILLEGAL_INPUT, "window %lld x %lld is smaller than 3 x 3",
                                 request.sizeX, request.sizeY);
  }
  // A position inside the image guarantees that the clipped window holds at least that pixel.
  if (request.x < 1 || request.y < 1 || request.x > hux_image_get_size_x(request.image) ||
      request.y > hux_image_get_size_y(request.image)) {
    return hux_error_set_message(where, HUX_ERROR_ACCESS_OUT_OF_RANGE, "position %lld,%lld outside the image",
                                 request.x, request.y);
  }
  return HUX_ERROR_NONE;
}

// Runs the request through checks, window, samples, moment estimate, start values and fit. Results
// are stored only after convergence, so a failure before that leaves the caller's parameters
// untouched.
hux_error_code fitImageGaussian(const FitRequest& request, const FitOutputs& out, const char* where) {
  if (checkRequest(request, out, where) != HUX_ERROR_NONE) {
    return hux_error_get_code();
  }
  const FreeFlags free = freeFlagsOf(request.flags);
  const auto freeCount = static_cast<size_t>(std::count(free.begin(), free.end(), true));
  if (freeCount == 0) {
    return hux_error_set_message(where, HUX_ERROR_ILLEGAL_INPUT, "every parameter is held");
  }
  const Window window = fitWindow(request.image, request.x, request.y, request.sizeX, request.sizeY);
  const Samples samples = collectSamples(request.image, request.errors, window);
  // There must be more pixels than free parameters, so at least one degree of freedom remains:
  // with five free parameters, five good pixels are refused and six are accepted.
  if (samples.size() <= freeCount) {
    return hux_error_set_message(where, HUX_ERROR_DATA_NOT_FOUND, "%zu good pixels for %zu parameters", samples.size(),
                                 freeCount);
  }
  MomentEstimate estimate;
  std::string why;
  if (!estimateMoments(samples, estimate, why)) {
    return hux_error_set_message(where, HUX_ERROR_DATA_NOT_FOUND, "%s", why.c_str());
  }
  GaussParameters start;
  if (startValues(estimate, out.parameters, free, start, where) != HUX_ERROR_NONE) {
    return hux_error_get_code();
  }
  const GaussFit fit = fitGaussian(samples, start, free);
  switch (fit.status) {
    case GaussFit::Status::NotConverged:
      return hux_error_set_message(where, HUX_ERROR_CONTINUE, "the fit did not converge");
    case GaussFit::Status::Singular:
      return hux_error_set_message(where, HUX_ERROR_SINGULAR_MATRIX, "the data do not determine the parameters");
    case GaussFit::Status::Converged:
      break;
  }
  return storeResults(fit, out);
}

}  // namespace
}  // namespace hux::drs

extern "C" {

hux_error_code hux_fit_image_gaussian(const hux_image* image, const hux_image* errors, hux_size x, hux_size y,
                                      hux_size size_x, hux_size size_y, hux_array* parameters,
                                      hux_array* parameter_errors, const hux_array* fit_flags, double* rms,
                                      double* reduced_chi2, hux_matrix** covariance, double* major, double* minor,
                                      double* angle) {
  const char* where = __func__;
  // Cleared ahead of everything that can fail, so the caller never finds an old pointer here after
  // an error.
  if (covariance != nullptr) {
    *covariance = nullptr;
  }
  return hux::drs::guardedCode(where, [&] {
    return hux::drs::fitImageGaussian(
        hux::drs::FitRequest{image, errors, x, y, size_x, size_y, fit_flags},
        hux::drs::FitOutputs{parameters, parameter_errors, rms, reduced_chi2, covariance, major, minor, angle}, where);
  });
}

}  // extern "C"
