// A limit point that an increment under load control passed within itself: its iteration may jump
// from one stable branch to another (a shallow truss that snaps through) and form no tangent on
// the unstable branch between them. The work of each part's forces on the increment, sampled
// along the increment's path, falls there.
#include <algorithm>
#include <cmath>

#include "analysis/checks/checks.hpp"

namespace tamos {

namespace {

// The work along a straight path speaks of the stiffness of a part only where the path follows its
// equilibrium: where the residual at a state of the path lies along the increment, its cosine with
// the increment at least this (in the energy of the converged tangent, see pathLoss). A large
// turn or the bow of a slender member strains a straight path across its members instead (cosines
// below 0.45 on the roll-ups, the elastica and the imperfect column of the test decks, against 1.0
// on a truss that snaps through).
constexpr double kAlongPath = 0.9;

// The row of node n's part.
PathRow &rowOf(const PathWatch &w, std::int32_t n) {
  return w.rows[static_cast<std::size_t>(w.parts.of(n))];
}

// Whether the cubic of the work g(s) along an increment, with g(1) - g(0) = rise and the slopes
// start and end at its ends, falls somewhere between them: the cubic's slope, a quadratic in s,
// goes below zero in (0, 1).
bool cubicFalls(double start, double end, double rise) {
  if (!(rise > 0.0) || !(end > 0.0)) return true;
  const double a = 3 * start + 3 * end - 6 * rise, b = 6 * rise - 4 * start - 2 * end;
  if (!(a > 0.0)) return false; // the slope is least at an end
  const double t = -b / (2 * a);
  return t > 0.0 && t < 1.0 && start + t * (b + a * t) < 0.0;
}

// du . K du of each part, for the factors L D L^T of skydcmp in an.stiff: the sum of d_i y_i^2
// over its equations, y = L^T du (du = edvec; into y). The parts share no term of K, so none of L.
void factoredForms(const Model &m, const Analysis &an, std::int32_t neqns, const PathWatch &w,
                   Span<double> y) {
  const Span<const double> x = an.edvec;
  std::copy_n(x.begin(), neqns, y.begin());
  // Column k holds L(k, j) of the rows j above its diagonal at maxa(k) + (k - j).
  for (std::int32_t k = 2; k <= neqns; ++k) {
    if (x(k) == 0.0) continue;
    const std::int32_t height = an.maxa(k + 1) - an.maxa(k) - 1;
    for (std::int32_t j = 1; j <= height; ++j) y(k - j) += an.stiff(an.maxa(k) + j) * x(k);
  }
  for (std::int64_t k = 1; k <= 6 * std::int64_t{m.cp->numnp}; ++k)
    if (const std::int32_t e = an.idof(k); e >= 1 && e <= neqns)
      rowOf(w, nodeOf(k)).end += an.stiff(an.maxa(e)) * y(e) * y(e);
}

// The work of each part's forces on the increment du = edvec at the state u0 + s du, u0 the one
// the increment started from, into its row's sample `at`: du . fint(u0 + s du) over the part's
// free equations, from a force pass without commit (`pass`) at that state (rotations: the turn
// of the increment about its axis, s times its angle). x: scratch of 6 numnp words. False when
// the force pass fails.
bool workAlong(const Model &m, Analysis &an, TakeHistory &take, std::int32_t neqns,
               const Pass &pass, const PathWatch &w, double s, int at, Span<double> x) {
  const std::int64_t nd = 6 * std::int64_t{m.cp->numnp};
  for (std::int64_t e = 1; e <= nd; ++e) x(e) = s * an.edvec(e);
  slvdisp(an.ddisp, x, m.coord, m.msnd, an.idof, m.cp->numnp, m.mpctb, m.cp->nummpc, m.mpcnd,
          pass.trace);
  std::fill_n(an.fint.begin(), nd, 0.0);
  std::int32_t ierr = 0;
  sforce(m, an, take, neqns, pass, ierr);
  if (ierr != 0) return false;
  for (PathRow &r : w.rows) r.g[at] = 0.0;
  for (std::int64_t k = 1; k <= nd; ++k)
    if (const std::int32_t e = an.idof(k); e >= 1 && e <= neqns)
      rowOf(w, nodeOf(k)).g[at] += an.edvec(e) * an.fint(e);
  return true;
}

// The first pass's residual at equation e.
double r0(const PathWatch &w, std::int32_t e) {
  return w.firstResidual[static_cast<std::size_t>(e)];
}

// Whether the path of each watched part follows its equilibrium at the sample s just formed
// (fint in an.fint): the residual there, r = rload - (1 - s) r0 - fint (r0 the first residual, in
// w.firstResidual), solved with the converged tangent's factors, c = K^-1 r, lies along the
// increment, |du . r| >= kAlongPath sqrt((du . K du)(r . c)) over the part. A part where it does
// not is watched no more. resid and x: scratch.
void alongPath(const Model &m, Analysis &an, Workers &workers, std::int32_t neqns,
               const PathWatch &w, double s, Span<double> x) {
  for (std::int64_t k = 1; k <= 6 * std::int64_t{m.cp->numnp}; ++k)
    if (const std::int32_t e = an.idof(k); e >= 1 && e <= neqns)
      an.resid(e) = an.rload(k) - (1.0 - s) * r0(w, e) - an.fint(e);
  std::copy_n(an.resid.begin(), neqns, x.begin());
  redbak(an.stiff, x, an.maxa, neqns, &workers);
  for (PathRow &r : w.rows) r.lies = r.energy = 0.0;
  for (std::int64_t k = 1; k <= 6 * std::int64_t{m.cp->numnp}; ++k)
    if (const std::int32_t e = an.idof(k); e >= 1 && e <= neqns) {
      PathRow &r = rowOf(w, nodeOf(k));
      r.lies += an.edvec(e) * an.resid(e);
      r.energy += an.resid(e) * x(e);
    }
  for (PathRow &r : w.rows)
    if (r.watched && !(std::abs(r.lies) >= kAlongPath * std::sqrt(std::abs(r.end * r.energy))))
      r.watched = false;
}

} // namespace

bool pivotsMoved(const Model &m, const Analysis &an, std::int32_t neqns, const PathWatch &w) {
  for (PathRow &r : w.rows) r.moved = 0.0;
  const std::int64_t nd = 6 * std::int64_t{m.cp->numnp};
  for (std::int64_t k = 1; k <= nd; ++k) {
    double &last = w.logPivots[static_cast<std::size_t>(k)];
    if (const std::int32_t e = an.idof(k); e >= 1 && e <= neqns) {
      const double now = std::log(std::abs(an.stiff(an.maxa(e))));
      // A dof free now and not before (or the reverse) counts as moved.
      rowOf(w, nodeOf(k)).moved += std::isnan(last) ? HUGE_VAL : now - last;
      last = now;
    } else {
      if (!std::isnan(last)) rowOf(w, nodeOf(k)).moved = HUGE_VAL;
      last = std::nan("");
    }
  }
  const bool known = w.known;
  w.known = true;
  return known && std::any_of(w.rows.begin(), w.rows.end(),
                              [](const PathRow &r) { return std::abs(r.moved) >= kPivotsMoved; });
}

void firstWorks(const Model &m, const Analysis &an, std::int32_t neqns, const PathWatch &w) {
  std::fill(w.rows.begin(), w.rows.end(), PathRow{});
  for (std::int64_t k = 1; k <= 6 * std::int64_t{m.cp->numnp}; ++k)
    if (const std::int32_t e = an.idof(k); e >= 1 && e <= neqns)
      rowOf(w, nodeOf(k)).first += an.solv(e) * an.resid(e);
}

PathLoss pathLoss(const Model &m, Analysis &an, TakeHistory &take, Workers &workers,
                  std::int32_t neqns, const Pass &pass, const PathWatch &w, Span<double> x) {
  PathLoss out;
  // Each part: the work of the first residual r0 on du (r0 . du), the rise of the work of its
  // forces on du over the increment, du . (r0 - r), and their work at its end, du . fint (the
  // force pass of the converged state left its forces in fint).
  for (PathRow &r : w.rows) r.along = r.rise = r.atEnd = r.end = 0.0;
  for (std::int64_t k = 1; k <= 6 * std::int64_t{m.cp->numnp}; ++k)
    if (const std::int32_t e = an.idof(k); e >= 1 && e <= neqns) {
      PathRow &r = rowOf(w, nodeOf(k));
      r.along += r0(w, e) * an.edvec(e);
      r.rise += (r0(w, e) - an.resid(e)) * an.edvec(e);
      r.atEnd += an.fint(e) * an.edvec(e);
    }
  factoredForms(m, an, neqns, w, x);
  bool any = false;
  for (PathRow &r : w.rows) {
    // Along du the part's stiffness goes from du . K0 du at the start, at least the part of it
    // along du1, (r0 . du)^2 / (r0 . du1), to du . K du at the end.
    r.watched = r.first > 0.0 && cubicFalls(r.along * r.along / r.first, r.end, r.rise);
    any = any || r.watched;
  }
  if (!any) return out;

  // The samples, in order of s: 0 and 1 at the ends, the middle, the quarters and the halvings.
  double s[PathRow::kSamples];
  int n = 0;
  auto watched = [&]() {
    return std::any_of(w.rows.begin(), w.rows.end(), [](const PathRow &r) { return r.watched; });
  };
  // Takes the sample at `at` into place k, the later ones moved up.
  auto sample = [&](double at) {
    int k = n;
    while (k > 0 && s[k - 1] > at) --k;
    for (int j = n; j > k; --j) {
      s[j] = s[j - 1];
      for (PathRow &r : w.rows) r.g[j] = r.g[j - 1];
    }
    ++n;
    s[k] = at;
    ++out.passes;
    if (!workAlong(m, an, take, neqns, pass, w, at, k, x)) {
      for (PathRow &r : w.rows) r.watched = false; // a sample that fails ends the search
      return false;
    }
    if (at > 0.0) alongPath(m, an, workers, neqns, w, at, x);
    return watched();
  };
  // The slope of the work of part r over [s_k, s_k+1], against its rise over the whole increment.
  auto slope = [&](const PathRow &r, int k) {
    return (r.g[k + 1] - r.g[k]) / ((s[k + 1] - s[k]) * std::abs(r.rise));
  };
  bool going = sample(0.5) && sample(0.0) && sample(0.25) && sample(0.75);
  if (going) {
    s[n] = 1.0;
    for (PathRow &r : w.rows) r.g[n] = r.atEnd;
    ++n;
    for (int refined = 0; refined < PathRow::kRefinements && going; ++refined) {
      // The flattest interval of the parts still watched that have not fallen.
      int at = -1;
      double least = HUGE_VAL;
      for (const PathRow &r : w.rows)
        if (r.watched)
          for (int k = 0; k + 1 < n; ++k)
            if (const double q = slope(r, k); q < least) least = q, at = k;
      if (at < 0 || least < 0.0) break;
      going = sample(0.5 * (s[at] + s[at + 1]));
    }
  }
  for (std::size_t p = 1; p < w.rows.size() && !out.lost; ++p) {
    const PathRow &r = w.rows[p];
    if (!r.watched) continue;
    for (int k = 0; k + 1 < n; ++k)
      if (r.g[k + 1] < r.g[k]) {
        out = {true, static_cast<std::int32_t>(p), s[k], s[k + 1], r.g[k], r.g[k + 1], out.passes};
        break;
      }
  }
  return out;
}

} // namespace tamos
