/*
 * Solves the warping function of a thin-walled profile made of straight and arc segments between
 * points. thinctr recomputes each segment's length and moves the points so the thickness-weighted
 * centroid lies at the origin. thinasm assembles one linear system over the equation numbers given
 * by pf.peq. thin00 solves that system, then normalizes the result with thinnrm. It finally stores
 * each segment's end values and slope and lists the slopes.
 */
#include <cmath>

#include "common/fortfmt.hpp"
#include "common/stop.hpp"
#include "common/units.hpp"
#include "element/vecaxes.hpp"
#include "setup/sections.hpp"

namespace tamos {

// Clears the n-by-n matrix and the load vector, then adds each segment as a 2x2 spring of
// stiffness k between its two equations. For example, shear 80, thickness 2 and length 4 give k =
// 40.
void thinasm(const ThinProfile &pf, WarpingField &wf) {
  const std::int32_t n = pf.neqw;
  MatView<double> K(wf.kmat, n, n);
  // The product n*n is taken in 64 bits so a large profile does not overflow the count.
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(n) * n; ++i) wf.kmat[i] = 0;
  for (std::int32_t i = 1; i <= n; ++i) wf.wval(i) = 0;
  for (std::int32_t g = 1; g <= pf.nseg; ++g) {
    const std::int32_t p1 = pf.ends(2 * g - 1), p2 = pf.ends(2 * g);
    const std::int32_t e1 = pf.peq(p1), e2 = pf.peq(p2);
    const double len = pf.length(g);
    // A segment whose ends were merged into one point carries no warping difference.
    if (e1 == e2 || len <= 0) continue;
    // Shear flow along the wall: k (w2 - w1 + c) = 0 for the segment alone, c being twice the
    // area the segment sweeps about the section origin.
    const double k = pf.shear(g) * pf.thick(g) / len;
    const double c = pf.py(p1) * pf.pz(p2) - pf.py(p2) * pf.pz(p1) + pf.arcx(g);
    const double f = k * c;
    K(e1, e1) += k;
    K(e2, e2) += k;
    K(e1, e2) -= k;
    K(e2, e1) -= k;
    // The signs make row e1 read k(w1 - w2) = k c, which is the segment rule above.
    wf.wval(e1) += f;
    wf.wval(e2) -= f;
  }
}

// Subtracts the mean warping weighted by thickness times length, each segment counting the average
// of its two end values. For example, weights 1 and 3 with averages 2 and 6 give a mean of (2 +
// 18) / 4 = 5. Nothing changes when the total weight is not positive.
void thinnrm(const ThinProfile &pf, Span<double> wval) {
  double stl = 0, swtl = 0;
  for (std::int32_t g = 1; g <= pf.nseg; ++g) {
    const double tl = pf.thick(g) * pf.length(g);
    const double w1 = wval(pf.peq(pf.ends(2 * g - 1))), w2 = wval(pf.peq(pf.ends(2 * g)));
    stl += tl;
    swtl += 0.5 * (w1 + w2) * tl;
  }
  if (stl <= 0) return;
  const double mean = swtl / stl;
  for (std::int32_t i = 1; i <= pf.neqw; ++i) wval(i) -= mean;
}

// Fills a 2x2 segment matrix with k = g t / 2 and equal and opposite loads k r1 (th2 - th1).
void thinseg(Mat<2, 2> &km, double (&f)[2], double g, double t, double r1, double th1, double th2) {
  const double k = 0.5 * g * t;
  km(1, 1) = km(2, 2) = k;
  km(1, 2) = km(2, 1) = -k;
  f[0] = k * r1 * (th2 - th1);
  f[1] = -f[0];
}

// Lengths are written for every segment before the weight test, so they are updated even when the
// points are not moved.
void thinctr(ThinProfile &pf, double &yc, double &zc) {
  double stl = 0, sy = 0, sz = 0;
  for (std::int32_t g = 1; g <= pf.nseg; ++g) {
    const std::int32_t p1 = pf.ends(2 * g - 1), p2 = pf.ends(2 * g);
    const double dy = pf.py(p2) - pf.py(p1), dz = pf.pz(p2) - pf.pz(p1);
    pf.length(g) = std::sqrt(dy * dy + dz * dz);
    const double tl = pf.thick(g) * pf.length(g);
    stl += tl;
    sy += tl * (pf.py(p1) + pf.py(p2)) / 2;
    sz += tl * (pf.pz(p1) + pf.pz(p2)) / 2;
  }
  yc = zc = 0;
  // The negated test also returns on a NaN total, leaving yc = zc = 0.
  if (!(stl > 0)) return;
  yc = sy / stl;
  zc = sz / stl;
  for (std::int32_t i = 1; i <= pf.npoint; ++i) {
    pf.py(i) -= yc;
    pf.pz(i) -= zc;
  }
}

void thin00(const ThinProfile &pf, WarpingField &wf) {
  const std::int32_t n = pf.neqw;
  thinasm(pf, wf);
  // The last variable is held at 0: the warping function is fixed up to a constant.
  double pprod = 0;
  std::int32_t err = 0;
  gausol(n, wf.kmat, n, wf.wval, n - 1, 1, 1e-7, pprod, err);
  // The n > 0 guard keeps an empty profile from writing to index 0.
  if (n > 0) wf.wval(n) = 0;
  // An ill-conditioned matrix ends the run with a message in the listing.
  if (err == kGausolIll) stopRun(StopTo::listing, {" ** error ill conditioned matrix( in thin00)"});
  // Normalizing afterwards moves the last value off 0 as well, so the constant is in the end fixed
  // by the zero weighted mean.
  thinnrm(pf, wf.wval);

  for (std::int32_t g = 1; g <= pf.nseg; ++g) {
    const double w1 = wf.wval(pf.peq(pf.ends(2 * g - 1)));
    const double w2 = wf.wval(pf.peq(pf.ends(2 * g)));
    const double len = pf.length(g);
    wf.w1(g) = w1;
    wf.w2(g) = w2;
    // A zero-length segment gets slope 0 and no division.
    wf.wder(g) = len > 0 ? (w2 - w1) / len : 0;
  }
  fput(listing(), "(' derivative of warping function')");
  fput(listing(), "(6g12.5)", wf.wder.sub(0, pf.nseg));
}

} // namespace tamos
