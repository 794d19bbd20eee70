// Drilling term of the four-node shell.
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
    for (int g = 0; g < 4; ++g) {
      double b[24];
      const double w = kd(s) * drillRow(g, s, x, b);
      double *row = k;
      for (int i = 0; i < 24; ++i) {
        const double wb = w * b[i];
        for (int j = i; j < 24; ++j) row[j - i] += wb * b[j];
        row += 24 - i;
      }
    }
  }
}

void drillf(int lo, int hi, SlotGroup<24> &force, const Slots &kd, const NodalSlots &x,
            const SlotGroup<24> &u, const SlotGroup<4> &dc, SlotGroup<4> &dn) {
  for (int s = lo; s <= hi; ++s)
    for (int g = 0; g < 4; ++g) {
      double b[24];
      const double w = kd(s) * drillRow(g, s, x, b);
      double delta = 0.0;
      for (int c = 1; c <= 24; ++c) delta += b[c - 1] * u(c, s);
      delta += dc(g + 1, s);
      dn(g + 1, s) = delta;
      for (int c = 1; c <= 24; ++c) force(c, s) += w * delta * b[c - 1];
    }
}

} // namespace tamos
