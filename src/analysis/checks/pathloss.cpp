// A limit point that an increment under load control passed within itself: its iteration may jump
// from one stable branch to another (a shallow truss that snaps through) and form no tangent on
// the unstable branch between them. The work of each part's forces on the increment, sampled
// along the increment's path, falls there. And the trend of the iteration's pivots, which says
// where the tangent of a converged increment may have lost its positive definiteness.
#include <algorithm>
#include <cmath>

#include "analysis/checks/checks.hpp"

namespace tamos {

namespace {

// The row of node n's part.
PathRow &rowOf(PathWatch &w, std::int32_t n) {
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

// Whether the slopes of the work at the ends of the increment and its rise differ by more than
// kSlopeSpread (all three above zero, as cubicFalls leaves them).
bool slopesSpread(double start, double end, double rise) {
  const double most = std::max({start, end, rise}), least = std::min({start, end, rise});
  return most > kSlopeSpread * least;
}

// du . K du of each part (du = edvec) from what the pass whose factors the skyline holds kept
// (keptEnds). False where it did not keep them, or they do not give it.
bool keptForms(const Model &m, const Analysis &an, std::int32_t neqns, PathWatch &w) {
  if (!w.slope.formed) return false;
  std::vector<std::int32_t> part(static_cast<std::size_t>(neqns), 0);
  for (std::int32_t n = 1; n <= m.cp->numnp; ++n)
    for (const std::int32_t e : nodeDofs(an.idof, n))
      if (e >= 1 && e <= neqns) part[static_cast<std::size_t>(e - 1)] = w.parts.of(n);
  std::vector<double> ends(w.rows.size(), 0.0);
  if (!keptEnds(w.slope, an.edvec, part, neqns, ends)) return false;
  for (std::size_t k = 0; k < w.rows.size(); ++k) w.rows[k].end = ends[k];
  return true;
}

// du . K du of each part: from what the pass kept (keptForms), or for the factors U^T D U of
// skydcmp in an.stiff the sum of d_i y_i^2 over its equations, y = U du (du = edvec; into y).
void factoredForms(const Model &m, const Analysis &an, std::int32_t neqns, PathWatch &w,
                   Span<double> y) {
  if (keptForms(m, an, neqns, w)) return;
  factorUpper(an.stiff, an.edvec, y, an.maxa, neqns);
  for (std::int32_t n = 1; n <= m.cp->numnp; ++n) {
    PathRow &r = rowOf(w, n);
    for (const std::int32_t e : nodeDofs(an.idof, n))
      if (e >= 1 && e <= neqns) r.end += an.stiff(an.maxa(e)) * y(e) * y(e);
  }
}

// Each part moves along the increment: to s du, or (moving false) stays where the increment
// started.
struct Moving {
  const PathWatch &w;
  Span<const char> parts; // by part, 1 where it moves (empty: every part)
  // The nodes of no part hold no free equation: their enforced displacements always move.
  bool operator()(std::int32_t n) const {
    return parts.empty() || w.parts.of(n) == 0 || parts[w.parts.of(n)] != 0;
  }
};

// The work of each moving part's forces on the increment du = edvec at the state u0 + s du, u0
// the one the increment started from, into its row's sample `at`: du . fint(u0 + s du) over the
// part's free equations, from a force pass without commit (`pass`) at that state (rotations: the
// turn of the increment about its axis, s times its angle); the parts that do not move stay at
// u0. x: scratch of 6 numnp words. False when the force pass fails.
bool workAlong(const Model &m, Analysis &an, TakeHistory &take, std::int32_t neqns,
               const Pass &pass, PathWatch &w, double s, int at, const Moving &moving,
               Span<double> x) {
  const std::int64_t nd = 6 * std::int64_t{m.cp->numnp};
  if (moving.parts.empty()) {
    for (std::int64_t e = 1; e <= nd; ++e) x(e) = s * an.edvec(e);
  } else {
    // The moving parts' equations, free and enforced; the others stay at u0.
    std::fill_n(x.begin(), nd, 0.0);
    for (std::int64_t k = 1; k <= nd; ++k)
      if (const std::int32_t e = an.idof(k); e >= 1 && moving(nodeOf(k))) x(e) = s * an.edvec(e);
  }
  slvdisp(an.ddisp, x, m.coord, m.msnd, an.idof, m.cp->numnp, m.mpctb, m.cp->nummpc, m.mpcnd,
          pass.trace);
  std::fill_n(an.fint.begin(), nd, 0.0);
  std::int32_t ierr = 0;
  sforce(m, an, take, neqns, pass, ierr);
  if (ierr != 0) return false;
  for (std::size_t p = 0; p < w.rows.size(); ++p)
    if (moving.parts.empty() || moving.parts[static_cast<std::int64_t>(p)] != 0)
      w.rows[p].g[at] = 0.0;
  for (std::int64_t k = 1; k <= nd; ++k)
    if (const std::int32_t e = an.idof(k); e >= 1 && e <= neqns && moving(nodeOf(k)))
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
// not is watched no more. A part that did not move in this sample is left as it was (its
// residual, zero in r, leaves the others' alone: the parts share no term of K). resid and x:
// scratch.
void alongPath(const Model &m, Analysis &an, Workers &workers, std::int32_t neqns, PathWatch &w,
               double s, const Moving &moving, Span<double> x) {
  std::fill_n(an.resid.begin(), neqns, 0.0);
  for (std::int64_t k = 1; k <= 6 * std::int64_t{m.cp->numnp}; ++k)
    if (const std::int32_t e = an.idof(k); e >= 1 && e <= neqns && moving(nodeOf(k)))
      an.resid(e) = an.rload(k) - (1.0 - s) * r0(w, e) - an.fint(e);
  std::copy_n(an.resid.begin(), neqns, x.begin());
  redbak(an.stiff, x, an.maxa, neqns, &workers);
  for (PathRow &r : w.rows) r.lies = r.energy = 0.0;
  for (std::int64_t k = 1; k <= 6 * std::int64_t{m.cp->numnp}; ++k)
    if (const std::int32_t e = an.idof(k); e >= 1 && e <= neqns && moving(nodeOf(k))) {
      PathRow &r = rowOf(w, nodeOf(k));
      r.lies += an.edvec(e) * an.resid(e);
      r.energy += an.resid(e) * x(e);
    }
  for (std::size_t p = 0; p < w.rows.size(); ++p) {
    PathRow &r = w.rows[p];
    if (!moving.parts.empty() && moving.parts[static_cast<std::int64_t>(p)] == 0) continue;
    if (r.watched && !(std::abs(r.lies) >= kAlongPath * std::sqrt(std::abs(r.end * r.energy))))
      r.watched = false;
  }
}

// The search's samples, for pathLoss.
class Samples {
public:
  Samples(const Model &m, Analysis &an, TakeHistory &take, Workers &workers, std::int32_t neqns,
          const Pass &pass, PathWatch &w, Span<double> x, int &passes)
      : m_(m), an_(an), take_(take), workers_(workers), neqns_(neqns), pass_(pass), w_(w), x_(x),
        passes_(passes), moves_(w.rows.size(), 0) {}

  double s[PathRow::kSamples] = {};
  int n = 0;

  bool watched() const {
    return std::any_of(w_.rows.begin(), w_.rows.end(), [](const PathRow &r) { return r.watched; });
  }

  // Takes the sample at `at` into place k, the later ones moved up. False when no part is watched
  // any more.
  bool take(double at) {
    int k = n;
    while (k > 0 && s[k - 1] > at) --k;
    for (int j = n; j > k; --j) {
      s[j] = s[j - 1];
      for (PathRow &r : w_.rows) r.g[j] = r.g[j - 1];
    }
    ++n;
    s[k] = at;
    std::vector<std::int32_t> parts;
    for (std::size_t p = 0; p < w_.rows.size(); ++p)
      if (w_.rows[p].watched) parts.push_back(static_cast<std::int32_t>(p));
    // A pass with every part moving that fails: again with the watched parts alone, and so on
    // down to the parts whose own pass fails.
    if (!sampleParts(at, k, parts, true)) retry(at, k, parts);
    return watched();
  }

private:
  // The sample at `at` (place k) with the parts `parts` moving (all: every part). False when its
  // force pass fails.
  bool sampleParts(double at, int k, const std::vector<std::int32_t> &parts, bool all) {
    std::fill(moves_.begin(), moves_.end(), 0);
    for (const std::int32_t p : parts) moves_[static_cast<std::size_t>(p)] = 1;
    const Moving moving{w_, all ? Span<const char>{} : Span<const char>(moves_)};
    ++passes_;
    if (!workAlong(m_, an_, take_, neqns_, pass_, w_, at, k, moving, x_)) return false;
    if (at > 0.0) alongPath(m_, an_, workers_, neqns_, w_, at, moving, x_);
    return true;
  }

  // The sample with the parts `parts` alone moving; where its pass fails, each half of them
  // again, down to one part, which is watched no more where its own pass fails.
  void retry(double at, int k, const std::vector<std::int32_t> &parts) {
    if (parts.empty() || sampleParts(at, k, parts, false)) return;
    if (parts.size() == 1) {
      w_.rows[static_cast<std::size_t>(parts[0])].watched = false;
      return;
    }
    const auto half = parts.begin() + static_cast<std::ptrdiff_t>(parts.size() / 2);
    retry(at, k, std::vector<std::int32_t>(parts.begin(), half));
    retry(at, k, std::vector<std::int32_t>(half, parts.end()));
  }

  const Model &m_;
  Analysis &an_;
  TakeHistory &take_;
  Workers &workers_;
  std::int32_t neqns_;
  const Pass &pass_;
  PathWatch &w_;
  Span<double> x_;
  int &passes_;
  std::vector<char> moves_;
};

} // namespace

void PathWatch::startCase(const Model &m, Span<const std::int32_t> idof, std::int32_t neqns) {
  parts = equationParts(m, idof, neqns);
  rows.assign(static_cast<std::size_t>(parts.count) + 1, PathRow{});
  const std::size_t words = 6 * static_cast<std::size_t>(m.cp->numnp) + 1;
  if (pivots.size() != words) pivots.assign(words, 0.0);
  if (firstResidual.size() != words) firstResidual.assign(words, 0.0);
  // Each case's first increment estimates anew (its loads may be of another pattern).
  bifurcation.made = false;
}

bool pivotsMoved(const Model &m, const Analysis &an, std::int32_t neqns, PathWatch &w) {
  for (PathRow &r : w.rows) r.moved = r.fell = 0.0;
  for (std::int32_t n = 1; n <= m.cp->numnp; ++n) {
    // ln |det| of the node's pivots against the increment before: the log of the product of their
    // ratios (six ratios stay well inside the range of a double), or a dof that is free now and
    // was not before, or the reverse.
    double ratio = 1.0;
    bool changed = false;
    for (std::int64_t k = 6 * std::int64_t{n} - 5; k <= 6 * std::int64_t{n}; ++k) {
      double &last = w.pivots[static_cast<std::size_t>(k)];
      const std::int32_t e = an.idof(k);
      const double now = e >= 1 && e <= neqns ? std::abs(an.stiff(an.maxa(e))) : 0.0;
      if ((now == 0.0) != (last == 0.0))
        changed = true;
      else if (now != 0.0)
        ratio *= now / last;
      last = now;
    }
    if (!changed && ratio == 1.0) continue;
    PathRow &r = rowOf(w, n);
    const double moved = changed ? HUGE_VAL : std::log(ratio);
    r.moved += moved;
    r.fell += changed ? -HUGE_VAL : std::min(moved, 0.0);
  }
  const bool known = w.known;
  w.known = true;
  return known && std::any_of(w.rows.begin(), w.rows.end(), [](const PathRow &r) {
           return std::abs(r.moved) >= kPivotsMoved || r.fell <= -kPivotsFell;
         });
}

bool keptEnds(const PassSlope &p, Span<const double> du, Span<const std::int32_t> part,
              std::int32_t neqns, std::vector<double> &ends) {
  if (!p.formed || std::ssize(p.c) < neqns || std::ssize(p.du0) < neqns ||
      std::ssize(p.kdu0) < neqns || std::ssize(p.r) < neqns)
    return false;
  double dc = 0.0, cc = 0.0;
  for (std::int32_t e = 1; e <= neqns; ++e) {
    const auto i = static_cast<std::size_t>(e - 1);
    dc += (du(e) - p.du0[i]) * p.c[i];
    cc += p.c[i] * p.c[i];
  }
  const double s = cc > 0.0 ? dc / cc : 0.0;
  // Each part's du . K du, and its e . e, c . c and c . r.
  std::vector<double> out(ends.size(), 0.0), sums(3 * ends.size(), 0.0);
  for (std::int32_t e = 1; e <= neqns; ++e) {
    const auto i = static_cast<std::size_t>(e - 1);
    const auto k = static_cast<std::size_t>(part[i]);
    const double added = du(e) - p.du0[i], left = added - s * p.c[i];
    out[k] += (p.du0[i] + 2.0 * added) * p.kdu0[i] + s * (s * p.c[i] + 2.0 * left) * p.r[i];
    sums[3 * k] += left * left;
    sums[3 * k + 1] += p.c[i] * p.c[i];
    sums[3 * k + 2] += p.c[i] * p.r[i];
  }
  for (std::size_t k = 0; k < ends.size(); ++k)
    if (const double *q = &sums[3 * k];
        q[0] != 0.0 && !(q[0] * std::abs(q[2]) <= kSlopeRemainder * std::abs(out[k]) * q[1]))
      return false;
  for (std::size_t k = 0; k < ends.size(); ++k) ends[k] += out[k];
  return true;
}

bool PassSlope::besides(Span<const double> edvec, std::int32_t neqns, std::int64_t nd) {
  const auto words = static_cast<std::size_t>(nd);
  for (std::vector<double> *v : {&du0, &kdu0})
    if (v->size() != words) v->assign(words, 0.0);
  bool moved = false;
  for (std::int32_t e = 1; e <= neqns; ++e) {
    du0[static_cast<std::size_t>(e - 1)] = edvec(e);
    moved = moved || edvec(e) != 0.0;
  }
  std::fill(du0.begin() + neqns, du0.end(), 0.0);
  std::fill(kdu0.begin(), kdu0.end(), 0.0);
  return moved;
}

void PassSlope::solved(Span<const double> cs, Span<const double> rs, std::int32_t neqns,
                       bool constrained) {
  c.assign(cs.begin(), cs.begin() + neqns);
  r.assign(rs.begin(), rs.begin() + neqns);
  formed = !constrained;
}

void firstWorks(const Model &m, const Analysis &an, std::int32_t neqns, PathWatch &w) {
  std::fill(w.rows.begin(), w.rows.end(), PathRow{});
  for (std::int32_t n = 1; n <= m.cp->numnp; ++n) {
    PathRow &r = rowOf(w, n);
    for (const std::int32_t e : nodeDofs(an.idof, n))
      if (e >= 1 && e <= neqns) r.first += an.solv(e) * an.resid(e);
  }
}

PathLoss pathLoss(const Model &m, Analysis &an, TakeHistory &take, Workers &workers,
                  std::int32_t neqns, const Pass &pass, PathWatch &w, Span<double> x) {
  PathLoss out;
  // Each part: the work of the first residual r0 on du (r0 . du), the rise of the work of its
  // forces on du over the increment, du . (r0 - r), and their work at its end, du . fint (the
  // force pass of the converged state left its forces in fint).
  for (PathRow &r : w.rows) r.along = r.rise = r.atEnd = r.end = 0.0;
  for (std::int32_t n = 1; n <= m.cp->numnp; ++n) {
    PathRow &r = rowOf(w, n);
    for (const std::int32_t e : nodeDofs(an.idof, n))
      if (e >= 1 && e <= neqns) {
        r.along += r0(w, e) * an.edvec(e);
        r.rise += (r0(w, e) - an.resid(e)) * an.edvec(e);
        r.atEnd += an.fint(e) * an.edvec(e);
      }
  }
  factoredForms(m, an, neqns, w, x);
  bool any = false;
  for (PathRow &r : w.rows) {
    // Along du the part's stiffness goes from du . K0 du at the start, at least the part of it
    // along du1, (r0 . du)^2 / (r0 . du1), to du . K du at the end.
    const double start = r.along * r.along / r.first;
    r.watched =
        r.first > 0.0 && (cubicFalls(start, r.end, r.rise) || slopesSpread(start, r.end, r.rise));
    any = any || r.watched;
  }
  // Row 0 holds the nodes of no part: nothing to search there.
  w.rows[0].watched = false;
  if (!any) return out;

  // The samples, in order of s: 0 and 1 at the ends, the middle, the quarters and the halvings.
  Samples samples(m, an, take, workers, neqns, pass, w, x, out.passes);
  const double *s = samples.s;
  // The slope of the work of part r over [s_k, s_k+1], against its rise over the whole increment.
  auto slope = [&](const PathRow &r, int k) {
    return (r.g[k + 1] - r.g[k]) / ((s[k + 1] - s[k]) * std::abs(r.rise));
  };
  bool going = samples.take(0.5) && samples.take(0.0) && samples.take(0.25) && samples.take(0.75);
  int &n = samples.n;
  if (going) {
    samples.s[n] = 1.0;
    for (PathRow &r : w.rows) r.g[n] = r.atEnd;
    ++n;
    for (int refined = 0; refined < kPathRefinements && going; ++refined) {
      // The flattest interval of the parts still watched that have not fallen.
      int at = -1;
      double least = HUGE_VAL;
      for (const PathRow &r : w.rows)
        if (r.watched)
          for (int k = 0; k + 1 < n; ++k)
            if (const double q = slope(r, k); q < least) least = q, at = k;
      if (at < 0 || least < 0.0) break;
      going = samples.take(0.5 * (s[at] + s[at + 1]));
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
