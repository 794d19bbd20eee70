// Node displacements from a vector by equation, with the slaves of rigid links and multi-point
// constraints following their masters.
#include <cstdlib>

#include "analysis/analysis.hpp"
#include "common/control.hpp"
#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "element/element.hpp"

namespace tamos {

void slvdisp(Span<double> ddisp, Span<const double> edvec, Span<const double> coord,
             Span<const std::int32_t> msnd, Span<const std::int32_t> idof, std::int32_t numnp,
             Span<const double> mpctb, std::int32_t nummpc, Span<const std::int32_t> mpcnd,
             Trace tr) {
  const std::int64_t n6 = 6 * std::int64_t{numnp};
  for (std::int64_t k = 1; k <= n6; ++k) {
    const std::int32_t e = std::abs(idof(k));
    ddisp(k) = e > 0 ? edvec(e) : 0.0;
  }

  for (std::int32_t n = 1; n <= numnp; ++n) {
    const std::int32_t ms = msnd(n);
    if (ms == 0) continue;
    Mat<6, 6> t;
    if (ms > 0) {
      const Span<const double> xm = xyzOf(coord, ms), xn = xyzOf(coord, n);
      const double p[6] = {xm(1), xm(2), xm(3), xn(1), xn(2), xn(3)};
      rigoff(t, Span<const double>(p));
    } else if (-ms <= nummpc) {
      const Span<const double> g = mpcMatrix(mpctb, -ms);
      for (int k = 0; k < 36; ++k) t.v[k] = g[k];
    } else {
      for (int i = 1; i <= 6; ++i) t(i, i) = 1.0;
    }
    if (tr.at(2)) {
      fput(listing(), "('** G matrix ** > slave,master(mpctb no)=',2i8)", n, ms);
      for (int j = 0; j < 6; ++j)
        fput(listing(), "(1p,6e12.4)", Span<const double>(t.data() + 6 * j, 6));
    }
    // The master's six displacements: at the slave's tied dofs the slave holds them already; a
    // column that leads elsewhere (mpcCross) takes the master's own.
    double um[6];
    const Span<double> u = nodeDofs(ddisp, n);
    for (int j = 1; j <= 6; ++j) um[j - 1] = u(j);
    if (ms < 0 && -ms <= nummpc) {
      std::int32_t cross[6];
      if (mpcCross(cross, MpcMasters{mpcnd, idof}, mpctb, -ms)) {
        const Span<const double> master =
            nodeDofs(Span<const double>(ddisp), pairRec(mpcnd, -ms).master());
        for (int j = 1; j <= 6; ++j)
          if (cross[j - 1] != 0) um[j - 1] = master(j);
      }
    }
    double w[6];
    for (int i = 1; i <= 6; ++i) {
      w[i - 1] = 0.0;
      for (int j = 1; j <= 6; ++j) w[i - 1] += t(i, j) * um[j - 1];
    }
    for (int d = 1; d <= 6; ++d)
      if (nodeDofs(idof, n)(d) < 0) u(d) = w[d - 1];
  }
}

} // namespace tamos
