// Axial member: one local degree of freedom d with a bilinear law whose elastic range [l, u] of
// width 2 sy moves with the stress each time a limit is passed; beyond a limit the stress
// follows the slope E2.
//
// Property: the dof d, and the reals E, E2, area A and sy (PropReal::Extr).
// Spring row: the words SpringWord::Axial names (strain, stress, limits, slope word, state).
//
// A commit keeps the limits and the state and resets the stress to zero: every load increment
// starts from zero stress, and a commit pass adds no force of the member (extrCommitted).
#include <cmath>

#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "element/element.hpp"
#include "element/linkdof.hpp"

namespace tamos {

namespace {

// A dof word outside 1 to 6 names no dof of the element: reported once, the analysis ends with
// the element fault -4.
std::int32_t badDof(ElementFault &fault, std::int32_t id, std::int32_t dof) {
  if (fault.any()) return 1;
  static const Format fmt("(' ** error ** element id=',i8,': axial member acts on dof',i11,"
                          "', not 1 to 6; error code=',i4)");
  fput(screenAndListing(), fmt, id, dof, code(TermCode::degenerateElement));
  fault.note(code(TermCode::degenerateElement));
  return 1;
}

// The stress reached beyond a limit: the limit plus E2 over the share |over| / |rise| of the
// strain increment de that lies beyond it. A step that raises no stress (de or its modulus 0)
// counts whole.
double beyond(double limit, double e2, double over, double rise, double de) {
  const double share = rise == 0.0 ? 1.0 : std::abs(over) / std::abs(rise);
  return limit + e2 * share * de;
}

} // namespace

std::int32_t extrk(Mat<12, 12> &k, double len, Span<const std::int32_t> ip, Span<const double> rp,
                   const SpringState &st, std::int32_t iter, std::int32_t id, ElementFault &fault) {
  using S = SpringWord::Axial;
  const std::int32_t d = ip(PropInt::Direction);
  if (d < 1 || d > 6) return badDof(fault, id, d);
  const double e = rp(PropReal::Extr::Modulus);
  const double c = st.his(S::Slope);
  const std::int32_t q = st.state(S::Branch), qt = st.state(S::TrialBranch);
  double m = e;
  if (iter >= 2) {
    if (qt != q)
      m = qt != 0 ? c : e;
    else
      m = c > 0 ? c : e;
  }
  const double kk = rp(PropReal::Extr::Area) * m / len;
  k(d, d) = k(d + 6, d + 6) = kk;
  k(d, d + 6) = k(d + 6, d) = -kk;
  return 0;
}

std::int32_t extrfor(Span<double> f, Span<const double> rp, Span<const std::int32_t> ip,
                     Span<const double> du, double len, const SpringState &c, SpringState &t,
                     std::int32_t id, ElementFault &fault) {
  using S = SpringWord::Axial;
  for (int i = 0; i < 12; ++i) f[i] = 0.0;
  const std::int32_t d = ip(PropInt::Direction);
  if (d < 1 || d > 6) return badDof(fault, id, d);
  const double e = rp(PropReal::Extr::Modulus), e2 = rp(PropReal::Extr::Modulus2),
               area = rp(PropReal::Extr::Area), sy = rp(PropReal::Extr::Yield);
  const double de = (du(d + 6) - du(d)) / len;

  double u = c.his(S::Upper) == 0.0 ? sy : c.his(S::Upper);
  double l = c.his(S::Lower) == 0.0 ? -sy : c.his(S::Lower);
  const double slope = c.his(S::Slope) <= 0 ? e : c.his(S::Slope);

  const double s = c.his(S::Stress);
  const std::int32_t q = c.state(S::Branch);
  const double se = s + e * de;
  double sn = 0;
  std::int32_t qn = 0;
  auto upper = [&](double value) { // the upper limit passed
    sn = value;
    u = sn;
    l = sn - 2 * sy;
    qn = -1;
  };
  auto lower = [&](double value) { // the lower limit passed
    sn = value;
    l = sn;
    u = sn + 2 * sy;
    qn = 1;
  };
  auto inside = [&](double value) {
    sn = value;
    qn = 0;
  };
  if (q == 0) {
    const double st = s + slope * de;
    if (st > u)
      upper(beyond(u, e2, st - u, slope * de, de));
    else if (l > st)
      lower(beyond(l, e2, st - l, slope * de, de));
    else
      inside(st);
  } else if (q < 0) {
    if (de > 0)
      upper(s + slope * de);
    else if (l > se)
      lower(beyond(l, e2, se - l, e * de, de));
    else
      inside(se);
  } else {
    if (de < 0)
      lower(s + slope * de);
    else if (se > u)
      upper(beyond(u, e2, se - u, e * de, de));
    else
      inside(se);
  }

  const double force = area * sn;
  f(d) = -force;
  f(d + 6) = force;
  t.state(S::TrialBranch) = qn;
  t.state(S::Branch) = qn;
  t.his(S::Strain) = c.his(S::Strain) + de;
  t.his(S::Stress) = sn;
  t.his(S::Upper) = u;
  t.his(S::Lower) = l;
  t.his(S::Slope) = slope;
  return 0;
}

void extrCommit(SpringState &t, Span<double> f, Span<const std::int32_t> ip) {
  t.his(SpringWord::Axial::Stress) = 0.0;
  t.his(SpringWord::Axial::Slope) = 0.0;
  oneDofForces(f, ip(PropInt::Direction), 0.0);
}

} // namespace tamos
