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

BearingCodes codesOf(Span<const double> rp) {
  constexpr double bias = static_cast<double>(0.1f);
  using W = PropReal::Nsp2;
  return {static_cast<std::int32_t>(rp(W::Kind) + bias),
          static_cast<std::int32_t>(rp(W::Grade) + bias),
          static_cast<std::int32_t>(rp(W::Unit) + bias)};
}

} // namespace

void nsp2stf(Mat<12, 12> &k, Span<const std::int32_t> ip, Span<const double> rp, double nsst2,
             double nsst3, double nsst1, Span<const std::int32_t> insta, Span<const double> nshis,
             Span<const double> ul) {
  const std::int32_t d = ip(PropInt::Direction);
  const double du = ul(d + 6) - ul(d);
  const BearingCodes c = codesOf(rp);
  std::int32_t s = insta(1);
  double u0 = nsst2, f = nsst3, umax = nsst1, x1 = nshis(1), x2 = nshis(2), kk = 0.0;
  bearlaw(c.kind, c.grade, c.unit, rp(PropReal::Nsp2::Thickness), rp(PropReal::Nsp2::Area), du, kk,
          s, u0, f, umax, x1, x2);
  k(d, d) = k(d + 6, d + 6) = kk;
  k(d, d + 6) = k(d + 6, d) = -kk;
}

void nsp2f(Span<double> f, Span<double> elfor, double &nsst1, Span<std::int32_t> insta,
           double &nsst2, double &nsst3, Span<double> nshis, Span<const std::int32_t> ip,
           Span<const double> rp, Span<const double> ul, std::int32_t commit) {
  const std::int32_t d = ip(PropInt::Direction);
  const double du = ul(d + 6) - ul(d);
  const BearingCodes c = codesOf(rp);
  std::int32_t s = insta(1);
  double u = nsst2, force = nsst3, m = nsst1, h1 = nshis(1), h2 = nshis(2), ek = 0.0;
  bearlaw(c.kind, c.grade, c.unit, rp(PropReal::Nsp2::Thickness), rp(PropReal::Nsp2::Area), du, ek,
          s, u, force, m, h1, h2);
  for (int i = 1; i <= 12; ++i) f(i) = 0.0;
  f(d) = -force;
  f(d + 6) = force;
  if (commit <= 0) return;
  nshis(1) = h1;
  nshis(2) = h2;
  nsst1 = m;
  nsst2 += du;
  nsst3 = force;
  for (int i = 1; i <= 12; ++i) elfor(i) = f(i);
  insta(1) = s;
  static const Format state("('--QUIT:',6x,'KST=',i3,7x,'EK=',f10.3)");
  static const Format values("(6x,'DD=',f8.3,5x,'DP=',f8.3,5x,'dy1=',f8.3,4x,'DY2=',f8.3,3x,"
                             "'DMAX=',f8.3,2x,'FP=',e11.4)");
  fput(listing(), state, s, ek);
  fput(listing(), values, du, u, h1, h2, m, force);
}

} // namespace tamos
