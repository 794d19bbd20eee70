// Rubber bearing (nsp2, element type 4): stiffness and end forces through the bearing law.
#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "element/element.hpp"
#include "material/material.hpp"

namespace tamos {

namespace {

// The integer codes of the bearing's kind, grade and unit words: the integer part of the word
// + 0.1 (single precision).
struct BearingCodes {
  std::int32_t kind, grade, unit;
};

// Adds the single-precision 0.1 before truncating, so a stored 2.9999 becomes 3 rather than 2,
// while 3.0 stays 3.
BearingCodes codesOf(Span<const double> rp) {
  constexpr double bias = static_cast<double>(0.1f);
  using W = PropReal::Nsp2;
  return {static_cast<std::int32_t>(rp(W::Kind) + bias),
          static_cast<std::int32_t>(rp(W::Grade) + bias),
          static_cast<std::int32_t>(rp(W::Unit) + bias)};
}

} // namespace

// Steps the bearing law from the committed state on local copies and keeps only its tangent kk;
// the stepped state is dropped, so a stiffness pass leaves the spring row unchanged.
void nsp2stf(Mat<12, 12> &k, Span<const std::int32_t> ip, Span<const double> rp,
             const SpringState &c, Span<const double> ul) {
  using S = SpringWord::Bearing;
  const std::int32_t d = ip(PropInt::Direction);
  // Deformation is the second end's movement minus the first's along direction d; for d = 2 it is
  // ul(8) - ul(2).
  const double du = ul(d + 6) - ul(d);
  const BearingCodes bc = codesOf(rp);
  std::int32_t s = c.state(S::Code);
  double u0 = c.deformation, f = c.force, umax = c.largest, x1 = c.his(S::Branch1),
         x2 = c.his(S::Branch2), kk = 0.0;
  bearlaw(bc.kind, bc.grade, bc.unit, rp(PropReal::Nsp2::Thickness), rp(PropReal::Nsp2::Area), du,
          kk, s, u0, f, umax, x1, x2);
  // Only the four terms coupling the two ends along d are written; the rest of k keeps what the
  // caller put there.
  k(d, d) = k(d + 6, d + 6) = kk;
  k(d, d + 6) = k(d + 6, d) = -kk;
}

BearingStep nsp2f(Span<double> f, Span<const std::int32_t> ip, Span<const double> rp,
                  Span<const double> ul, const SpringState &c, SpringState &t) {
  using S = SpringWord::Bearing;
  const std::int32_t d = ip(PropInt::Direction);
  // step.u starts at the committed deformation and the law advances it; step.ek receives the
  // tangent for nsp2Committed to print.
  BearingStep step{.du = ul(d + 6) - ul(d), .u = c.deformation};
  const BearingCodes bc = codesOf(rp);
  std::int32_t s = c.state(S::Code);
  double force = c.force, m = c.largest, h1 = c.his(S::Branch1), h2 = c.his(S::Branch2);
  bearlaw(bc.kind, bc.grade, bc.unit, rp(PropReal::Nsp2::Thickness), rp(PropReal::Nsp2::Area),
          step.du, step.ek, s, step.u, force, m, h1, h2);
  for (int i = 1; i <= 12; ++i) f(i) = 0.0;
  f(d) = -force;
  f(d + 6) = force;
  t.his(S::Branch1) = h1;
  t.his(S::Branch2) = h2;
  t.largest = m;
  // The trial deformation is rebuilt as committed plus du, independent of the value the law left
  // in step.u.
  t.deformation = c.deformation + step.du;
  t.force = force;
  t.state(S::Code) = s;
  return step;
}

void nsp2Committed(const SpringState &t, const BearingStep &step) {
  using S = SpringWord::Bearing;
  static const Format state("('--QUIT:',6x,'KST=',i3,7x,'EK=',f10.3)");
  static const Format values("(6x,'DD=',f8.3,5x,'DP=',f8.3,5x,'dy1=',f8.3,4x,'DY2=',f8.3,3x,"
                             "'DMAX=',f8.3,2x,'FP=',e11.4)");
  fput(listing(), state, t.state(S::Code), step.ek);
  fput(listing(), values, step.du, step.u, t.his(S::Branch1), t.his(S::Branch2), t.largest,
       t.force);
}

} // namespace tamos
