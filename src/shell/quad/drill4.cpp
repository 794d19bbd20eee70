// Drilling term of the four-node shell.
#include <cmath>

#include "element/element.hpp"
#include "shell/drill.hpp"
#include "shell/quad/quad.hpp"
#include "shell/quad/quadkit.hpp"

namespace tamos {

using namespace quad;

namespace {

// The row b of delta = theta_n - omega at the in-plane point g of slot s over the 24 dofs, and
// the point's area weight. With the normal n and the gradients of the reference surface,
// omega = sum_a u_a . (n x grad N_a)/2 (the turn (du2/dx1 - du1/dx2)/2 about n) and
// theta_n = sum_a N_a n . theta_a.
double drillRow(int g, int s, const NodalSlots &x, double (&b)[24]) {
  const PointFactors pf(kPointXi[g], kPointEta[g]);
  const SurfacePoint sp = surfacePoint(ShapeSlopes(pf), s, x);
  for (int a = 1; a <= 4; ++a) {
    const V3 t = -0.5 * cross(sp.n, sp.grad[a - 1]);
    const V3 r = (2.0 * pf.half[a - 1]) * sp.n;
    double *ba = b + 6 * (a - 1);
    ba[0] = t.x;
    ba[1] = t.y;
    ba[2] = t.z;
    ba[3] = r.x;
    ba[4] = r.y;
    ba[5] = r.z;
  }
  return sp.da;
}

// Share of the drilling modulus on the variation of delta over the element. The element's
// in-plane turn omega of a bilinear field varies as the turn of the material does not (the
// in-plane bending mode u = x y has omega = -x/2, half the section's turn, and it jumps between
// neighbours), so the full modulus on the four point values of delta locks in-plane bending: a
// cantilever of 6 x 1 shells 1 x 0.2 under a tip shear stiffened by 10%, one of 24 x 4 by 11%,
// against the bilinear membrane without the term. The full modulus acts on the element's mean
// delta, which the membrane's turn gives right, and a tenth of it on the point values' departures
// from that mean, which keeps the turns about the normals free of zero-energy modes: then those
// cantilevers are 1% stiff, and the roll-ups converge at tight tolerances in the passes they
// took with the full modulus (a smaller share makes them slower: with 0.04 a strip rolled to a
// circle took twice the passes at 1e-8).
constexpr double kDrillSpread = 0.1;

// The rows of the four points as the term takes them, bm + f (b_g - bm), bm the mean of the four
// and f = sqrt(kDrillSpread), with the points' area weights: the energy is then k/2 (A dm^2 +
// kDrillSpread sum_g w_g (d_g - dm)^2) on a parallelogram (dm, d_g the mean and point values).
void drillRows(int s, const NodalSlots &x, double (&b)[4][24], double (&w)[4]) {
  static const double f = std::sqrt(kDrillSpread);
  double bm[24] = {};
  for (int g = 0; g < 4; ++g) {
    w[g] = drillRow(g, s, x, b[g]);
    for (int i = 0; i < 24; ++i) bm[i] += 0.25 * b[g][i];
  }
  for (int g = 0; g < 4; ++g)
    for (int i = 0; i < 24; ++i) b[g][i] = bm[i] + f * (b[g][i] - bm[i]);
}

} // namespace

void drillk(int lo, int hi, double gsum, const SlotGroup<4> &thk, const NodalSlots &x, Slots &kd) {
  for (int s = lo; s <= hi; ++s) {
    const double t = 0.25 * (((thk(1, s) + thk(2, s)) + thk(3, s)) + thk(4, s));
    double area = 0.0;
    for (int g = 0; g < 4; ++g)
      area += surfacePoint(ShapeSlopes(PointFactors(kPointXi[g], kPointEta[g])), s, x).da;
    kd(s) = drillModulus(0.5 * t * gsum, t, area);
  }
}

void drill4(int lo, int hi, int ldk, Span<double> kslots, const Slots &kd, const NodalSlots &x) {
  for (int s = lo; s <= hi; ++s) {
    double *k = kslots.sub(std::int64_t{ldk} * (s - 1), 300).data();
    double b[4][24], w[4];
    drillRows(s, x, b, w);
    for (int g = 0; g < 4; ++g) {
      const double kw = kd(s) * w[g];
      double *row = k;
      for (int i = 0; i < 24; ++i) {
        const double wb = kw * b[g][i];
        for (int j = i; j < 24; ++j) row[j - i] += wb * b[g][j];
        row += 24 - i;
      }
    }
  }
}

void drillf(int lo, int hi, SlotGroup<24> &force, const Slots &kd, const NodalSlots &x,
            const SlotGroup<24> &u, const SlotGroup<4> &dc, SlotGroup<4> &dn) {
  for (int s = lo; s <= hi; ++s) {
    double b[4][24], w[4];
    drillRows(s, x, b, w);
    for (int g = 0; g < 4; ++g) {
      const double kw = kd(s) * w[g];
      double delta = 0.0;
      for (int c = 1; c <= 24; ++c) delta += b[g][c - 1] * u(c, s);
      delta += dc(g + 1, s);
      dn(g + 1, s) = delta;
      for (int c = 1; c <= 24; ++c) force(c, s) += kw * delta * b[g][c - 1];
    }
  }
}

} // namespace tamos
