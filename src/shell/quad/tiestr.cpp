// Tying shears of the increment field of the four-node shell, mid-increment geometry.
#include "shell/quad/quad.hpp"
#include "shell/quad/quadkit.hpp"

namespace tamos {

using namespace quad;

// At the tying point between corners p -> q (edge vector s, heights c, thicknesses t, directors
// d, translation increments du and director increments v):
//   e = (s . (t_p v_p + t_q v_q) + (t_p d_p + t_q d_q) . (U_q - U_p))/16,  U = du + c v.
void tiestr(int lo, int hi, TieSlots &etie, const LayerGeoSlots &lgeo, const SlotGroup<4> &thk,
            const NodalSlots &dirm, const NodalSlots &dxyz, const NodalSlots &ddir) {
  for (int s = lo; s <= hi; ++s) {
    const Edges ed = edgesOf(lgeo, s);
    for (int k = 0; k < 4; ++k) {
      const TiePoint &tp = kTies[k];
      const double tpp = thk(tp.p, s), tq = thk(tp.q, s);
      const V3 vp = node(ddir, tp.p, s), vq = node(ddir, tp.q, s);
      const V3 up = node(dxyz, tp.p, s) + lgeo(tp.p, s) * vp;
      const V3 uq = node(dxyz, tp.q, s) + lgeo(tp.q, s) * vq;
      const V3 gz = tpp * node(dirm, tp.p, s) + tq * node(dirm, tp.q, s);
      etie(k + 1, s) = 0.0625 * (dot(ed.*tp.edge, tpp * vp + tq * vq) + dot(gz, uq - up));
    }
  }
}

} // namespace tamos
