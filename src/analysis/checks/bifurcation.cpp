// How near the tangent of a converged increment under control 1 is to losing its positive
// definiteness. Control 1 forms no initial-stress terms in the iteration's tangent B, so that the
// tangent with them, A (the one a bifurcation shows in), would have to be formed and factorized
// at every increment, a third of the run of a large frame. Instead, A is estimated against B: A
// is positive definite where every eigenvalue theta of A x = theta B x is above zero, and a few
// steps of the Lanczos process on B^-1 A, each a pass over the elements that multiplies A by a
// vector without assembling it and a solution with B's factors (which the iteration formed
// anyway), give theta_min from above, the sooner the more it stands apart. mu = 1 - theta_min is
// the estimate's share of the way to a bifurcation: the initial-stress terms, in proportion to the
// stresses, take it to 1 there. A is factorized only where mu comes near (see bifurcationNear in
// checks.hpp); between estimates mu is taken to grow with the loads.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "analysis/checks/checks.hpp"

namespace tamos {

namespace {

// The smallest eigenvalue of the symmetric tridiagonal matrix with diagonal a[0..m-1] and
// off-diagonal b[1..m-1], by bisection on the Sturm count.
double smallestEigenvalue(const double *a, const double *b, int m) {
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  for (int i = 0; i < m; ++i) {
    const double radius = (i > 0 ? std::abs(b[i]) : 0.0) + (i + 1 < m ? std::abs(b[i + 1]) : 0.0);
    lo = std::min(lo, a[i] - radius);
    hi = std::max(hi, a[i] + radius);
  }
  for (int halvings = 0; halvings < 100 && lo < hi; ++halvings) {
    const double x = 0.5 * (lo + hi);
    if (x <= lo || x >= hi) break;
    int below = 0;
    double d = 1.0;
    for (int i = 0; i < m; ++i) {
      d = a[i] - x - (i > 0 ? b[i] * b[i] / d : 0.0);
      if (d == 0.0) d = -1e-300;
      if (d < 0.0) ++below;
    }
    (below >= 1 ? hi : lo) = x;
  }
  return 0.5 * (lo + hi);
}

double dot(const std::vector<double> &x, const std::vector<double> &y, std::int32_t n) {
  double s = 0.0;
  for (std::int32_t e = 0; e < n; ++e)
    s += x[static_cast<std::size_t>(e)] * y[static_cast<std::size_t>(e)];
  return s;
}

// The estimate mu (HUGE_VAL where B is not positive definite); ierr: the stiffness pass's fault.
// With the factors B = U^T D U, the eigenvalues theta are those of the symmetric matrix
// M = D^-1/2 U^-T A U^-1 D^-1/2, and the Lanczos process runs on M with the plain dot product:
// each step multiplies t by M as v = U^-1 D^-1/2 t (the back sweep of a solution), y = A v (a
// pass over the elements) and D^-1/2 U^-T y (the forward sweep), one stream of the factors each.
// The start t is a fixed sequence of +1 and -1 (0 at the equations constrained automatically), so
// that every mode of M takes an even share of it.
double estimate(const Model &m, Analysis &an, TakeHistory &take, Workers &workers,
                std::int32_t neqns, std::int32_t iteration, Span<const std::int32_t> constrained,
                BifurcationWatch &w, std::int32_t &ierr) {
  const std::int64_t nd = 6 * std::int64_t{m.cp->numnp};
  const auto words = static_cast<std::size_t>(nd);
  for (std::vector<double> *v : {&w.t0, &w.t1, &w.v, &w.y, &w.q, &w.root})
    if (v->size() < words) v->assign(words, 0.0);
  // The roots of the pivots, read once (each from another page of the profile).
  for (std::int32_t e = 1; e <= neqns; ++e) {
    const double d = an.stiff(an.maxa(e));
    if (!(d > 0.0)) return HUGE_VAL;
    w.root[static_cast<std::size_t>(e - 1)] = std::sqrt(d);
  }
  std::uint64_t h = 0x9e3779b97f4a7c15ULL;
  for (std::int32_t e = 0; e < neqns; ++e) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    w.t1[static_cast<std::size_t>(e)] = (h & 1U) != 0 ? 1.0 : -1.0;
  }
  for (const std::int32_t e : constrained)
    if (e >= 1 && e <= neqns) w.t1[static_cast<std::size_t>(e - 1)] = 0.0;
  const double norm = std::sqrt(dot(w.t1, w.t1, neqns));
  if (!(norm > 0.0)) return HUGE_VAL;
  for (std::int32_t e = 0; e < neqns; ++e) w.t1[static_cast<std::size_t>(e)] /= norm;
  std::fill_n(w.t0.begin(), neqns, 0.0);
  // t1 the step's vector, t0 the step's before.
  double alpha[kLanczosSteps] = {}, beta[kLanczosSteps + 1] = {};
  double theta = 1.0;
  for (int j = 0; j < kLanczosSteps; ++j) {
    // v = U^-1 D^-1/2 t1: redbakAfterForward divides D^1/2 t1 by the pivots and sweeps back.
    for (std::int32_t e = 0; e < neqns; ++e) {
      const auto i = static_cast<std::size_t>(e);
      w.v[i] = w.root[i] * w.t1[i];
    }
    redbakAfterForward(an.stiff, Span<double>(w.v.data(), neqns), an.maxa, neqns, &workers);
    // y = A v (the restrained numbers and the constrained equations do not move).
    std::fill(w.v.begin() + neqns, w.v.begin() + nd, 0.0);
    std::fill_n(w.y.begin(), nd, 0.0);
    Pass pass{.iteration = iteration, .kanal = 2, .trialStresses = true, .workers = &workers};
    pass.magnitudes = Span<double>(w.y.data(), nd);
    pass.magnitudesOf = Span<const double>(w.v.data(), nd);
    pass.product = true;
    ierr = sstiff(m, an, take, neqns, pass);
    if (ierr != 0) return 0.0;
    for (const std::int32_t e : constrained)
      if (e >= 1 && e <= neqns) w.y[static_cast<std::size_t>(e - 1)] = 0.0;
    const double a = dot(w.v, w.y, neqns);
    alpha[j] = a;
    theta = smallestEigenvalue(alpha, beta, j + 1);
    if (j + 1 == kLanczosSteps) break;
    // q = M t1 - a t1 - beta t0, held orthogonal to t1 and t0.
    forwardReduce(an.stiff, Span<double>(w.y.data(), neqns), an.maxa, neqns, &workers);
    for (std::int32_t e = 0; e < neqns; ++e) {
      const auto i = static_cast<std::size_t>(e);
      w.q[i] = w.y[i] / w.root[i] - a * w.t1[i] - beta[j] * w.t0[i];
    }
    for (int again = 0; again < 2; ++again) {
      const double c1 = dot(w.q, w.t1, neqns), c0 = dot(w.q, w.t0, neqns);
      for (std::int32_t e = 0; e < neqns; ++e) {
        const auto i = static_cast<std::size_t>(e);
        w.q[i] -= c1 * w.t1[i] + c0 * w.t0[i];
      }
    }
    const double next = dot(w.q, w.q, neqns);
    if (!(next > kLanczosExhausted * a * a)) break;
    beta[j + 1] = std::sqrt(next);
    std::swap(w.t0, w.t1);
    for (std::int32_t e = 0; e < neqns; ++e) {
      const auto i = static_cast<std::size_t>(e);
      w.t1[i] = w.q[i] / beta[j + 1];
    }
  }
  return 1.0 - theta;
}

} // namespace

bool convergedTangentWanted(const Model &m, Analysis &an, TakeHistory &take, Workers &workers,
                            std::int32_t neqns, std::int32_t kanal, std::int32_t iteration,
                            bool indefinite, bool fresh, Span<const double> loads,
                            Span<const std::int32_t> constrained, PathWatch &w,
                            std::int32_t &ierr) {
  ierr = 0;
  if (kanal != 1 && kanal != 2) return false;
  const bool known = w.known;
  const bool moved = pivotsMoved(m, an, neqns, w);
  if (kanal == 2) return moved || (!known && w.last);
  if (indefinite) return true; // B is no measure: the tangent itself
  return bifurcationNear(m, an, take, workers, neqns, iteration, loads, fresh || moved, constrained,
                         w.bifurcation, ierr);
}

bool bifurcationNear(const Model &m, Analysis &an, TakeHistory &take, Workers &workers,
                     std::int32_t neqns, std::int32_t iteration, Span<const double> loads,
                     bool fresh, Span<const std::int32_t> constrained, BifurcationWatch &w,
                     std::int32_t &ierr) {
  ierr = 0;
  double sum = 0.0;
  for (std::int32_t e = 1; e <= neqns; ++e) sum += std::abs(loads(e));
  // The share of the way the last estimate comes to at these loads, where they are those of the
  // estimate scaled (the stresses, and mu with them, grow in proportion); loads of another
  // pattern may take the model anywhere.
  double grown = HUGE_VAL;
  if (w.made && w.at.size() == static_cast<std::size_t>(neqns)) {
    const double ratio = w.loads > 0.0 ? sum / w.loads : 0.0;
    double off = 0.0;
    for (std::int32_t e = 1; e <= neqns; ++e)
      off += std::abs(loads(e) - ratio * w.at[static_cast<std::size_t>(e - 1)]);
    if (off <= kProportionalLoads * sum && (w.loads > 0.0 || sum == 0.0))
      grown = w.loads > 0.0 ? w.near * ratio : w.near;
  }
  if (!fresh && grown < kBifurcationWatch) return false;
  w.near = estimate(m, an, take, workers, neqns, iteration, constrained, w, ierr);
  w.loads = sum;
  w.at.assign(loads.begin(), loads.begin() + neqns);
  w.made = ierr == 0;
  return w.near >= kBifurcationNear;
}

} // namespace tamos
