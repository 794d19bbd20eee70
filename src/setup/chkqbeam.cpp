// Map check of the three-node beams before an analysis: a middle node that lies too near an end
// node folds the member's quadratic map back on itself, which neither the frame check nor the
// cell Jacobians at the two stations see. Such a beam is a counted input error, named by its
// element id and its card line.
//
// With the end nodes X1, X2 at xi = -1, +1 and the middle node X3 at xi = 0, the tangent of the
// map x(xi) = sum N_a(xi) X_a is t(xi) = (xi - 1/2) X1 + (xi + 1/2) X2 - 2 xi X3. Its component
// along the chord c = X2 - X1,
//   j(xi) = t(xi) . c / |c| = |c| (1/2 + xi (1 - 2 f)),   f = (X3 - X1) . c / |c|^2,
// is the Jacobian of the map along the member: linear in xi, |c| / 2 at the middle (its mean),
// and lowest at an end. It is not positive at xi = -1 once f <= 1/4 and at xi = +1 once
// f >= 3/4: the quarter points of the chord. The check keeps a margin of kMargin times the mean
// Jacobian, so that an end tangent that rounding could turn over is refused too.
#include <cmath>
#include <cstdint>

#include "common/cardmsgs.hpp"
#include "common/control.hpp"
#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "setup/setup.hpp"

namespace tamos {

namespace {

// Chord lengths not above this are refused by the axis checks, which report them.
constexpr double kTol = 1e-8;
// Lowest accepted j(xi) / j(0) over the member, in per cent.
constexpr int kMarginPercent = 5;
constexpr double kMargin = kMarginPercent / 100.0;

} // namespace

void chkqbeam(const Model &m, std::int32_t &ierr) {
  CardMessages msgs;
  // The middle node must lie between these fractions of the chord, measured from node 1.
  const double low = (1 + kMargin) / 4, high = 1 - low;
  for (std::int32_t b = 1; b <= m.cp->numqb; ++b) {
    const Span<const std::int32_t> n = m.qbeamNodes(b);
    const Span<const double> x1 = m.xyz(n(1)), x2 = m.xyz(n(2)), x3 = m.xyz(n(3));
    double cc = 0, dc = 0;
    for (int k = 1; k <= 3; ++k) {
      const double c = x2(k) - x1(k);
      cc += c * c;
      dc += (x3(k) - x1(k)) * c;
    }
    if (std::sqrt(cc) <= kTol) continue;
    const double f = dc / cc;
    if (f > low && f < high) continue;
    msgs.error(ierr, cardLine(m.lines, CardLines::elements, m.idel.size() + b),
               "middle node off its place", [&](LineSink &out) {
                 fput(out,
                      "(' ** error --jacobian along the member not above',i3,'% of its mean in',"
                      "' three-node beam=',i8,' near its node',i8)",
                      kMarginPercent, m.idqb(b), m.idnp(f <= low ? n(1) : n(2)));
                 fput(out,
                      "('     its middle node',i8,' lies at',f8.4,' of the chord from node',i8,"
                      "': it must lie between',f7.4,' and',f7.4)",
                      m.idnp(n(3)), f, m.idnp(n(1)), low, high);
               });
  }
}

} // namespace tamos
