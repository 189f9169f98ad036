// Levenberg-Marquardt least squares for small parameter sets, with held (fixed) parameters.
#ifndef HUX_DRS_LEVMAR_HPP
#define HUX_DRS_LEVMAR_HPP

#include <cstddef>
#include <functional>
#include <vector>

namespace hux::drs {

// Model values f[i] and their derivatives jacobian[i * parameters + j] at the parameters.
using ModelFunction =
    std::function<void(const std::vector<double>& parameters, std::vector<double>& f, std::vector<double>& jacobian)>;

struct LeastSquaresProblem {
  ModelFunction model;
  std::vector<double> data;
  std::vector<double> weights;  // 1 / error^2 per point; empty: all 1
};

struct LeastSquaresResult {
  enum class Status { Converged, NotConverged, Singular };
  Status status = Status::NotConverged;
  std::vector<double> parameters;
  // Inverse of J^T W J at the result (parameters x parameters; 0 in rows and columns of held
  // parameters). Not scaled by the residual variance.
  std::vector<double> covariance;
  double chi2 = 0.0;
  double sumSquares = 0.0;  // unweighted sum of squared residuals
  int iterations = 0;
};

// Minimises sum w_i (data_i - f_i)^2 from start over the parameters whose `free` flag is set.
LeastSquaresResult levenbergMarquardt(const LeastSquaresProblem& problem, const std::vector<double>& start,
                                      const std::vector<bool>& free);

// Solves the symmetric positive definite n x n system a x = b in place of b; false when singular.
bool choleskySolve(std::vector<double> a, size_t n, std::vector<double>& b);
// Inverse of a symmetric positive definite n x n matrix; false when singular.
bool choleskyInverse(const std::vector<double>& a, size_t n, std::vector<double>& inverse);

}  // namespace hux::drs

#endif
