/*
 * Minimises a weighted sum of squared residuals by Levenberg-Marquardt, with some parameters held
 * fixed, on top of a small Cholesky solver for symmetric positive definite matrices. Each round
 * builds the normal equations at the current parameters, then tries damped steps until one does
 * not raise chi^2. On convergence the undamped matrix is inverted to give the covariance. Matrices
 * are row-major in flat vectors.
 */
#include "hux_drs_levmar.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hux::drs {
namespace {

constexpr int kMaxIterations = 200;
constexpr double kLambdaStart = 1e-3;
constexpr double kLambdaMax = 1e16;
constexpr double kRelativeTolerance = 1e-12;

// Lower-triangular factor l of a = l l^T in place; false when a is not positive definite.
bool choleskyFactor(std::vector<double>& a, size_t n) {
  // Works column by column on the lower triangle and leaves the upper one as it was. (4 2; 2 3)
  // gives 2, then 2 / 2 = 1, then sqrt(3 - 1). On failure the matrix is partly overwritten, so
  // callers pass a copy.
  for (size_t j = 0; j < n; ++j) {
    double diagonal = a[j * n + j];
    for (size_t k = 0; k < j; ++k) {
      diagonal -= a[j * n + k] * a[j * n + k];
    }
    // Written as a negation so that NaN fails too.
    if (!(diagonal > 0.0) || !std::isfinite(diagonal)) {
      return false;
    }
    const double root = std::sqrt(diagonal);
    a[j * n + j] = root;
    for (size_t i = j + 1; i < n; ++i) {
      double value = a[i * n + j];
      for (size_t k = 0; k < j; ++k) {
        value -= a[i * n + k] * a[j * n + k];
      }
      a[i * n + j] = value / root;
    }
  }
  return true;
}

void choleskySubstitute(const std::vector<double>& l, size_t n, std::vector<double>& b) {
  // Solves l y = b from the top, then l^T x = y from the bottom, both within b. The second pass
  // reads l[k * n + i], the transposed element, so the upper triangle is not touched.
  for (size_t i = 0; i < n; ++i) {
    double value = b[i];
    for (size_t k = 0; k < i; ++k) {
      value -= l[i * n + k] * b[k];
    }
    b[i] = value / l[i * n + i];
  }
  for (size_t i = n; i-- > 0;) {
    double value = b[i];
    for (size_t k = i + 1; k < n; ++k) {
      value -= l[k * n + i] * b[k];
    }
    b[i] = value / l[i * n + i];
  }
}

// Model, residuals and chi^2 at one parameter set.
struct Evaluation {
  std::vector<double> f;
  std::vector<double> jacobian;
  double chi2 = std::numeric_limits<double>::infinity();
  double sumSquares = 0.0;
};

void evaluate(const LeastSquaresProblem& problem, const std::vector<double>& parameters, Evaluation& out) {
  problem.model(parameters, out.f, out.jacobian);
  double chi2 = 0.0, sumSquares = 0.0;
  for (size_t i = 0; i < problem.data.size(); ++i) {
    const double residual = problem.data[i] - out.f[i];
    const double weight = problem.weights.empty() ? 1.0 : problem.weights[i];
    chi2 += weight * residual * residual;
    sumSquares += residual * residual;
  }
  // An overflowing or NaN trial becomes infinitely bad, so the comparison with a finite chi^2
  // rejects it and the damping rises.
  out.chi2 = std::isfinite(chi2) ? chi2 : std::numeric_limits<double>::infinity();
  out.sumSquares = sumSquares;
}

// J^T W J and J^T W r over the free parameters (indices in `index`).
void normalEquations(const LeastSquaresProblem& problem, const Evaluation& at, size_t parameters,
                     const std::vector<size_t>& index, std::vector<double>& alpha, std::vector<double>& beta) {
  const size_t m = index.size();
  alpha.assign(m * m, 0.0);
  beta.assign(m, 0.0);
  for (size_t i = 0; i < problem.data.size(); ++i) {
    const double weight = problem.weights.empty() ? 1.0 : problem.weights[i];
    const double residual = problem.data[i] - at.f[i];
    const double* row = &at.jacobian[i * parameters];
    for (size_t a = 0; a < m; ++a) {
      const double wa = weight * row[index[a]];
      beta[a] += wa * residual;
      // The matrix is symmetric, so only the lower half is summed over the samples and the rest is
      // mirrored afterwards.
      for (size_t b = 0; b <= a; ++b) {
        alpha[a * m + b] += wa * row[index[b]];
      }
    }
  }
  for (size_t a = 0; a < m; ++a) {
    for (size_t b = 0; b < a; ++b) {
      alpha[b * m + a] = alpha[a * m + b];
    }
  }
}

}  // namespace

bool choleskySolve(std::vector<double> a, size_t n, std::vector<double>& b) {
  if (!choleskyFactor(a, n)) {
    return false;
  }
  choleskySubstitute(a, n, b);
  return true;
}

bool choleskyInverse(const std::vector<double>& a, size_t n, std::vector<double>& inverse) {
  std::vector<double> l = a;
  if (!choleskyFactor(l, n)) {
    return false;
  }
  inverse.assign(n * n, 0.0);
  std::vector<double> column(n);
  for (size_t j = 0; j < n; ++j) {
    std::fill(column.begin(), column.end(), 0.0);
    column[j] = 1.0;
    choleskySubstitute(l, n, column);
    for (size_t i = 0; i < n; ++i) {
      inverse[i * n + j] = column[i];
    }
  }
  return true;
}

LeastSquaresResult levenbergMarquardt(const LeastSquaresProblem& problem, const std::vector<double>& start,
                                      const std::vector<bool>& free) {
  const size_t parameters = start.size();
  std::vector<size_t> index;
  for (size_t j = 0; j < parameters; ++j) {
    if (free[j]) {
      index.push_back(j);
    }
  }
  const size_t m = index.size();
  LeastSquaresResult result;
  result.parameters = start;
  Evaluation current, trial;
  evaluate(problem, start, current);
  // Every later trial is compared with a finite chi^2, so a start without one cannot be used.
  if (!std::isfinite(current.chi2)) {
    result.status = LeastSquaresResult::Status::Singular;
    return result;
  }
  std::vector<double> alpha, beta, damped, step;
  double lambda = kLambdaStart;
  bool done = false;
  for (result.iterations = 0; result.iterations < kMaxIterations && !done; ++result.iterations) {
    normalEquations(problem, current, parameters, index, alpha, beta);
    bool accepted = false;
    while (!accepted && lambda < kLambdaMax) {
      damped = alpha;
      for (size_t a = 0; a < m; ++a) {
        // Small lambda gives nearly the Gauss-Newton step, large lambda a short one along the
        // scaled gradient. A diagonal of 0 stays 0 at any damping, so a parameter without
        // influence fails here until lambda runs out and is then reported as Singular by the final
        // inverse.
        damped[a * m + a] *= 1.0 + lambda;
      }
      step = beta;
      if (!choleskySolve(damped, m, step)) {
        lambda *= 10.0;
        continue;
      }
      std::vector<double> candidate = result.parameters;
      bool tiny = true;
      for (size_t a = 0; a < m; ++a) {
        const double before = candidate[index[a]];
        candidate[index[a]] += step[a];
        // The inner tolerance keeps the limit above 0 for a parameter that is exactly 0.
        tiny = tiny && std::abs(step[a]) <= kRelativeTolerance * (std::abs(before) + kRelativeTolerance);
      }
      evaluate(problem, candidate, trial);
      if (trial.chi2 <= current.chi2) {
        // Must be taken before the swap, after which current holds the new values.
        const double gain = current.chi2 - trial.chi2;
        result.parameters.swap(candidate);
        std::swap(current, trial);
        // Success lowers the damping tenfold, 1e-3 to 1e-4; the floor limits how many tenfold
        // raises a later bad step needs.
        lambda = std::max(lambda / 10.0, 1e-15);
        accepted = true;
        // An exact fit has chi^2 = 0, where the relative gain test could not succeed after a real
        // gain.
        done = tiny || gain <= kRelativeTolerance * current.chi2 || current.chi2 == 0.0;
      } else {
        lambda *= 10.0;
      }
    }
    // No step lowers chi^2 any more: the minimum is reached within rounding.
    done = done || !accepted;
  }
  result.chi2 = current.chi2;
  result.sumSquares = current.sumSquares;
  if (!done) {
    result.status = LeastSquaresResult::Status::NotConverged;
    return result;
  }
  // The matrix in alpha may belong to the parameters before the last accepted step, so it is
  // rebuilt at the final ones.
  normalEquations(problem, current, parameters, index, alpha, beta);
  std::vector<double> inverse;
  if (!choleskyInverse(alpha, m, inverse)) {
    result.status = LeastSquaresResult::Status::Singular;
    return result;
  }
  // Rows and columns of fixed parameters stay 0, which propagateErrors relies on to skip them.
  result.covariance.assign(parameters * parameters, 0.0);
  for (size_t a = 0; a < m; ++a) {
    for (size_t b = 0; b < m; ++b) {
      result.covariance[index[a] * parameters + index[b]] = inverse[a * m + b];
    }
  }
  result.status = LeastSquaresResult::Status::Converged;
  return result;
}

}  // namespace hux::drs
