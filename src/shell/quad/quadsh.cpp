// Block driver of the four-node layered shell.
#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "shell/quad/quad.hpp"
#include "shell/quad/quadkit.hpp"

namespace tamos {

namespace {

void putIncrements(const ShellRun &run, const ShellBlock &blk, const QuadElementArrays &el) {
  lput(listing(), "** sub incr disp **");
  static const Format line("('dx',i1,'=',f12.4,' dy',i1,'=',f12.4,' dz',i1,'=',f12.4)");
  for (int s = run.lo; s <= run.hi; ++s) {
    lput(listing(), "n1,n2,n3,n4=", blk.t.n(1, s), blk.t.n(2, s), blk.t.n(3, s), blk.t.n(4, s));
    for (int a = 1; a <= 4; ++a)
      fput(listing(), line, a, el.dxyz(nodal(a, 1), s), a, el.dxyz(nodal(a, 2), s), a,
           el.dxyz(nodal(a, 3), s));
  }
}

} // namespace

// Every pass starts from the committed directors and turns them by the whole increment so far;
// the element is built from the initial coordinates plus the total translation, never from the
// moved coordinates of the model. On the initial geometry the corners stay where they were, the
// directors keep their committed (initial) values and a director moves by theta x d, linear in
// the rotation increment theta.
void quadsh(const ShellRun &run, const ShellPass &pass, const ShellState &st,
            const IntegrationTables &tabs, ShellBlock &blk, ElementFault &fault) {
  const int lo = run.lo, hi = run.hi;
  QuadWork w;
  QuadElementArrays &el = w.el;
  for (int s = lo; s <= hi; ++s) {
    const std::int64_t e = std::int64_t{run.base} + s;
    const Span<const double> dir0 = rowOf<RowWords::kShellNormals>(st.shax, e);
    for (int j = 1; j <= 12; ++j) el.dir0(j, s) = dir0(j);
    for (int a = 1; a <= 4; ++a) {
      const std::int64_t n = blk.t.n(a, s);
      const Span<const double> x0 = xyzOf(st.coord0, n), u0 = nodeDofs(st.disp, n);
      for (int c = 1; c <= 3; ++c) {
        const int m = nodal(a, c);
        el.xyz0(m, s) = x0(c);
        el.dxyz(m, s) = st.increment(n, c);
        el.hrot(m, s) = 0.5 * st.increment(n, 3 + c);
        el.utot(m, s) = u0(c) + st.increment(n, c);
      }
      for (int c = 1; c <= 6; ++c)
        el.udr(6 * (a - 1) + c, s) = (pass.initialGeometry() ? u0(c) : 0.0) + st.increment(n, c);
    }
  }
  if (pass.trace.at(2)) putIncrements(run, blk, el);

  const bool moving = !pass.initialGeometry();
  const NodalSlots still{};
  triadup(st.shthk.from(RowWords::kShellThickness * std::int64_t{run.base}), lo, hi, el.dirn,
          el.dirm, el.dxd, el.vcm, el.vce, el.thk, el.ddir, el.dxyz, el.dir0,
          moving ? el.hrot : still);
  if (!moving)
    for (int a = 1; a <= 4; ++a)
      for (int s = lo; s <= hi; ++s)
        quad::put(el.ddir, nodal(a, 1), s,
                  quad::cross(2.0 * quad::node(el.hrot, a, s), quad::node(el.dir0, a, s)));
  // The trial directors of a force pass.
  if (pass.iphase > 2)
    for (int s = lo; s <= hi; ++s) {
      for (int j = 1; j <= RowWords::kShellNormals; ++j)
        blk.trial.dir[s - 1][j - 1] = el.dirn(j, s);
      blk.trial.dirWords[s] = RowWords::kShellNormals;
    }
  for (int m = 1; m <= 12; ++m)
    for (int s = lo; s <= hi; ++s) {
      el.xyzc(m, s) = moving ? el.xyz0(m, s) + el.utot(m, s) : el.xyz0(m, s);
      el.xyzm(m, s) = moving ? el.xyzc(m, s) - 0.5 * el.dxyz(m, s) : el.xyz0(m, s);
    }
  hlshll(run, pass, st, tabs, el, w.pt, blk, fault);
}

} // namespace tamos
