// Element routine of the three-node shell for one run: gathers the corner positions and
// increments, runs the kernel, and stores the element normal when the pass commits.
#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "shell/tri.hpp"

namespace tamos {

void trish(const ShellRun &run, const ShellPass &pass, const ShellState &st,
           const IntegrationTables &tabs, ShellBlock &blk, ElementFault &) {
  const int lo = run.lo, hi = run.hi;
  CornerIncrements dinc, ddrl;
  CornerSlots xm, xc;
  TriFrame tcur;
  // Corners 1-3 (a triangle's fourth node repeats its third). The current configuration is the
  // reference plus the total translation reached in the pass; the mid-increment one lies half
  // the increment's translation back. On the initial geometry both are the reference.
  const bool moving = !pass.initialGeometry();
  for (int s = lo; s <= hi; ++s)
    for (int a = 1; a <= 3; ++a) {
      const std::int64_t n = blk.t.n(a, s);
      for (int c = 1; c <= 6; ++c) dinc(6 * (a - 1) + c, s) = st.increment(n, c);
      // The drilling term takes the total displacement on the initial geometry (its forces are
      // then the matrix times the displacements), the increment on the moving one.
      for (int c = 1; c <= 6; ++c)
        ddrl(6 * (a - 1) + c, s) =
            dinc(6 * (a - 1) + c, s) + (moving ? 0.0 : nodeDofs(st.disp, n)(c));
      const Span<const double> x0 = xyzOf(st.coord0, n);
      for (int c = 1; c <= 3; ++c) {
        const double u = moving ? nodeDofs(st.disp, n)(c) + st.increment(n, c) : 0.0;
        xc(corner(a, c), s) = x0(c) + u;
        xm(corner(a, c), s) = xc(corner(a, c), s) - (moving ? 0.5 * dinc(6 * (a - 1) + c, s) : 0.0);
      }
    }

  trikern(run, pass, st, tabs, dinc, ddrl, xm, xc, tcur, blk);

  // The triangle's trial directors: its current normal in all four corner places.
  if (pass.iphase > 2)
    for (int s = lo; s <= hi; ++s) {
      double *d = blk.trial.dir[s - 1];
      for (int a = 0; a < 4; ++a)
        for (int c = 1; c <= 3; ++c) d[3 * a + c - 1] = tcur(c, 3, s);
      blk.trial.dirWords[s] = RowWords::kShellNormals;
    }

  if (pass.trace.at(1)) {
    lput(listing(), "element internal force**");
    fput(listing(), "('iphase,iref=',2i4)", pass.iphase, pass.iref);
    static const Format rows[3] = {Format("('id rx1,rx2,rx3=',/,(i3,3e12.4))"),
                                   Format("('id rz1,rz2,rz3=',/,(i3,3e12.4))"),
                                   Format("('id ry5,ry6,ry7=',/,(i3,3e12.4))")};
    const int comp[3] = {1, 3, 5};
    for (int r = 0; r < 3; ++r) {
      FmtArg items[4 * kSlots];
      int n = 0;
      for (int s = lo; s <= hi; ++s) {
        items[n++] = fmtArg(static_cast<std::int32_t>(s));
        for (int a = 1; a <= 3; ++a) items[n++] = fmtArg(blk.force(6 * (a - 1) + comp[r], s));
      }
      fwriteArgs(listing(), rows[r], std::span<const FmtArg>(items, static_cast<std::size_t>(n)));
    }
  }
}

} // namespace tamos
