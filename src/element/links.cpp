// One-dof link elements: the links with play (pcca, pivo), the origin-oriented multi-linear link
// (oons), the link with sliding after its outer corner (dans) and the take link.
#include <cmath>

#include "common/units.hpp"
#include "element/element.hpp"
#include "element/linkdof.hpp"
#include "material/material.hpp"

namespace tamos {

namespace {

// The share of a step beyond a limit: x (over / rise), 0 for a step that changes nothing.
double part(double x, double over, double rise) {
  return rise == 0.0 ? 0.0 : x * over / rise;
}

double sign(double v) {
  return v >= 0 ? 1.0 : -1.0;
}

using LawWord = SpringWord::Law;

// The committed state of a link law in its spring row.
LinkState rowState(const SpringState &c) {
  return LinkState{.s = c.state(LawWord::Code),
                   .u = c.deformation,
                   .f = c.force,
                   .x1 = c.his(LawWord::X1),
                   .x2 = c.his(LawWord::X2)};
}

// The trial state st of a link law as the words of its spring row.
void trialState(const LinkState &st, SpringState &t) {
  t.state(LawWord::Code) = st.s;
  t.deformation = st.u;
  t.force = st.f;
  t.his(LawWord::X1) = st.x1;
  t.his(LawWord::X2) = st.x2;
}

// One step of the take law the property selects; k its tangent.
void takeStep(const TakeLink &c, double du, double &k, LinkState &st, TakeHistory &take,
              std::int32_t row) {
  switch (c.law) {
  case 2:
    takelw3(c, du, k, st, take, row);
    break;
  case 3:
    takelw2(c, du, k, st);
    break;
  default:
    takelw1(c, du, k, st);
    break;
  }
}

// A steps limit for the branch walks of the oons and dans laws: a sound step changes branch a
// few times at most; degenerate data stops the walk there.
constexpr int kMaxBranches = 64;

} // namespace

// ---- stiffness

void pccastf(Mat<12, 12> &k, Span<const std::int32_t> ip, Span<const double> rp,
             const SpringState &c, Span<const double> ul) {
  const std::int32_t d = linkDof(ip);
  if (d == 0) return;
  double kv = 0;
  LinkState st = rowState(c);
  pccalaw(playLink(rp), linkDelta(ul, d), kv, st, listing());
  placeOneDof(k, d, kv);
}

void pivostf(Mat<12, 12> &k, Span<const std::int32_t> ip, Span<const double> rp,
             const SpringState &c, Span<const double> ul) {
  const std::int32_t d = linkDof(ip);
  if (d == 0) return;
  double kv = 0;
  LinkState st = rowState(c);
  pivolaw(playLink(rp), linkDelta(ul, d), kv, st);
  placeOneDof(k, d, kv);
}

void oonsstf(Mat<12, 12> &k, Span<const std::int32_t> ip, Span<const double> rp,
             const SpringState &c, std::int32_t iter) {
  const std::int32_t d = linkDof(ip);
  if (d == 0) return;
  using S = SpringWord::Oons;
  const std::int32_t s = iter < 2 ? c.state(S::Branch) : c.state(S::TrialBranch);
  using W = PropReal::Oons;
  const double d1 = rp(W::D1), f1 = rp(W::F1), d2 = rp(W::D2), f2 = rp(W::F2), d3 = rp(W::D3),
               f3 = rp(W::F3);
  double kv = 0;
  switch (s) {
  case 0:
    kv = f1 / d1;
    break;
  case 1:
    kv = (f2 - f1) / (d2 - d1);
    break;
  case 2:
    kv = (f3 - f2) / (d3 - d2);
    break;
  default: // the secant to the reversal point; a link that never reversed has the first slope
    kv = c.his(S::ReversalDef) == 0.0 ? f1 / d1 : c.his(S::ReversalForce) / c.his(S::ReversalDef);
    break;
  }
  placeOneDof(k, d, kv);
}

void dansstf(Mat<12, 12> &k, Span<const std::int32_t> ip, Span<const double> rp,
             const SpringState &c, std::int32_t iter) {
  const std::int32_t d = linkDof(ip);
  if (d == 0) return;
  using W = PropReal::Dans;
  const double p1 = rp(W::P1), p2 = rp(W::P2), p3 = rp(W::P3), p4 = rp(W::P4);
  const double k0 = p2 / p1, k1 = (p4 - p2) / (p3 - p1);
  double kv = k1;
  if (iter > 1) {
    switch (c.state(SpringWord::Dans::TrialBranch)) {
    case 0:
      kv = k0;
      break;
    case 1:
    case 4:
      kv = k1;
      break;
    case 2:
      kv = rp(W::K3);
      break;
    default: // 3, sliding: the force stays at the sliding force; and any state outside 0 to 4
      kv = 0.0;
      break;
    }
  }
  placeOneDof(k, d, kv);
}

void takek(Mat<12, 12> &k, Span<const std::int32_t> ip, Span<const double> rp, const SpringState &c,
           Span<const double> ul, TakeHistory &take, std::int32_t row) {
  const std::int32_t d = linkDof(ip);
  if (d == 0) return;
  double kv = 0;
  LinkState st = rowState(c);
  const TakeLink law = takeLink(rp);
  // The tangent of the law the force follows, stepped on a copy of the committed state; the
  // piecewise-linear law without its operator pause.
  if (law.law == 3)
    takelw2Step(law, linkDelta(ul, d), kv, st);
  else
    takeStep(law, linkDelta(ul, d), kv, st, take, row);
  placeOneDof(k, d, kv);
}

void takeElastic(Mat<12, 12> &k, Span<const std::int32_t> ip, Span<const double> rp) {
  const std::int32_t d = linkDof(ip);
  if (d == 0) return;
  const TakeLink c = takeLink(rp);
  placeOneDof(k, d, c.law == 3 ? (c.p1 - c.n1) / (c.d1 - c.e1) : c.fy / c.dy);
}

// ---- forces

void pccafor(Span<double> fl, Span<const std::int32_t> ip, Span<const double> rp,
             Span<const double> ul, const SpringState &c, SpringState &t) {
  const std::int32_t d = linkDof(ip);
  if (d == 0) {
    oneDofForces(fl, 1, 0.0);
    return;
  }
  double kv = 0;
  LinkState st = rowState(c);
  pccalaw(playLink(rp), linkDelta(ul, d), kv, st, listing());
  oneDofForces(fl, d, st.f);
  trialState(st, t);
}

void pivofor(Span<double> fl, Span<const std::int32_t> ip, Span<const double> rp,
             Span<const double> ul, const SpringState &c, SpringState &t) {
  const std::int32_t d = linkDof(ip);
  if (d == 0) {
    oneDofForces(fl, 1, 0.0);
    return;
  }
  double kv = 0;
  LinkState st = rowState(c);
  pivolaw(playLink(rp), linkDelta(ul, d), kv, st);
  oneDofForces(fl, d, st.f);
  trialState(st, t);
}

void oonsfor(Span<double> fl, Span<const std::int32_t> ip, Span<const double> rp,
             Span<const double> ul, const SpringState &c, SpringState &t) {
  const std::int32_t d = linkDof(ip);
  if (d == 0) {
    oneDofForces(fl, 1, 0.0);
    return;
  }
  using W = PropReal::Oons;
  const double d1 = rp(W::D1), f1 = rp(W::F1), d2 = rp(W::D2), f2 = rp(W::F2), d3 = rp(W::D3),
               f3 = rp(W::F3);
  const double k0 = f1 / d1, k1 = (f2 - f1) / (d2 - d1), k2 = (f3 - f2) / (d3 - d2);
  using S = SpringWord::Oons;
  double f = c.his(S::Force), x = c.his(S::Deformation), xm = c.his(S::ReversalDef),
         fm = c.his(S::ReversalForce);
  double delta = linkDelta(ul, d);
  const std::int32_t s = c.state(S::Branch);
  // Slope of the secant through the origin and (xa, fa); the first slope at the origin itself.
  auto secant = [k0](double fa, double xa) { return xa == 0.0 ? k0 : fa / xa; };

  // Walk the branches: x is where the part of the step still to apply (delta) starts.
  enum Branch { origin, first, second, toOrigin, reversal, done };
  Branch at = s == 0 ? origin : s == 1 ? first : s == 2 ? second : s == 3 ? toOrigin : done;
  std::int32_t sNew = 0; // also the result for a state outside 0 to 3 (force unchanged)
  for (int step = 0; at != done; ++step) {
    if (step == kMaxBranches) {
      sNew = s;
      break;
    }
    switch (at) {
    case origin: {
      const double df = k0 * delta;
      f += df;
      if (f >= f1 || f <= -f1) {
        const double lim = f >= f1 ? f1 : -f1;
        delta = part(delta, f - lim, df);
        f = lim;
        x = lim > 0 ? d1 : -d1;
        at = first;
      } else {
        sNew = 0;
        at = done;
      }
      break;
    }
    case first: {
      if (f * delta < 0) {
        at = reversal;
        break;
      }
      const double fu = f + k1 * delta;
      if (std::abs(fu) <= f2) {
        f = fu;
        sNew = 1;
        at = done;
      } else {
        // Past the second corner: the part of the step beyond it goes on along branch 2.
        const double lim = f2 * sign(fu);
        delta = part(delta, fu - lim, fu - f);
        f = lim;
        x = d2 * sign(x);
        at = second;
      }
      break;
    }
    case second:
      if (f * delta < 0) {
        at = reversal;
      } else {
        f += k2 * delta;
        sNew = 2;
        at = done;
      }
      break;
    case toOrigin: {
      const double df = secant(fm, xm) * delta;
      const double fu = f + df;
      if (fm * fu <= 0) {
        // Through zero force: the rest of the step starts on branch 0 from the origin.
        delta = part(delta, fu, df);
        x = 0.0;
        f = 0.0;
        at = origin;
      } else if (std::abs(fu) <= std::abs(fm)) {
        f = fu;
        sNew = 3;
        at = done;
      } else {
        // Back on the skeleton at the reversal point.
        x = xm;
        delta = part(delta, fu - fm, df);
        f = fm;
        at = std::abs(fm) <= f2 ? first : second;
      }
      break;
    }
    case reversal: {
      xm = x;
      fm = f;
      const double df = secant(f, x) * delta;
      const double fu = f + df;
      if (fu * fm > 0) {
        f = fu;
        sNew = 3;
        at = done;
      } else {
        // Through zero force along the secant: the rest of the step goes on on branch 0, in
        // proportion to the overshoot as on the secant branch.
        delta = part(delta, fu, df);
        x = 0.0;
        f = 0.0;
        at = origin;
      }
      break;
    }
    case done:
      break;
    }
  }

  oneDofForces(fl, d, f);
  t.state(S::Branch) = sNew;
  t.state(S::TrialBranch) = sNew;
  t.his(S::Deformation) = x + delta;
  t.his(S::Force) = f;
  t.his(S::ReversalDef) = xm;
  t.his(S::ReversalForce) = fm;
}

void takefor(Span<double> fl, Span<const std::int32_t> ip, Span<const double> rp,
             Span<const double> ul, const SpringState &c, SpringState &t, TakeHistory &take,
             std::int32_t row) {
  const std::int32_t d = linkDof(ip);
  if (d == 0) {
    oneDofForces(fl, 1, 0.0);
    return;
  }
  double kv = 0;
  LinkState st = rowState(c);
  takeStep(takeLink(rp), linkDelta(ul, d), kv, st, take, row);
  oneDofForces(fl, d, st.f);
  trialState(st, t);
}

void dansf(Span<double> fl, Span<const std::int32_t> ip, Span<const double> rp,
           Span<const double> ul, const SpringState &c, SpringState &t) {
  const std::int32_t d = linkDof(ip);
  if (d == 0) {
    oneDofForces(fl, 1, 0.0);
    return;
  }
  using W = PropReal::Dans;
  const double p1 = rp(W::P1), p2 = rp(W::P2), p3 = rp(W::P3), p4 = rp(W::P4);
  const double k1 = p2 / p1, k2 = (p4 - p2) / (p3 - p1), k3 = rp(W::K3), fs = rp(W::Fs);
  double x = linkDelta(ul, d); // the part of the step still to apply
  using S = SpringWord::Dans;
  double dd = c.his(S::Deformation), f = c.his(S::Force);
  const std::int32_t s = c.state(S::Branch);
  std::int32_t g = c.state(S::Corner);
  std::int32_t sNew = 0;

  enum Step { skeleton, hysteretic, sliding, third, done };
  Step at = hysteretic;
  if (g == 0 && s == 0) {
    // Elastic start.
    const double de = k1 * x;
    f += de;
    if (f >= p2 || f <= -p2) {
      const double lim = f >= p2 ? p2 : -p2;
      x = part(x, f - lim, de);
      f = lim;
      dd = lim > 0 ? p1 : -p1;
      at = skeleton;
    } else {
      sNew = 0;
      dd += x;
      at = done;
    }
  } else if (g == 0 && s == 1) {
    at = skeleton;
  }

  for (int step = 0; at != done; ++step) {
    if (step == kMaxBranches) {
      sNew = s;
      dd += x;
      break;
    }
    switch (at) {
    case skeleton: {
      // Second branch; before the outer corner the element moves along the same trilinear
      // curve in both directions.
      const double sg = f >= 0 ? 1.0 : -1.0;
      const double dk = k2 * x;
      f += dk;
      if (sg * f >= p4) {
        x = part(x, f - sg * p4, dk);
        f = sg * p4;
        dd = sg * p3;
        g = sg > 0 ? 1 : -1;
        at = third;
        break;
      }
      if (sg * f >= p2) {
        sNew = 1;
        dd += x;
        at = done;
        break;
      }
      // Back below the first corner: the rest of the step is elastic.
      x = part(x, f - sg * p2, dk);
      f = sg * p2;
      dd = sg * p1;
      const double de = k1 * x;
      f += de;
      if (f >= p2 || f <= -p2) {
        const double lim = f >= p2 ? p2 : -p2;
        x = part(x, f - lim, de);
        f = lim;
        dd = lim > 0 ? p1 : -p1;
      } else {
        sNew = 0;
        dd += x;
        at = done;
      }
      break;
    }
    case hysteretic:
      // After the outer corner has been passed once (g = +-1).
      switch (s) {
      case 2:
        at = third;
        break;
      case 1: {
        dd += x;
        f += k2 * x;
        const double t = dd * g, dl = p3 - (fs + p4) / k2;
        if (t >= p3) {
          sNew = 2;
          f = p4 * g + k3 * (dd - p3 * g);
        } else if (t <= dl) {
          sNew = 3;
          f = -fs * g;
        } else {
          sNew = 1;
        }
        at = done;
        break;
      }
      case 3:
        at = sliding;
        break;
      case 4: { // sticking inside the band |F| < Fs
        const double dk = k2 * x;
        f += dk;
        if (std::abs(f) < fs) {
          sNew = 4;
          dd += x;
          at = done;
        } else {
          const double lim = fs * sign(f);
          const double q = part(1.0, f - lim, dk);
          dd += (1 - q) * x;
          x = q * x;
          f = lim;
          at = sliding;
        }
        break;
      }
      default:
        sNew = 0;
        dd += x;
        at = done;
        break;
      }
      break;
    case sliding: {
      if (x * f >= 0) {
        sNew = 3;
        dd += x;
        at = done;
        break;
      }
      // Reversal: sticking, or through the band to the opposite sliding force.
      const double dk = k2 * x;
      f += dk;
      if (std::abs(f) < fs) {
        sNew = 4;
        dd += x;
        at = done;
      } else {
        const double lim = fs * sign(f);
        const double q = part(1.0, f - lim, dk);
        dd += (1 - q) * x;
        x = q * x;
        f = lim;
      }
      break;
    }
    case third: {
      // A step along the force goes on on the third branch; a step against it unloads, even one
      // long enough to carry the branch's own line through zero force.
      const bool along = x * f >= 0;
      f += k3 * x;
      if (along) {
        sNew = 2;
        dd += x;
      } else {
        const double sg = dd >= 0 ? 1.0 : -1.0;
        dd += x;
        if (sg * dd >= p3) {
          sNew = 2;
        } else if (sg * dd <= p3 - (fs + p4) / k2) {
          sNew = 3;
          f = -fs * sg;
        } else {
          sNew = 1;
          f = p4 * sg + k2 * (dd - p3 * sg);
        }
      }
      at = done;
      break;
    }
    case done:
      break;
    }
  }

  oneDofForces(fl, d, f);
  t.state(S::TrialBranch) = sNew;
  t.state(S::Branch) = sNew;
  t.state(S::Corner) = g;
  t.his(S::Deformation) = dd;
  t.his(S::Force) = f;
}

} // namespace tamos
