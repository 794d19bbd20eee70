// Axial member: one local degree of freedom d with a bilinear law whose elastic range [l, u] of
// width 2 sy moves with the stress each time a limit is passed; beyond a limit the stress
// follows the slope E2.
//
// Property: the dof d, and the reals E, E2, area A and sy (PropReal::Extr).
// Spring row: nshis 1 total strain, 2 stress, 3 upper limit u, 4 lower limit l (0 stands for
// +sy and -sy), 5 slope word; insta 1 committed state (0 inside the range, -1 last passed the
// upper limit, 1 the lower one), 2 the state of the last force pass.
//
// A commit pass keeps the limits and the state and resets the stress to zero: every load
// increment starts from zero stress, and a commit pass adds no force of the member.
#include <cmath>

#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "element/element.hpp"

namespace tamos {

namespace {

// A dof word outside 1 to 6 names no dof of the element: reported once, the analysis ends with
// the element fault -4.
std::int32_t badDof(ElementFault &fault, std::int32_t id, std::int32_t dof) {
  if (fault.any()) return 1;
  static const Format fmt("(' ** error ** element id=',i8,': axial member acts on dof',i11,"
                          "', not 1 to 6; error code=',i4)");
  fput(listing(), fmt, id, dof, code(TermCode::degenerateElement));
  fput(screen(), fmt, id, dof, code(TermCode::degenerateElement));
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
                   Span<const std::int32_t> insta, Span<double> nshis, std::int32_t iter,
                   std::int32_t id, ElementFault &fault) {
  const std::int32_t d = ip(PropInt::Direction);
  if (d < 1 || d > 6) return badDof(fault, id, d);
  const double e = rp(PropReal::Extr::Modulus);
  const double c = nshis(5);
  if (c <= 0) nshis(5) = e;
  double m = e;
  if (iter >= 2) {
    if (insta(2) != insta(1))
      m = insta(2) != 0 ? c : e;
    else
      m = c > 0 ? c : e;
  }
  const double kk = rp(PropReal::Extr::Area) * m / len;
  k(d, d) = k(d + 6, d + 6) = kk;
  k(d, d + 6) = k(d + 6, d) = -kk;
  return 0;
}

std::int32_t extrfor(Span<double> f, Span<double> elfor, Span<double> nshis,
                     Span<std::int32_t> insta, Span<const double> rp, Span<const std::int32_t> ip,
                     Span<const double> du, double len, std::int32_t commit, std::int32_t id,
                     ElementFault &fault) {
  for (int i = 0; i < 12; ++i) f[i] = 0.0;
  const std::int32_t d = ip(PropInt::Direction);
  if (d < 1 || d > 6) return badDof(fault, id, d);
  const double e = rp(PropReal::Extr::Modulus), e2 = rp(PropReal::Extr::Modulus2),
               area = rp(PropReal::Extr::Area), sy = rp(PropReal::Extr::Yield);
  const double de = (du(d + 6) - du(d)) / len;

  double u = nshis(3) == 0.0 ? sy : nshis(3);
  double l = nshis(4) == 0.0 ? -sy : nshis(4);
  double slope = nshis(5);
  if (slope <= 0) {
    slope = e;
    nshis(5) = e;
  }

  const double s = nshis(2);
  const std::int32_t q = insta(1);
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

  insta(2) = qn;
  const double force = area * sn;
  f(d) = -force;
  f(d + 6) = force;

  if (commit > 0) {
    nshis(1) += de;
    nshis(3) = u;
    nshis(4) = l;
    insta(1) = qn;
    nshis(2) = 0.0;
    nshis(5) = 0.0;
    f(d) = -0.0;
    f(d + 6) = 0.0;
    for (int i = 0; i < 12; ++i) elfor[i] = f[i];
  }
  return 0;
}

} // namespace tamos
