// Spring and gap elements: the six-dof linear spring (scal), the nonlinear nodal spring (nspr)
// and the gap.
#include <algorithm>
#include <cmath>

#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "element/element.hpp"
#include "element/linkdof.hpp"
#include "material/material.hpp"

namespace tamos {

namespace {

// Deformation amplitude that drives the nspr curve: the larger of the new deformation and the
// largest one reached.
double nsprAmplitude(double deformation, double du, double largest) {
  return std::max(std::abs(deformation + du), largest);
}

// Column c (1..3) of the nspr curve of a property: its points start after its curve row word.
Span<const double> nsprColumn(Span<const double> nsptb, std::int32_t nsptab,
                              Span<const std::int32_t> ip, int c) {
  return nsptb.sub(static_cast<std::int64_t>(c - 1) * nsptab + ip(PropInt::CurveRow),
                   ip(PropInt::Points));
}

} // namespace

void scalk(Mat<12, 12> &k, Span<const double> rp) {
  k = Mat<12, 12>{};
  Mat<6, 6> s;
  for (int i = 1; i <= 6; ++i) s(i, i) = rp(PropReal::Scal::K1 + i - 1);
  s(2, 6) = s(6, 2) = -rp(PropReal::Scal::Couple26);
  s(3, 5) = s(5, 3) = rp(PropReal::Scal::Couple35);
  for (int j = 1; j <= 6; ++j)
    for (int i = 1; i <= 6; ++i) {
      k(i, j) = k(i + 6, j + 6) = s(i, j);
      k(i, j + 6) = k(i + 6, j) = -s(i, j);
    }
}

void nsprk(Mat<12, 12> &k, Span<const std::int32_t> ip, Span<const double> rp, const SpringState &c,
           std::int32_t nsptab, Span<const double> nsptb, Span<const double> ul) {
  const std::int32_t d = linkDof(ip);
  if (d == 0) return;
  const double x = nsprAmplitude(c.deformation, linkDelta(ul, d), c.largest);
  const double f = nsprlaw(1, ip(PropInt::Points), nsprColumn(nsptb, nsptab, ip, 1),
                           nsprColumn(nsptb, nsptab, ip, 2), x);
  double kv = rp(PropReal::Nspr::Stiffness) * f;
  if (c.state(SpringWord::Nspr::TrialBranch) == 0)
    kv *= rp(PropReal::Nspr::Ratio); // the elastic branch
  placeOneDof(k, d, kv);
}

void nsprf(Span<double> fl, Span<const std::int32_t> ip, Span<const double> rp, std::int32_t nsptab,
           Span<const double> nsptb, Span<const double> ul, const SpringState &c, SpringState &t) {
  using S = SpringWord::Nspr;
  const std::int32_t d = linkDof(ip);
  if (d == 0) {
    for (std::int64_t i = 1; i <= 12; ++i) fl(i) = 0.0;
    t.deformation = c.deformation + 0.0;
    t.state(S::Branch) = c.state(S::TrialBranch);
    return;
  }
  const double du = linkDelta(ul, d);
  const double d0 = c.deformation, f0 = c.force;
  const double a = nsprAmplitude(d0, du, c.largest);
  const Span<const double> amp = nsprColumn(nsptb, nsptab, ip, 1);
  const std::int32_t n = ip(PropInt::Points);
  const double f1 = nsprlaw(1, n, amp, nsprColumn(nsptb, nsptab, ip, 3), a);
  const double f2 = nsprlaw(1, n, amp, nsprColumn(nsptb, nsptab, ip, 2), a);
  const double strength = rp(PropReal::Nspr::Strength) * f1,
               k2 = rp(PropReal::Nspr::Stiffness) * f2, k1 = rp(PropReal::Nspr::Ratio) * k2;
  // The law steps from the committed state: the branch of the last commit (word 2), not the
  // trial branch (word 1) that an earlier pass of this increment left for the stiffness.
  std::int32_t s = c.state(S::Branch);
  double f = 0.0;
  if (k2 == 0.0) {
    // Both slopes vanish (beyond the end of the curve, or a curve value of 0): the spring
    // carries nothing.
    f = 0.0;
    s = 0;
  } else if (k1 == k2) {
    // Equal slopes (a ratio p3 of 1) leave no yield range: the spring stays linear.
    f = f0 + k1 * du;
    s = 0;
  } else {
    const double cs = k1 * strength / (k1 - k2);
    const double fu = strength + (k1 * d0 + strength - f0) * k2 / (k1 - k2);
    const double fl0 = fu - 2 * cs;
    const double ft = f0 + k1 * du;
    if (s == 1) {
      if (du < 0) {
        f = ft;
        s = 0;
      } else {
        f = fu + k2 * du;
      }
    } else if (s == -1) {
      if (du > 0) {
        f = ft;
        s = 0;
      } else {
        f = fl0 + k2 * du;
      }
    } else if (ft >= fu) {
      s = 1;
      f = fu + (k2 / k1) * (ft - fu);
    } else if (ft <= fl0) {
      s = -1;
      f = fl0 + (k2 / k1) * (ft - fl0);
    } else {
      f = ft;
      s = 0;
    }
  }
  oneDofForces(fl, d, f);
  t.largest = a;
  t.deformation = d0 + du;
  t.force = f;
  t.state(S::TrialBranch) = s;
  t.state(S::Branch) = s;
}

void gapk(Mat<12, 12> &k, Span<const double> rp, std::int32_t igsta) {
  if (igsta != 0) placeOneDof(k, 1, rp(PropReal::Gap::Stiffness));
}

void gapf(Span<double> fl, Span<const double> rp, Span<const double> ul, Span<const double> elfor,
          const GapState &c, GapState &t, std::int32_t id, Trace tr) {
  const double g = rp(PropReal::Gap::Distance), kv = rp(PropReal::Gap::Stiffness);
  const double du = ul(7) - ul(1);
  const double gapst = c.distance, dn = gapst + du;
  double f = 0.0;
  std::int32_t s = 0;
  if (dn <= g) {
    s = 1;
    // Closing from open: the overlap times k; staying closed: the committed force plus k times
    // the shortening.
    f = gapst > g ? (g - dn) * kv : elfor(1) - kv * du;
  }
  for (std::int64_t i = 1; i <= 12; ++i) fl(i) = 0.0;
  fl(1) = f;
  fl(7) = -f;
  t.closed = s;
  t.distance = dn;
  if (tr.at(1)) {
    static const Format line("(' ielem=',i10,'  status=',i2,' gap length=',1p,e12.5)");
    fput(listing(), line, id, s, dn);
  }
}

} // namespace tamos
